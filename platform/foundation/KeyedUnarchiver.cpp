/*
 * Rebuilds a graph of objects and values from a property list. `unarchiveRoot` checks the outer
 * keys, makes one slot for each entry of the object table and decodes the top node. `decodeValue`
 * walks arrays and tagged dictionaries; a reference leads to `decodeObjectAt`, which makes the
 * object and runs its `initWithCoder`, and that calls back into the keyed decoders here. Those
 * decoders read the innermost entry of `State::fields`, so they find something only while an
 * `initWithCoder` runs. The first error recorded in `State` stops the walk and becomes the result
 * of the whole call.
 */
#include "platform/foundation/KeyedUnarchiver.h"

#include <cmath>
#include <limits>

#include "platform/foundation/ClassRegistry.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedArchiveInternal.h"
#include "platform/foundation/PropertyListInternal.h"

namespace ns {

namespace ka = keyed_archive;

namespace {

Error corrupt(std::string detail) {
    return Error::withDescription(kCocoaErrorDomain, kCoderReadCorruptError,
                                  "The data couldn't be read because it isn't in the correct format. (" +
                                      std::move(detail) + ")");
}

// Casting a double outside the int64 range is undefined, so NaN and both ends are settled before
// the cast. The upper limit is 2^63, one more than the maximum, hence `>=`. For example 1e19 gives
// 9223372036854775807, and -2.7 is truncated to -2.
std::int64_t clampedInteger(double d) {
    if (std::isnan(d)) return 0;
    if (d >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
    if (d <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(d);
}

}  // namespace

struct KeyedUnarchiver::State {
    // A slot goes from Pending to Decoding and then to Done or Failed. The last two are final, so
    // no object is filled twice and a refused one is not tried again.
    enum class Status : std::uint8_t { Pending, Decoding, Done, Failed };
    struct Slot {
        Status status = Status::Pending;
        std::shared_ptr<Object> object;
    };

    // Owns the whole tree. `objects` and `fields` point into it, so it must not change once they
    // are set.
    Value archive;
    const Value::Array* objects = nullptr;
    std::vector<Slot> slots;
    std::vector<const Value::Dictionary*> fields;  // of the objects being decoded, innermost last
    int depth = 0;
    // Ends the whole call, while `lastObjectFailure` only tells why one object came out null and
    // is reported when that object is the root.
    std::optional<Error> error;
    std::string lastObjectFailure;

    // Keeps the first error, since later ones may be mere consequences of it.
    void fail(std::string detail) {
        if (!error) error = corrupt(std::move(detail));
    }

    const Value* field(std::string_view key) const {
        if (fields.empty()) return nullptr;
        auto it = fields.back()->find(key);
        return it == fields.back()->end() ? nullptr : &it->second;
    }

    Value decodeValue(KeyedUnarchiver& unarchiver, const Value& node);
    Value decodeTagged(KeyedUnarchiver& unarchiver, const Value::Dictionary& node);
    std::shared_ptr<Object> decodeObjectAt(KeyedUnarchiver& unarchiver, std::int64_t uid);
};

std::shared_ptr<Object> KeyedUnarchiver::State::decodeObjectAt(KeyedUnarchiver& unarchiver, std::int64_t uid) {
    if (uid < 0 || static_cast<std::uint64_t>(uid) >= slots.size()) {
        fail("reference to a missing object");
        return nullptr;
    }
    const auto index = static_cast<std::size_t>(uid);
    Slot& slot = slots[index];
    switch (slot.status) {
        // Two references to the same index get the same pointer, which is how sharing survives the
        // archive.
        case Status::Done: return slot.object;
        case Status::Decoding:
            // A reference back to an object still being filled: shared ownership could never free
            // such a cycle, so the archive is refused as damaged.
            fail("an object refers back to itself");
            return nullptr;
        // Records no error: whoever holds the reference gets null, and its own `initWithCoder`
        // decides whether it can do without the object.
        case Status::Failed: return nullptr;
        case Status::Pending: break;
    }
    const Value& record = (*objects)[index];
    const Value& classNode = record[ka::kClassKey];
    const Value::Dictionary* fieldsNode = record[ka::kFieldsKey].dictionary();
    if (!classNode.isString() || !fieldsNode) {
        fail("malformed object record");
        return nullptr;
    }
    const std::string& className = *classNode.string();
    std::shared_ptr<Object> object = ClassRegistry::shared().make(className);
    // The cast of a null pointer is null, so this one test covers both an unregistered class and
    // one that is not `Coding`.
    auto* coding = dynamic_cast<Coding*>(object.get());
    if (!coding) {
        slot.status = Status::Failed;
        lastObjectFailure = object ? "class " + className + " is not archivable" : "unknown class " + className;
        return nullptr;
    }
    // Must be set before `initWithCoder`, because a reference back to this object arrives during
    // that call and is recognised by this status.
    slot.status = Status::Decoding;
    slot.object = object;
    // An object nested in this one pushes its own fields and pops them when finished, so this
    // object's `initWithCoder` can go on reading its own keys after decoding a child.
    fields.push_back(fieldsNode);
    const bool ok = coding->initWithCoder(unarchiver);
    fields.pop_back();
    // `slots` is never resized while decoding, so `slot` still refers to this object's entry.
    if (!ok || error) {
        // `initWithCoder` may answer true although something beneath it recorded an error, so both
        // are tested. Clearing the slot lets go of the half-filled object.
        slot.status = Status::Failed;
        slot.object.reset();
        if (!ok) lastObjectFailure = "class " + className + " refused its archived state";
        return nullptr;
    }
    slot.status = Status::Done;
    return object;
}

Value KeyedUnarchiver::State::decodeTagged(KeyedUnarchiver& unarchiver, const Value::Dictionary& node) {
    // Each dictionary node must be a single tag with its content. A real dictionary sits under
    // `kDictionaryTag`, so its keys are not taken for tags: {"CF$UID": 5} inside that tag comes
    // back as a dictionary holding 5, not as a reference.
    if (node.size() != 1) {
        fail("malformed tagged value");
        return Value();
    }
    const auto& [tag, inner] = *node.begin();
    // A tag with content of the wrong type matches none of these cases and ends at the last
    // `fail`; only the null tag ignores its content.
    if (tag == "CF$UID" && inner.isInteger()) return Value(decodeObjectAt(unarchiver, *inner.integerValue()));
    if (tag == ka::kNullTag) return Value();
    if (tag == ka::kDateTag && inner.isReal()) return Value(Date(*inner.doubleValue()));
    // A URL stays a string here, so `decodeString` answers it too; `decodeURL` does the parsing.
    if (tag == ka::kURLTag && inner.isString()) return inner;
    if (tag == ka::kDictionaryTag && inner.isDictionary()) {
        Value::Dictionary dictionary;
        for (const auto& [key, item] : *inner.dictionary()) {
            dictionary.emplace(key, decodeValue(unarchiver, item));
            if (error) break;
        }
        return Value(std::move(dictionary));
    }
    fail("unknown tagged value " + tag);
    return Value();
}

Value KeyedUnarchiver::State::decodeValue(KeyedUnarchiver& unarchiver, const Value& node) {
    // After an error, an `initWithCoder` still running gets null for each further value, so the
    // recursion unwinds without more decoding.
    if (error) return Value();
    // `depth` also counts the calls that come back through `initWithCoder` and `decodeObject`, so
    // it bounds the stack for long chains of objects as well as for nested arrays. Each return
    // below this line must undo the increment.
    if (++depth > ka::kMaxDepth) {
        fail("nested too deeply");
        --depth;
        return Value();
    }
    Value result;
    switch (node.type()) {
        case Value::Type::Bool:
        case Value::Type::Integer:
        case Value::Type::Real:
        case Value::Type::String:
        case Value::Type::Data: result = node; break;
        case Value::Type::Array: {
            Value::Array array;
            array.reserve(node.array()->size());
            for (const Value& item : *node.array()) {
                array.push_back(decodeValue(unarchiver, item));
                if (error) break;
            }
            result = Value(std::move(array));
            break;
        }
        case Value::Type::Dictionary: result = decodeTagged(unarchiver, *node.dictionary()); break;
        // A bare null is refused as well, since null is read only under its tag.
        default: fail("unexpected element"); break;
    }
    --depth;
    // Drops an array or dictionary left half built when an error broke its loop.
    return error ? Value() : result;
}

KeyedUnarchiver::KeyedUnarchiver() : state_(std::make_unique<State>()) {}
KeyedUnarchiver::~KeyedUnarchiver() = default;

Result<Value> KeyedUnarchiver::unarchiveRoot(const Data& data, bool rootMustBeObject) {
    if (data.empty()) return corrupt("empty archive");
    auto plist = plist_internal::readBinary(data);
    if (!plist) return corrupt("not a keyed archive: " + plist.error().localizedDescription());
    KeyedUnarchiver unarchiver;
    State& state = *unarchiver.state_;
    // The tree must be at its final place before `objects` and the field pointers are taken from
    // it.
    state.archive = std::move(plist).value();
    const Value& archive = state.archive;
    if (archive[ka::kArchiverKey] != Value(ka::kArchiverName)) return corrupt("not a keyed archive");
    if (!archive[ka::kVersionKey].isInteger() || archive[ka::kVersionKey] != Value(ka::kVersion)) {
        return corrupt("unsupported archive version");
    }
    state.objects = archive[ka::kObjectsKey].array();
    if (!archive.contains(ka::kTopKey) || !state.objects) return corrupt("archive without root");
    state.slots.resize(state.objects->size());

    const Value& top = archive[ka::kTopKey];
    Value root = state.decodeValue(unarchiver, top);
    if (state.error) return *state.error;
    if (rootMustBeObject) {
        // A root reference must have produced an object. Any other root passes only when it
        // decodes to null, which callers receive as a success holding null.
        if (top.contains("CF$UID")) {
            // The root finishes after everything nested in it, so its own reason has replaced
            // theirs in `lastObjectFailure`.
            if (!root.isObject()) return corrupt("cannot decode the root object: " + state.lastObjectFailure);
        } else if (!root.isNull()) {
            return corrupt("the root is not an object");
        }
    }
    return root;
}

Result<std::shared_ptr<Object>> KeyedUnarchiver::unarchiveObjectWithData(const Data& data) {
    auto root = unarchiveRoot(data, true);
    if (!root) return root.error();
    return root->object();
}

Result<Value> KeyedUnarchiver::unarchiveValueWithData(const Data& data) { return unarchiveRoot(data, false); }

namespace {

// Decodes the bytes of the file at `path` read as contentsOfFileToDecode reads them.
template <class Decoded>
Result<Decoded> decodeFile(std::string_view path, std::optional<std::uint64_t> maximumLength,
                           Result<Decoded> (*decode)(const Data&)) {
    auto data = contentsOfFileToDecode(path, maximumLength);
    if (!data) return data.error();
    return decode(*data);
}

}  // namespace

Result<std::shared_ptr<Object>> KeyedUnarchiver::unarchiveObjectWithFile(std::string_view path) {
    return decodeFile(path, std::nullopt, &unarchiveObjectWithData);
}

Result<std::shared_ptr<Object>> KeyedUnarchiver::unarchiveObjectWithFile(std::string_view path, std::uint64_t maximumLength) {
    return decodeFile(path, maximumLength, &unarchiveObjectWithData);
}

Result<Value> KeyedUnarchiver::unarchiveValueWithFile(std::string_view path) {
    return decodeFile(path, std::nullopt, &unarchiveValueWithData);
}

Result<Value> KeyedUnarchiver::unarchiveValueWithFile(std::string_view path, std::uint64_t maximumLength) {
    return decodeFile(path, maximumLength, &unarchiveValueWithData);
}

bool KeyedUnarchiver::containsValueForKey(std::string_view key) const { return state_->field(key) != nullptr; }

// Decodes anew at each call: an array is built again, but the objects in it come from their slots
// and are the same ones.
Value KeyedUnarchiver::decodeObject(std::string_view key) {
    const Value* node = state_->field(key);
    return node ? state_->decodeValue(*this, *node) : Value();
}

std::optional<std::string> KeyedUnarchiver::decodeString(std::string_view key) {
    const Value value = decodeObject(key);
    if (auto s = value.string()) return *s;
    return std::nullopt;
}

std::optional<Date> KeyedUnarchiver::decodeDate(std::string_view key) { return decodeObject(key).date(); }

std::optional<Data> KeyedUnarchiver::decodeData(std::string_view key) {
    const Value value = decodeObject(key);
    if (auto d = value.data()) return *d;
    return std::nullopt;
}

std::optional<URL> KeyedUnarchiver::decodeURL(std::string_view key) {
    auto text = decodeString(key);
    if (!text) return std::nullopt;
    return URL::withString(*text);
}

std::optional<Value::Array> KeyedUnarchiver::decodeArray(std::string_view key) {
    // `array()` points into `value`, so the local must live until the copy is made.
    const Value value = decodeObject(key);
    if (auto a = value.array()) return *a;
    return std::nullopt;
}

std::optional<Value::Dictionary> KeyedUnarchiver::decodeDictionary(std::string_view key) {
    const Value value = decodeObject(key);
    if (auto d = value.dictionary()) return *d;
    return std::nullopt;
}

// The bool and number decoders read the raw node without `decodeValue`, so they can be const and
// record no error.
bool KeyedUnarchiver::decodeBool(std::string_view key) const {
    const Value* node = state_->field(key);
    return node && node->boolValue().value_or(false);
}

std::int64_t KeyedUnarchiver::decodeInteger(std::string_view key) const {
    const Value* node = state_->field(key);
    if (!node) return 0;
    // Reals are cut toward zero and clamped: 2.9 gives 2.
    if (node->isReal()) return clampedInteger(*node->doubleValue());
    return node->integerValue().value_or(0);
}

double KeyedUnarchiver::decodeDouble(std::string_view key) const {
    const Value* node = state_->field(key);
    return node ? node->doubleValue().value_or(0) : 0;
}

}  // namespace ns
