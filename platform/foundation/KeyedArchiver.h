#pragma once
// ns::KeyedArchiver: writes ns::Coding objects and property-list values as our own keyed archive,
// a binary property list:
//   {"$archiver": "ns::KeyedArchiver", "$version": 1, "$top": <root>,
//    "$objects": [{"$class": <class name>, "$fields": {<key>: <value>}}, ...]}
// where a value is a string, integer, real, bool or data as such, an object as a UID (its index
// in "$objects"), an array as an array, and {"$dict": {...}}, {"$date": <seconds since 2001>},
// {"$url": <text>} or {"$null": true} for the others. An object met twice is stored once and
// decodes as one instance; cycles are allowed.
// Keeps of the original: keyed encoding of objects and values; a nil object leaves its key out.
// Differs: the format is our own (not readable by the platform's unarchiver); encoding an object
// that is not ns::Coding or whose class name is not registered in ns::ClassRegistry fails with
// error 4866 instead of raising. Left out: secure coding, delegates, class substitution.
// An archiver lives for one `archivedDataWithRootObject` call, on the calling thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/foundation/Coding.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"

namespace ns {

inline constexpr std::int64_t kCoderInvalidValueError = 4866;

class KeyedArchiver {
public:
    // The archive of a root value: usually an object, but any value (an array of objects, a string)
    // is accepted; nil too.
    static Result<Data> archivedDataWithRootObject(const Value& root);
    // The archive of one object (nil too).
    static Result<Data> archivedDataOfObject(const std::shared_ptr<Object>& object);
    // Archives to a file with an atomic write; the folder must exist.
    static Result<void> archiveRootObject(const Value& root, std::string_view path);

    // For `encodeWithCoder`: the value under the key; null leaves the key out.
    void encodeObject(const Value& value, std::string_view key);
    template <class T>
    void encodeObject(const std::optional<T>& value, std::string_view key) {
        if (value) encodeObject(Value(*value), key);
    }
    // An array of objects (a nil element is kept as null).
    template <class T>
    void encodeArrayOfObjects(const std::vector<std::shared_ptr<T>>& objects, std::string_view key) {
        Value::Array array;
        array.reserve(objects.size());
        for (const auto& object : objects) array.emplace_back(object);
        encodeObject(Value(std::move(array)), key);
    }
    void encodeBool(bool value, std::string_view key);
    void encodeInteger(std::int64_t value, std::string_view key);
    void encodeDouble(double value, std::string_view key);
    void encodeURL(const std::optional<URL>& url, std::string_view key);

    KeyedArchiver(const KeyedArchiver&) = delete;
    KeyedArchiver& operator=(const KeyedArchiver&) = delete;
    ~KeyedArchiver();

private:
    KeyedArchiver();
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace ns
