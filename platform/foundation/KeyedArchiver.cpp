/*
 * Turns a root value into a binary property list by building a tree of plist nodes and serializing
 * it at the end. encodeValue recurses through arrays and dictionaries; for an object it stores a
 * record and calls the object's encodeWithCoder, which calls back into the public encode methods,
 * and these write into the fields dictionary on top of a stack. All of this shares one State,
 * whose first error makes later encoding calls do nothing and is returned once the recursion has
 * unwound. A node handed to a plist container belongs to that container from then on.
 */
#include "platform/foundation/KeyedArchiver.h"

#include <unordered_map>
#include <vector>

#include "platform/foundation/ClassRegistry.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedArchiveInternal.h"
#include "platform/foundation/PropertyListInternal.h"

namespace ns {

using plist_internal::NodePtr;
namespace ka = keyed_archive;

struct KeyedArchiver::State {
    NodePtr objects{plist_new_array()};
    // The next UID. It equals the length of `objects`, because each increment is paired with one
    // append; a UID is an index there, so the two must move together.
    std::uint64_t objectCount = 0;
    // Keyed by address, so sharing means the same instance: two equal but separate objects get two
    // records.
    std::unordered_map<const Object*, std::uint64_t> uids;
    // Keeps every encoded object alive until the end, so no address is reused for another object.
    std::vector<std::shared_ptr<Object>> retained;
    // Borrowed pointers: each dictionary belongs to its record in `objects`.
    std::vector<plist_t> fields;  // the "$fields" of the objects being encoded, innermost last
    // Counts the encodeValue calls in progress. An object's fields add to the same count, since
    // encodeWithCoder comes back through encodeValue.
    int depth = 0;
    std::optional<Error> error;

