#include "platform/foundation/KeyedUnarchiver.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/foundation/ClassRegistry.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedArchiveInternal.h"
#include "platform/foundation/PropertyListInternal.h"

namespace ns {

using plist_internal::NodePtr;
namespace ka = keyed_archive;

namespace {

Error corrupt(std::string detail) {
    return Error::withDescription(kCocoaErrorDomain, kCoderReadCorruptError,
                                  "The data couldn't be read because it isn't in the correct format. (" +
                                      std::move(detail) + ")");
}

std::string stringOf(plist_t node) {
    char* text = nullptr;
    plist_get_string_val(node, &text);
    std::string result(text ? text : "");
    std::free(text);
    return result;
}

// The only entry of a one-entry dictionary, as (key, value); nil for any other shape.
std::optional<std::pair<std::string, plist_t>> singleEntry(plist_t dictionary) {
    if (plist_dict_get_size(dictionary) != 1) return std::nullopt;
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(dictionary, &it);
    char* key = nullptr;
    plist_t value = nullptr;
    plist_dict_next_item(dictionary, it, &key, &value);
    std::free(it);
    if (!key || !value) {
        std::free(key);
        return std::nullopt;
    }
    std::pair<std::string, plist_t> entry(key, value);
    std::free(key);
    return entry;
}

std::int64_t clampedInteger(double d) {
    if (std::isnan(d)) return 0;
    if (d >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
    if (d <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(d);
}

}  // namespace

struct KeyedUnarchiver::State {
    enum class Status : std::uint8_t { Pending, Decoding, Done, Failed };
    struct Slot {
        Status status = Status::Pending;
        std::shared_ptr<Object> object;
    };

    NodePtr archive;
    plist_t objects = nullptr;
    std::vector<Slot> slots;
    std::vector<plist_t> fields;  // the "$fields" of the objects being decoded, innermost last
    int depth = 0;
    std::optional<Error> error;
    std::string lastObjectFailure;

    void fail(std::string detail) {
        if (!error) error = corrupt(std::move(detail));
    }

    plist_t field(std::string_view key) const {
        if (fields.empty()) return nullptr;
        return plist_dict_get_item(fields.back(), std::string(key).c_str());
    }

    Value decodeValue(KeyedUnarchiver& unarchiver, plist_t node);
    std::shared_ptr<Object> decodeObjectAt(KeyedUnarchiver& unarchiver, std::uint64_t uid);
};

std::shared_ptr<Object> KeyedUnarchiver::State::decodeObjectAt(KeyedUnarchiver& unarchiver, std::uint64_t uid) {
    if (uid >= slots.size()) {
        fail("reference to a missing object");
        return nullptr;
    }
    Slot& slot = slots[static_cast<std::size_t>(uid)];
    switch (slot.status) {
        case Status::Done:
        case Status::Decoding: return slot.object;  // Decoding: a cycle gets the object being filled
        case Status::Failed: return nullptr;
        case Status::Pending: break;
    }
    plist_t record = plist_array_get_item(objects, static_cast<std::uint32_t>(uid));
    plist_t classNode = record ? plist_dict_get_item(record, ka::kClassKey) : nullptr;
    plist_t fieldsNode = record ? plist_dict_get_item(record, ka::kFieldsKey) : nullptr;
    if (plist_get_node_type(record) != PLIST_DICT || plist_get_node_type(classNode) != PLIST_STRING ||
        plist_get_node_type(fieldsNode) != PLIST_DICT) {
        fail("malformed object record");
        return nullptr;
    }
    const std::string className = stringOf(classNode);
    std::shared_ptr<Object> object = ClassRegistry::shared().make(className);
    auto* coding = dynamic_cast<Coding*>(object.get());
    if (!coding) {
        slot.status = Status::Failed;
        lastObjectFailure = object ? "class " + className + " is not archivable" : "unknown class " + className;
        return nullptr;
    }
    slot.status = Status::Decoding;
    slot.object = object;
    fields.push_back(fieldsNode);
    const bool ok = coding->initWithCoder(unarchiver);
    fields.pop_back();
    // `slots` is never resized while decoding, so `slot` still refers to this object's entry.
    if (!ok || error) {
        slot.status = Status::Failed;
        slot.object.reset();
        if (!ok) lastObjectFailure = "class " + className + " refused its archived state";
        return nullptr;
    }
    slot.status = Status::Done;
    return object;
}

Value KeyedUnarchiver::State::decodeValue(KeyedUnarchiver& unarchiver, plist_t node) {
    if (error || !node) return Value();
    if (++depth > ka::kMaxDepth) {
        fail("nested too deeply");
        --depth;
        return Value();
    }
    Value result;
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            std::uint8_t b = 0;
            plist_get_bool_val(node, &b);
            result = Value(b != 0);
            break;
        }
        case PLIST_UINT: {
            std::uint64_t u = 0;
            plist_get_uint_val(node, &u);
            result = Value(static_cast<long long>(static_cast<std::int64_t>(u)));
            break;
        }
        case PLIST_REAL: {
            double d = 0;
            plist_get_real_val(node, &d);
            result = Value(d);
            break;
        }
        case PLIST_STRING: result = Value(stringOf(node)); break;
        case PLIST_DATA: {
            char* bytes = nullptr;
            std::uint64_t length = 0;
            plist_get_data_val(node, &bytes, &length);
            result = Value(Data(reinterpret_cast<std::uint8_t*>(bytes), reinterpret_cast<std::uint8_t*>(bytes) + length));
            std::free(bytes);
            break;
        }
        case PLIST_UID: {
            std::uint64_t uid = 0;
            plist_get_uid_val(node, &uid);
            result = Value(decodeObjectAt(unarchiver, uid));
            break;
        }
        case PLIST_ARRAY: {
            Value::Array array;
            const std::uint32_t size = plist_array_get_size(node);
            array.reserve(size);
            for (std::uint32_t i = 0; i < size && !error; ++i) {
                array.push_back(decodeValue(unarchiver, plist_array_get_item(node, i)));
            }
            result = Value(std::move(array));
            break;
        }
        case PLIST_DICT: {
            auto entry = singleEntry(node);
            if (!entry) {
                fail("malformed tagged value");
                break;
            }
            const auto& [tag, inner] = *entry;
            const plist_type innerType = plist_get_node_type(inner);
            if (tag == ka::kNullTag) {
                break;
            } else if (tag == ka::kDateTag && innerType == PLIST_REAL) {
                double seconds = 0;
                plist_get_real_val(inner, &seconds);
                result = Value(Date(seconds));
            } else if (tag == ka::kURLTag && innerType == PLIST_STRING) {
                result = Value(stringOf(inner));
            } else if (tag == ka::kDictionaryTag && innerType == PLIST_DICT) {
                Value::Dictionary dictionary;
                plist_dict_iter it = nullptr;
                plist_dict_new_iter(inner, &it);
                while (!error) {
                    char* key = nullptr;
                    plist_t item = nullptr;
                    plist_dict_next_item(inner, it, &key, &item);
                    if (!item) {
                        std::free(key);
                        break;
                    }
                    std::string name(key ? key : "");
                    std::free(key);
                    dictionary.insert_or_assign(std::move(name), decodeValue(unarchiver, item));
                }
                std::free(it);
                result = Value(std::move(dictionary));
            } else {
                fail("unknown tagged value " + tag);
            }
            break;
        }
        default: fail("unexpected element"); break;
    }
    --depth;
    return error ? Value() : result;
}

KeyedUnarchiver::KeyedUnarchiver() : state_(std::make_unique<State>()) {}
KeyedUnarchiver::~KeyedUnarchiver() = default;

Result<Value> KeyedUnarchiver::unarchiveRoot(const Data& data, bool rootMustBeObject) {
    if (data.empty()) return corrupt("empty archive");
    KeyedUnarchiver unarchiver;
    State& state = *unarchiver.state_;
    state.archive = plist_internal::readBinary(data);
    plist_t archive = state.archive.get();
    if (!archive || plist_get_node_type(archive) != PLIST_DICT) return corrupt("not a keyed archive");
    plist_t archiver = plist_dict_get_item(archive, ka::kArchiverKey);
    plist_t version = plist_dict_get_item(archive, ka::kVersionKey);
    plist_t top = plist_dict_get_item(archive, ka::kTopKey);
    state.objects = plist_dict_get_item(archive, ka::kObjectsKey);
    if (plist_get_node_type(archiver) != PLIST_STRING || stringOf(archiver) != ka::kArchiverName) {
        return corrupt("not a keyed archive");
    }
    std::uint64_t versionNumber = 0;
    if (plist_get_node_type(version) == PLIST_UINT) plist_get_uint_val(version, &versionNumber);
    if (versionNumber != ka::kVersion) return corrupt("unsupported archive version");
    if (!top || plist_get_node_type(state.objects) != PLIST_ARRAY) return corrupt("archive without root");
    state.slots.resize(plist_array_get_size(state.objects));

    Value root = state.decodeValue(unarchiver, top);
    if (state.error) return *state.error;
    if (rootMustBeObject) {
        if (plist_get_node_type(top) == PLIST_UID) {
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

Result<Data> readArchiveFile(std::string_view path) {
    auto data = FileManager::defaultManager()->contentsAtPath(path);
    if (!data) {
        Value::Dictionary info;
        info[kLocalizedDescriptionKey] = Value("The file \"" + std::string(path) + "\" couldn't be opened.");
        info[kFilePathErrorKey] = Value(std::string(path));
        return Error(kCocoaErrorDomain, kFileNoSuchFileError, std::move(info));
    }
    return std::move(*data);
}

}  // namespace

Result<std::shared_ptr<Object>> KeyedUnarchiver::unarchiveObjectWithFile(std::string_view path) {
    auto data = readArchiveFile(path);
    if (!data) return data.error();
    return unarchiveObjectWithData(*data);
}

Result<Value> KeyedUnarchiver::unarchiveValueWithFile(std::string_view path) {
    auto data = readArchiveFile(path);
    if (!data) return data.error();
    return unarchiveValueWithData(*data);
}

bool KeyedUnarchiver::containsValueForKey(std::string_view key) const { return state_->field(key) != nullptr; }

Value KeyedUnarchiver::decodeObject(std::string_view key) { return state_->decodeValue(*this, state_->field(key)); }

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
    const Value value = decodeObject(key);
    if (auto a = value.array()) return *a;
    return std::nullopt;
}

std::optional<Value::Dictionary> KeyedUnarchiver::decodeDictionary(std::string_view key) {
    const Value value = decodeObject(key);
    if (auto d = value.dictionary()) return *d;
    return std::nullopt;
}

bool KeyedUnarchiver::decodeBool(std::string_view key) const { return decodeDouble(key) != 0; }

std::int64_t KeyedUnarchiver::decodeInteger(std::string_view key) const {
    plist_t node = state_->field(key);
    if (plist_get_node_type(node) == PLIST_UINT) {
        std::uint64_t u = 0;
        plist_get_uint_val(node, &u);
        return static_cast<std::int64_t>(u);
    }
    return clampedInteger(decodeDouble(key));
}

double KeyedUnarchiver::decodeDouble(std::string_view key) const {
    plist_t node = state_->field(key);
    switch (node ? plist_get_node_type(node) : PLIST_NONE) {
        case PLIST_BOOLEAN: {
            std::uint8_t b = 0;
            plist_get_bool_val(node, &b);
            return b ? 1 : 0;
        }
        case PLIST_UINT: {
            std::uint64_t u = 0;
            plist_get_uint_val(node, &u);
            return static_cast<double>(static_cast<std::int64_t>(u));
        }
        case PLIST_REAL: {
            double d = 0;
            plist_get_real_val(node, &d);
            return d;
        }
        default: return 0;
    }
}

}  // namespace ns
