/*
 * Finds bundles by directory path and reads their resources, localized strings and property lists.
 * Bundles are shared through a global map keyed by normalized path, so asking twice for one path
 * gives the same object until a shared-instance reset empties the map. Each bundle loads its
 * Info.plist and string tables on first use and keeps them. Two locks are involved: `gMutex` for
 * the global map and main path, and the bundle's `mutex_` for its cached contents.
 */
#include "platform/foundation/Bundle.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/foundation/DefaultMainBundlePath.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyListSerialization.h"
#include "platform/foundation/SharedInstance.h"

namespace fs = std::filesystem;

namespace ns {
namespace {

// Guards both globals below. It is not recursive, so code holding it must not call
// `mainBundlePath`.
std::mutex gMutex;
std::string gMainBundlePath;  // empty: the environment or the built-in default
std::map<std::string, std::shared_ptr<Bundle>, std::less<>> gBundles;

const bool gResetRegistered = [] {
    registerSharedInstanceReset([] {
        std::map<std::string, std::shared_ptr<Bundle>, std::less<>> old;
        {
            std::lock_guard lock(gMutex);
            // Swapping moves the bundles out under the lock, and they are released after it is
            // given up. Callers that still hold a bundle keep it, and the configured main path
            // stays.
            old.swap(gBundles);
        }
    });
    return true;
}();

// Works on the text alone: "/a/b/../c/./d" becomes "/a/c/d" without touching the disk or resolving
// symbolic links.
std::string normalized(std::string_view path) { return fs::path(path).lexically_normal().string(); }

// A relative name that stays inside the bundle: not absolute, no ".." component.
bool isContained(std::string_view name) {
    const fs::path path(name);
    if (path.is_absolute()) return false;
    // Compares whole components, so "a..b" passes, while "a/../b" is refused even though it would
    // end up inside.
    for (const auto& part : path) {
        if (part == "..") return false;
    }
    return true;
}

std::string withoutLeadingDot(std::string_view type) {
    if (!type.empty() && type.front() == '.') type.remove_prefix(1);
    return std::string(type);
}

}  // namespace

Bundle::Bundle(std::string path) : path_(std::move(path)) {}

std::string Bundle::mainBundlePath() {
    {
        // A path that was set wins over the environment variable, which wins over the built-in
        // default. An empty variable counts as unset.
        std::lock_guard lock(gMutex);
        if (!gMainBundlePath.empty()) return gMainBundlePath;
    }
    if (const char* environment = std::getenv("KPL_MAIN_BUNDLE"); environment && *environment) {
        return normalized(environment);
    }
    return normalized(defaultMainBundlePath());
}

void Bundle::setMainBundlePath(std::string path) {
    std::lock_guard lock(gMutex);
    // An empty path returns to the environment or the default. Bundles already in the map stay
    // there under their old path.
    gMainBundlePath = path.empty() ? std::string() : normalized(path);
}

std::shared_ptr<Bundle> Bundle::mainBundle() {
    // Must come before the lock, because `mainBundlePath` takes `gMutex` itself. Unlike
    // `bundleWithPath`, this does not check that the directory exists.
    const std::string path = mainBundlePath();
    std::lock_guard lock(gMutex);
    auto& bundle = gBundles[path];
    if (!bundle) bundle = std::make_shared<Bundle>(path);
    return bundle;
}

std::shared_ptr<Bundle> Bundle::bundleNamed(std::string_view name) {
    if (name.empty() || !isContained(name)) return nullptr;
    return bundleWithPath(mainBundlePath() + "/" + std::string(name) + ".bundle");
}

std::shared_ptr<Bundle> Bundle::bundleWithPath(std::string_view pathView) {
    const std::string path = normalized(pathView);
    bool isDirectory = false;
    // Failures are not remembered, so a directory created later is found by the next call.
    if (!FileManager::defaultManager()->fileExistsAtPath(path, isDirectory) || !isDirectory) return nullptr;
    std::lock_guard lock(gMutex);
    auto& bundle = gBundles[path];
    if (!bundle) bundle = std::make_shared<Bundle>(path);
    return bundle;
}

std::string Bundle::bundleName() const {
    const Value name = objectForInfoDictionaryKey("CFBundleName");
    if (auto text = name.string(); text && !text->empty()) return *text;
    // Without a usable CFBundleName the directory name less its extension serves: "/x/Foo.app"
    // gives "Foo".
    return fs::path(path_).stem().string();
}

std::optional<std::string> Bundle::pathForResource(std::string_view name, std::string_view type,
                                                   std::string_view subdirectory) const {
    if (name.empty() || !isContained(name) || !isContained(subdirectory)) return std::nullopt;
    std::string file(name);
    if (const std::string extension = withoutLeadingDot(type); !extension.empty()) file += "." + extension;
    const fs::path folder = fs::path(path_) / fs::path(subdirectory);
    auto manager = FileManager::defaultManager();
    // The plain folder is tried before its "en.lproj" subfolder, and the first existing file wins.
    for (const fs::path& candidate : {folder / file, folder / "en.lproj" / file}) {
        const std::string path = candidate.lexically_normal().string();
        if (manager->fileExistsAtPath(path)) return path;
    }
    return std::nullopt;
}

std::optional<URL> Bundle::URLForResource(std::string_view name, std::string_view type,
                                          std::string_view subdirectory) const {
    auto path = pathForResource(name, type, subdirectory);
    if (!path) return std::nullopt;
    return URL::fileURLWithPath(*path);
}

// Call with `mutex_` held, as `localizedString` does: it may change `tables_` and returns a
// reference into it.
const Value::Dictionary& Bundle::stringsTable(const std::string& table) const {
    if (auto it = tables_.find(table); it != tables_.end()) return it->second;
    Value::Dictionary strings;
    if (auto path = pathForResource(table, "strings")) {
        auto plist = PropertyListSerialization::propertyListWithContentsOfFile(*path);
        if (plist && plist->isDictionary()) {
            for (const auto& [key, text] : *plist->dictionary()) {
                // Only strings are kept, which lets `localizedString` dereference the text without
                // checking its type.
                if (text.isString()) strings.emplace(key, text);
            }
        } else {
            std::fprintf(stderr, "Bundle: ignoring unreadable strings table %s\n", path->c_str());
        }
    }
    // A missing or unreadable table is stored as empty, so it is neither searched for nor reported
    // again.
    return tables_.emplace(table, std::move(strings)).first->second;
}

std::string Bundle::localizedString(std::string_view key, std::string_view value, std::string_view table) const {
    if (key.empty()) return std::string(value);
    {
        std::lock_guard lock(mutex_);
        const Value::Dictionary& strings = stringsTable(table.empty() ? "Localizable" : std::string(table));
        if (auto it = strings.find(key); it != strings.end()) return *it->second.string();
    }
    // An unknown key falls back to `value`, and to the key itself when `value` is empty.
    return std::string(value.empty() ? key : value);
}

Result<Value> Bundle::propertyListResource(std::string_view name, std::string_view type) const {
    auto path = pathForResource(name, type);
    if (!path) {
        std::string file(name);
        if (!type.empty()) file += "." + withoutLeadingDot(type);
        Value::Dictionary info;
        info[kLocalizedDescriptionKey] = Value("No resource \"" + file + "\" in " + path_);
        info[kFilePathErrorKey] = Value(path_ + "/" + file);
        return Error(kCocoaErrorDomain, kFileNoSuchFileError, std::move(info));
    }
    return PropertyListSerialization::propertyListWithContentsOfFile(*path);
}

Value::Dictionary Bundle::infoDictionary() const {
    std::lock_guard lock(mutex_);
    if (!info_) {
        // Set before loading, so a missing or unreadable Info.plist is remembered as an empty
        // dictionary.
        info_.emplace();
        const std::string path = path_ + "/Info.plist";
        if (FileManager::defaultManager()->fileExistsAtPath(path)) {
            auto plist = PropertyListSerialization::propertyListWithContentsOfFile(path);
            if (plist && plist->isDictionary()) {
                *info_ = *plist->dictionary();
            } else {
                std::fprintf(stderr, "Bundle: ignoring unreadable %s\n", path.c_str());
            }
        }
    }
    return *info_;
}

Value Bundle::objectForInfoDictionaryKey(std::string_view key) const {
    // A local copy, so the iterator below stays valid without holding the lock.
    const Value::Dictionary info = infoDictionary();
    if (auto it = info.find(key); it != info.end()) return it->second;
    return Value();
}

std::optional<std::string> Bundle::pathForImageNamed(std::string_view name, double scale) const {
    if (name.empty()) return std::nullopt;
    const fs::path path(name);
    std::string base(name);
    std::string extension = "png";
    // Splits off an extension given in the name: "icons/star.jpg" becomes base "icons/star" and
    // extension "jpg", while "star" keeps "png".
    if (path.has_extension() && path.stem() != "") {
        extension = path.extension().string().substr(1);
        base = (path.parent_path() / path.stem()).string();
    }
    if (scale > 1.1) {
        if (auto found = pathForResource(base + "@2x", extension)) return found;
    }
    return pathForResource(base, extension);
}

}  // namespace ns
