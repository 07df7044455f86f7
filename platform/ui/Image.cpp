/*
 * Loads images by name once and remembers names and stretch caps beside the images, keyed by their
 * address. All of this sits in one shared registry behind a mutex. A name recorded on loading or
 * by setNameOfImage is what nameOfImage later finds and displayNameOfImage shortens for display.
 */
#include "platform/ui/Image.h"

#include <map>
#include <mutex>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Screen.h"

namespace ui {
namespace {

// `cache` owns its images, so they live as long as their entry. `names` and `caps` only watch
// theirs through weak pointers, which also show whether a record still belongs to the image at
// that address.
struct Registry {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<cg::Image>> cache;
    std::map<const cg::Image*, std::pair<std::weak_ptr<ns::Object>, std::string>> names;
    std::map<const cg::Image*, std::pair<std::weak_ptr<ns::Object>, ImageCaps>> caps;
};

ns::SharedInstance<Registry> gRegistry;

// Call with the registry's mutex held, since a stale record is erased here. Use the returned
// pointer only under that same lock.
template <class Map>
auto find(Map& map, const cg::Image* image) -> decltype(&map.begin()->second.second) {
    auto it = map.find(image);
    if (it == map.end()) return nullptr;
    // The pointer may belong to a new image at the address of one that is gone.
    if (it->second.first.lock().get() != static_cast<const ns::Object*>(image)) {
        map.erase(it);
        return nullptr;
    }
    return &it->second.second;
}

}  // namespace

std::shared_ptr<cg::Image> imageNamed(const std::string& name) {
    if (name.empty()) return nullptr;
    auto registry = gRegistry.get();
    // Held through loading, so two threads asking for the same name load it once.
    std::lock_guard lock(registry->mutex);
    if (auto it = registry->cache.find(name); it != registry->cache.end()) return it->second;
    auto path = ns::Bundle::mainBundle()->pathForImageNamed(name, Screen::mainScreen().scale());
    // Failures are not cached; the next call looks again.
    if (!path) return nullptr;
    // Named images are mostly shown, not drawn into: their pixels wait until something reads them.
    auto image = cg::Image::imageWithContentsOfFile(*path, cg::Image::Decoding::OnFirstUse);
    if (!image) return nullptr;
    registry->cache[name] = image;
    auto slash = name.rfind('/');
    // The cache key keeps the folder, the recorded name drops it: "Skin.bundle/back" is recorded
    // as "back".
    registry->names[image.get()] = {image, slash == std::string::npos ? name : name.substr(slash + 1)};
    return image;
}

std::shared_ptr<cg::Image> bundledImageNamed(const std::string& bundleName, const std::string& name) {
    return imageNamed(bundleName + ".bundle/" + name);
}

std::string nameOfImage(const cg::Image* image) {
    if (!image) return "";
    auto registry = gRegistry.get();
    std::lock_guard lock(registry->mutex);
    auto* name = find(registry->names, image);
    return name ? *name : "";
}

std::string displayNameOfImage(const std::string& name) {
    std::string shown = name.substr(name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1);
    if (auto dot = shown.rfind('.'); dot != std::string::npos && dot > 0) shown.resize(dot);
    if (auto at = shown.rfind('@'); at != std::string::npos && at > 0 && shown.size() - at == 3 && shown.back() == 'x') shown.resize(at);
    return shown;
}

std::string displayNameOfImage(const cg::Image* image) { return displayNameOfImage(nameOfImage(image)); }

void setNameOfImage(const std::shared_ptr<cg::Image>& image, const std::string& name) {
    if (!image) return;
    auto registry = gRegistry.get();
    std::lock_guard lock(registry->mutex);
    // Names of images that are gone are dropped now and then, so naming every download stays small.
    if (registry->names.size() >= 256 && registry->names.size() % 256 == 0) {
        std::erase_if(registry->names, [](const auto& entry) { return entry.second.first.expired(); });
    }
    // Overwrites an earlier name, and also a leftover record of a gone image at this address.
    registry->names[image.get()] = {image, name};
}

std::shared_ptr<cg::Image> stretchableImage(const std::shared_ptr<cg::Image>& image, int leftCapWidth, int topCapHeight) {
    if (!image) return nullptr;
    // Caps are recorded per image object, so a new object leaves the source's own caps as they
    // were.
    auto copy = std::make_shared<cg::Image>(image->pixelWidth(), image->pixelHeight(), image->pixels(), image->scale());
    auto registry = gRegistry.get();
    std::lock_guard lock(registry->mutex);
    registry->caps[copy.get()] = {copy, ImageCaps{leftCapWidth, topCapHeight}};
    // The stretched copy answers to the source's name. Inserting into a std::map does not move
    // other entries, so `name` stays valid here.
    if (auto* name = find(registry->names, image.get())) registry->names[copy.get()] = {copy, *name};
    return copy;
}

ImageCaps capsOfImage(const cg::Image* image) {
    if (!image) return {};
    auto registry = gRegistry.get();
    std::lock_guard lock(registry->mutex);
    auto* caps = find(registry->caps, image);
    // An image without a record gets default caps, as null does.
    return caps ? *caps : ImageCaps{};
}

}  // namespace ui
