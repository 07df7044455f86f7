#pragma once
// ns::KeyedUnarchiver: reads the archives of ns::KeyedArchiver (see there for the format).
// Each archived object is made by its class name through ns::ClassRegistry (default construction)
// and filled by its `initWithCoder`; a class name that is not registered, a class that is not
// ns::Coding or an `initWithCoder` that answers false gives nil for that object, never another
// type. A root object that cannot be made is an error. Damaged, truncated or foreign data is
// error 4864 of the Cocoa error domain; nothing raises or crashes.
// An object shared by several others is made once and shared. An object that refers back to
// itself, directly or through others (a cycle), makes the archive damaged: objects are owned
// through shared pointers here, and a cycle of them would never be freed.
// Keeps of the original: keyed decoding; a missing key decodes as nil, 0 or false.
// Differs: typed decoders return nil for a value of another type instead of raising.
// An unarchiver lives for one `unarchive…` call, on the calling thread; objects made from the
// archive are handed to the caller.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Coding.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"

namespace ns {

class KeyedUnarchiver {
public:
    // The root object; nil when the archived root is nil; an error when the root is a value that
    // is no object or an object that cannot be made.
    static Result<std::shared_ptr<Object>> unarchiveObjectWithData(const Data& data);
    // As above from a file; a missing file is error 4, and so is one longer than
    // FileManager::kMaximumContentsLength.
    static Result<std::shared_ptr<Object>> unarchiveObjectWithFile(std::string_view path);
    // The same for a file the program keeps, which it never writes longer than `maximumLength`: a
    // longer one is not read, fails with 263 and goes aside below the home
    // (FileManager::contentsOfFileAtPath).
    static Result<std::shared_ptr<Object>> unarchiveObjectWithFile(std::string_view path, std::uint64_t maximumLength);
    // The root as a value (for archives whose root is an array, a dictionary or a string).
    static Result<Value> unarchiveValueWithData(const Data& data);
    static Result<Value> unarchiveValueWithFile(std::string_view path);
    static Result<Value> unarchiveValueWithFile(std::string_view path, std::uint64_t maximumLength);

    // For `initWithCoder`, about the object being decoded.
    bool containsValueForKey(std::string_view key) const;
    // The value under the key with its objects decoded; null when missing.
    Value decodeObject(std::string_view key);
    template <class T>
    std::shared_ptr<T> decodeObjectOfClass(std::string_view key) {
        return decodeObject(key).template objectAs<T>();
    }
    std::optional<std::string> decodeString(std::string_view key);
    std::optional<Date> decodeDate(std::string_view key);
    std::optional<Data> decodeData(std::string_view key);
    std::optional<URL> decodeURL(std::string_view key);
    std::optional<Value::Array> decodeArray(std::string_view key);
    std::optional<Value::Dictionary> decodeDictionary(std::string_view key);
    // Every element must be a T; nil when the key is missing, holds no array, or any element is
    // of another kind.
    template <class T>
    std::optional<std::vector<std::shared_ptr<T>>> decodeArrayOfObjectsOfClass(std::string_view key) {
        auto array = decodeArray(key);
        if (!array) return std::nullopt;
        std::vector<std::shared_ptr<T>> objects;
        objects.reserve(array->size());
        for (const Value& item : *array) {
            auto object = item.objectAs<T>();
            if (!object) return std::nullopt;
            objects.push_back(std::move(object));
        }
        return objects;
    }
    // Numbers of any kind convert; a missing key or another kind gives false / 0.
    bool decodeBool(std::string_view key) const;
    std::int64_t decodeInteger(std::string_view key) const;
    double decodeDouble(std::string_view key) const;

    KeyedUnarchiver(const KeyedUnarchiver&) = delete;
    KeyedUnarchiver& operator=(const KeyedUnarchiver&) = delete;
    ~KeyedUnarchiver();

private:
    KeyedUnarchiver();
    static Result<Value> unarchiveRoot(const Data& data, bool rootMustBeObject);
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace ns