    // Keeps the first error, the one nearest the cause; later ones do not replace it.
    void fail(std::string description) {
        if (!error) error = Error::withDescription(kCocoaErrorDomain, kCoderInvalidValueError, std::move(description));
    }
    // The node of a value, or nullptr after recording the error.
    plist_t encodeValue(KeyedArchiver& archiver, const Value& value);
    plist_t encodeObjectReference(KeyedArchiver& archiver, const std::shared_ptr<Object>& object);
};

namespace {

// Takes ownership of the value and returns a dictionary with that single entry. Since real
// dictionaries are wrapped too, a user's {"$date": 5} is stored as {"$dict": {"$date": 5}} and
// cannot be taken for a date.
plist_t tagged(const char* tag, plist_t value) {
    plist_t dictionary = plist_new_dict();
    plist_dict_set_item(dictionary, tag, value);
    return dictionary;
}

}  // namespace

KeyedArchiver::KeyedArchiver() : state_(std::make_unique<State>()) {}
KeyedArchiver::~KeyedArchiver() = default;

plist_t KeyedArchiver::State::encodeObjectReference(KeyedArchiver& archiver, const std::shared_ptr<Object>& object) {
    State& state = *this;
    // A fresh UID node for every reference, because a plist node can have only one parent.
    if (auto it = state.uids.find(object.get()); it != state.uids.end()) return plist_new_uid(it->second);
    const auto* coding = dynamic_cast<const Coding*>(object.get());
    const std::string className = object->className();
    if (!coding) {
        state.fail("Objects of class " + className + " cannot be archived (not ns::Coding).");
        return nullptr;
    }
    if (!ClassRegistry::shared().contains(className)) {
        state.fail("Class " + className + " is not registered, so its archive could not be read back.");
        return nullptr;
    }
    // The record goes in before its fields are encoded, so a reference back to the object (a cycle)
    // finds its UID.
    const std::uint64_t uid = state.objectCount++;
    plist_t record = plist_new_dict();
    plist_dict_set_item(record, ka::kClassKey, plist_new_string(className.c_str()));
    plist_t fields = plist_new_dict();
    plist_dict_set_item(record, ka::kFieldsKey, fields);
    plist_array_append_item(state.objects.get(), record);
    state.uids.emplace(object.get(), uid);
    state.retained.push_back(object);

    // The stack sends keys to the right object: while A encodes a member B, the keys B writes land
    // in B's dictionary, and after the pop A's next key goes to A's again.
    state.fields.push_back(fields);
    coding->encodeWithCoder(archiver);
    state.fields.pop_back();
    return plist_new_uid(uid);
}

plist_t KeyedArchiver::State::encodeValue(KeyedArchiver& archiver, const Value& value) {
    State& state = *this;
    if (state.error) return nullptr;
    // 1024 nested calls pass and the next one is refused. This exit has to undo the increment
    // itself, as it skips the decrement at the end.
    if (++state.depth > ka::kMaxDepth) {
        state.fail("The archived values are nested too deeply.");
        --state.depth;
        return nullptr;
    }
    plist_t node = nullptr;
    switch (value.type()) {
        case Value::Type::Null: node = tagged(ka::kNullTag, plist_new_bool(1)); break;
        case Value::Type::Bool: node = plist_new_bool(*value.boolValue() ? 1 : 0); break;
        // The cast keeps the bits: -1 is stored as 18446744073709551615, and converting that to a
        // signed 64-bit integer gives -1 again.
        case Value::Type::Integer: node = plist_new_uint(static_cast<std::uint64_t>(*value.integerValue())); break;
        case Value::Type::Real: node = plist_new_real(*value.doubleValue()); break;
        case Value::Type::String:
            if (!plist_internal::isValidUTF8(*value.string(), false)) {
                state.fail("A string to archive is not valid UTF-8.");
                break;
            }
            node = plist_new_string(value.string()->c_str());
            break;
        case Value::Type::Data: {
            const Data& data = *value.data();
            node = plist_new_data(reinterpret_cast<const char*>(data.data()), data.size());
            break;
        }
        case Value::Type::Date:
            node = tagged(ka::kDateTag, plist_new_real(value.date()->timeIntervalSinceReferenceDate()));
            break;
        case Value::Type::Array: {
            NodePtr array(plist_new_array());
            for (const Value& item : *value.array()) {
                plist_t child = encodeValue(archiver, item);
                // A null child means an error is recorded. The array is then not released below,
                // so its NodePtr still owns it together with the items already appended.
                if (!child) break;
                plist_array_append_item(array.get(), child);
            }
            if (!state.error) node = array.release();
            break;
        }
        case Value::Type::Dictionary: {
            NodePtr dictionary(plist_new_dict());
            for (const auto& [key, item] : *value.dictionary()) {
                if (!plist_internal::isValidUTF8(key, false)) {
                    state.fail("A dictionary key to archive is not valid UTF-8.");
                    break;
                }
                plist_t child = encodeValue(archiver, item);
                if (!child) break;
                plist_dict_set_item(dictionary.get(), key.c_str(), child);
            }
            if (!state.error) node = tagged(ka::kDictionaryTag, dictionary.release());
            break;
        }
        case Value::Type::Object: node = encodeObjectReference(archiver, value.object()); break;
    }
    --state.depth;
    // Needed for objects above all: encodeObjectReference returns a UID even when a field failed
    // inside encodeWithCoder, and that node has no owner yet.
    if (state.error && node) {
        plist_free(node);
        node = nullptr;
    }
    return node;
}

// GCC 12 at -O1 wrongly sees the object value's other alternatives as read uninitialized when the
// temporary Value is destroyed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
Result<Data> KeyedArchiver::archivedDataOfObject(const std::shared_ptr<Object>& object) {
    return archivedDataWithRootObject(Value(object));
}
#pragma GCC diagnostic pop

Result<Data> KeyedArchiver::archivedDataWithRootObject(const Value& root) {
    KeyedArchiver archiver;
    State& state = *archiver.state_;
    // Also fills `objects` as a side effect, so it has to finish before that array is released
    // into the archive below.
    NodePtr top(state.encodeValue(archiver, root));
    if (state.error) return *state.error;
    NodePtr archive(plist_new_dict());
    plist_dict_set_item(archive.get(), ka::kArchiverKey, plist_new_string(ka::kArchiverName));
    plist_dict_set_item(archive.get(), ka::kVersionKey, plist_new_uint(ka::kVersion));
    // Releasing passes ownership to the archive; keeping it here as well would free the node
    // twice.
    plist_dict_set_item(archive.get(), ka::kTopKey, top.release());
    plist_dict_set_item(archive.get(), ka::kObjectsKey, state.objects.release());
    // Nothing is written that the unarchiver would refuse.
    if (plist_internal::decodedSizeOfNode(archive.get()) > plist_internal::kMaximumDecodedSize) {
        return Error::withDescription(kCocoaErrorDomain, kCoderInvalidValueError,
                                      "The archived values take more memory than an archive may.");
    }
    auto data = plist_internal::writeBinary(archive.get());
    if (!data) {
        return Error::withDescription(kCocoaErrorDomain, kCoderInvalidValueError, "The archive could not be written.");
    }
    return std::move(*data);
}

Result<void> KeyedArchiver::archiveRootObject(const Value& root, std::string_view path) {
    auto data = archivedDataWithRootObject(root);
    // A failed encoding returns before the file at the path is touched.
    if (!data) return data.error();
    return FileManager::defaultManager()->writeAtomically(path, *data);
}

void KeyedArchiver::encodeObject(const Value& value, std::string_view key) {
    State& state = *state_;
    // Once an error is recorded calls do nothing, so an encodeWithCoder need not check between
    // them. Null is dropped only as a direct field; inside an array it is kept as {"$null": true}.
    if (state.error || value.isNull()) return;
    if (state.fields.empty()) {
        state.fail("encodeObject called outside encodeWithCoder.");
        return;
    }
    const std::string name(key);
    if (!plist_internal::isValidUTF8(name, false)) {
        state.fail("An archive key is not valid UTF-8.");
        return;
    }
    // The pointer is copied out first: encoding a nested object pushes onto the vector and may
    // move its storage, but not the dictionary itself.
    plist_t fields = state.fields.back();
    plist_t node = state.encodeValue(*this, value);
    if (node) plist_dict_set_item(fields, name.c_str(), node);
}

// False is stored like any other value, and so is a zero in the methods below; only null leaves
// the key out.
void KeyedArchiver::encodeBool(bool value, std::string_view key) { encodeObject(Value(value), key); }

void KeyedArchiver::encodeInteger(std::int64_t value, std::string_view key) {
    encodeObject(Value(static_cast<long long>(value)), key);
}

void KeyedArchiver::encodeDouble(double value, std::string_view key) { encodeObject(Value(value), key); }

void KeyedArchiver::encodeURL(const std::optional<URL>& url, std::string_view key) {
    State& state = *state_;
    if (state.error || !url) return;
    if (state.fields.empty()) {
        state.fail("encodeURL called outside encodeWithCoder.");
        return;
    }
    const std::string& text = url->absoluteString();
    if (!plist_internal::isValidUTF8(text, false)) {
        state.fail("A URL to archive is not valid UTF-8.");
        return;
    }
    // A string_view need not end in NUL, hence the temporary string, which lives until the whole
    // call is done.
    plist_dict_set_item(state.fields.back(), std::string(key).c_str(),
                        tagged(ka::kURLTag, plist_new_string(text.c_str())));
}

}  // namespace ns
