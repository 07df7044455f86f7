/*
 * Keeps a process-wide table of builder functions keyed by bundle and nib name, and runs them on
 * request to make a nib's objects. One mutex guards registration, clearing and lookup.
 */
#include "platform/ui/Nib.h"

#include "platform/ui/Responder.h"

namespace ui {
namespace {

std::mutex& registryMutex() {
    static std::mutex mutex;
    return mutex;
}

std::map<std::pair<std::string, std::string>, Nib::Builder>& registry() {
    static std::map<std::pair<std::string, std::string>, Nib::Builder> builders;
    return builders;
}

}  // namespace

void Nib::registerBuilder(const std::string& bundleName, const std::string& nibName, Builder builder) {
    std::lock_guard lock(registryMutex());
    // Registering the same pair of names again replaces the earlier builder.
    registry()[{bundleName, nibName}] = std::move(builder);
}

void Nib::unregisterAll() {
    std::lock_guard lock(registryMutex());
    registry().clear();
}

std::shared_ptr<Nib> Nib::nibWithName(const std::string& nibName, const std::string& bundleName) {
    std::lock_guard lock(registryMutex());
    auto it = registry().find({bundleName, nibName});
    if (it == registry().end()) return nullptr;
    // The Nib takes its own copy of the builder, so it still works after unregisterAll().
    return std::make_shared<Nib>(nibName, it->second);
}

std::vector<std::shared_ptr<ns::Object>> Nib::instantiateWithOwner(const std::shared_ptr<ns::Object>& owner,
                                                                   const ns::Value& options) const {
    // Runs without the registry lock, so a builder may itself look up other nibs; std::mutex must
    // not be locked twice by one thread.
    return builder_ ? builder_(owner, options) : std::vector<std::shared_ptr<ns::Object>>{};
}

void Nib::connectOutlet(const std::shared_ptr<ns::Object>& owner, std::string_view key, const std::shared_ptr<ns::Object>& value) {
    if (auto responder = std::dynamic_pointer_cast<Responder>(owner)) responder->setValueForKey(value, key);
}

}  // namespace ui
