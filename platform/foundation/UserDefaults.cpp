#include "platform/foundation/UserDefaults.h"

#include <cstdio>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyListSerialization.h"
#include "platform/foundation/SharedInstance.h"

namespace ns {
namespace {

SharedInstance<UserDefaults> gStandard;

Value::Dictionary readDefaults(const std::string& path) {
    auto manager = FileManager::defaultManager();
    if (!manager->fileExistsAtPath(path)) return {};
    auto plist = PropertyListSerialization::propertyListWithContentsOfFile(path);
    if (plist && plist->isDictionary()) return *plist->dictionary();
    std::fprintf(stderr, "UserDefaults: ignoring unreadable %s (%s)\n", path.c_str(),
                 plist ? "no dictionary" : plist.error().localizedDescription().c_str());
    return {};
}

}  // namespace

UserDefaults::UserDefaults(std::string path) : path_(std::move(path)), values_(readDefaults(path_)) {}

std::shared_ptr<UserDefaults> UserDefaults::standardUserDefaults() {
    return gStandard.get([] {
        auto manager = FileManager::defaultManager();
        return std::make_shared<UserDefaults>(manager->preferencesDirectory() + "/UserDefaults.plist");
    });
}

Value UserDefaults::lookup(std::string_view key) const {
    if (auto it = values_.find(key); it != values_.end()) return it->second;
    if (auto it = registered_.find(key); it != registered_.end()) return it->second;
    return Value();
}

Value UserDefaults::objectForKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    return lookup(key);
}

std::optional<std::string> UserDefaults::stringForKey(std::string_view key) const {
    const Value value = objectForKey(key);
    if (value.isString() || value.isNumber()) return value.toString();
    return std::nullopt;
}

bool UserDefaults::boolForKey(std::string_view key) const { return objectForKey(key).toBool(false); }

std::int64_t UserDefaults::integerForKey(std::string_view key) const { return objectForKey(key).toInteger(0); }

double UserDefaults::doubleForKey(std::string_view key) const { return objectForKey(key).toDouble(0); }

std::optional<Value::Array> UserDefaults::arrayForKey(std::string_view key) const {
    const Value value = objectForKey(key);
    if (auto array = value.array()) return *array;
    return std::nullopt;
}

std::optional<Value::Dictionary> UserDefaults::dictionaryForKey(std::string_view key) const {
    const Value value = objectForKey(key);
    if (auto dictionary = value.dictionary()) return *dictionary;
    return std::nullopt;
}

std::optional<Data> UserDefaults::dataForKey(std::string_view key) const {
    const Value value = objectForKey(key);
    if (auto data = value.data()) return *data;
    return std::nullopt;
}

std::optional<Date> UserDefaults::dateForKey(std::string_view key) const { return objectForKey(key).date(); }

bool UserDefaults::setObject(const Value& value, std::string_view key) {
    if (value.isNull()) {
        removeObjectForKey(key);
        return true;
    }
    if (!PropertyListSerialization::propertyListIsValid(value)) {
        std::fprintf(stderr, "UserDefaults: refusing a value that is no property list for \"%.*s\": %s\n",
                     static_cast<int>(key.size()), key.data(), value.debugDescription().c_str());
        return false;
    }
    std::lock_guard lock(mutex_);
    values_.insert_or_assign(std::string(key), value);
    dirty_ = true;
    persist();
    return true;
}

void UserDefaults::removeObjectForKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    dirty_ = true;
    persist();
}

void UserDefaults::registerDefaults(const Value::Dictionary& defaults) {
    std::lock_guard lock(mutex_);
    for (const auto& [key, value] : defaults) registered_.insert_or_assign(key, value);
}

Value::Dictionary UserDefaults::dictionaryRepresentation() const {
    std::lock_guard lock(mutex_);
    Value::Dictionary merged = registered_;
    for (const auto& [key, value] : values_) merged.insert_or_assign(key, value);
    return merged;
}

bool UserDefaults::synchronize() {
    std::lock_guard lock(mutex_);
    return !dirty_ || persist();
}

bool UserDefaults::persist() {
    // Written under the lock so that writes reach the file in the order the changes were made.
    auto data = PropertyListSerialization::dataWithPropertyList(Value(values_), PropertyListFormat::Binary);
    if (!data) return false;
    auto manager = FileManager::defaultManager();
    const std::size_t slash = path_.find_last_of('/');
    if (slash != std::string::npos && slash > 0) (void)manager->createDirectoryAtPath(path_.substr(0, slash), true);
    if (!manager->writeAtomically(path_, *data)) return false;
    dirty_ = false;
    return true;
}

}  // namespace ns
