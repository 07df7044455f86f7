#include "platform/foundation/JSONSerialization.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <limits>

#include <simdjson.h>

#include "platform/foundation/StringUtilities.h"

namespace ns {
namespace {

Error readError(std::string detail) {
    Value::Dictionary info;
    info[kLocalizedDescriptionKey] = Value("The data couldn't be read because it isn't in the correct format.");
    info["NSDebugDescription"] = Value(std::move(detail));
    return Error(kCocoaErrorDomain, kJSONReadCorruptError, std::move(info));
}

Error writeError(std::string detail) {
    Value::Dictionary info;
    info[kLocalizedDescriptionKey] = Value("The data couldn't be written because it isn't in the correct format.");
    info["NSDebugDescription"] = Value(std::move(detail));
    return Error(kCocoaErrorDomain, kJSONWriteInvalidError, std::move(info));
}

bool fitsSixtyFourBits(std::string_view literal) {
    const char* end = literal.data() + literal.size();
    if (literal.starts_with('-')) {
        std::int64_t value = 0;
        return std::from_chars(literal.data(), end, value).ec != std::errc::result_out_of_range;
    }
    std::uint64_t value = 0;
    return std::from_chars(literal.data(), end, value).ec != std::errc::result_out_of_range;
}

// Integer literals beyond 64 bits are read as reals: the parser refuses them as integers, so each
// such literal outside strings gets a ".0".
std::string widenHugeIntegers(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 16);
    bool inString = false;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (inString) {
            out += c;
            if (c == '\\' && i + 1 < text.size()) out += text[++i];
            else if (c == '"') inString = false;
            ++i;
            continue;
        }
        if (c == '"') {
            inString = true;
            out += c;
            ++i;
            continue;
        }
        if (c == '-' || (c >= '0' && c <= '9')) {
            std::size_t end = i;
            bool integral = true;
            while (end < text.size()) {
                const char d = text[end];
                if (d == '.' || d == 'e' || d == 'E' || d == '+') integral = false;
                else if (!(d == '-' || (d >= '0' && d <= '9'))) break;
                ++end;
            }
            const std::string_view literal = text.substr(i, end - i);
            out.append(literal);
            if (integral && !fitsSixtyFourBits(literal)) out += ".0";
            i = end;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

Value valueOf(simdjson::dom::element element) {
    using simdjson::dom::element_type;
    switch (element.type()) {
        case element_type::ARRAY: {
            Value::Array array;
            const simdjson::dom::array children = element.get_array().value_unsafe();
            for (simdjson::dom::element child : children) array.push_back(valueOf(child));
            return Value(std::move(array));
        }
        case element_type::OBJECT: {
            Value::Dictionary dictionary;
            const simdjson::dom::object fields = element.get_object().value_unsafe();
            for (auto field : fields) {
                dictionary.insert_or_assign(std::string(field.key), valueOf(field.value));
            }
            return Value(std::move(dictionary));
        }
        case element_type::INT64: return Value(static_cast<long long>(element.get_int64().value_unsafe()));
        case element_type::UINT64: return Value(static_cast<double>(element.get_uint64().value_unsafe()));
        case element_type::DOUBLE: return Value(element.get_double().value_unsafe());
        case element_type::STRING: return Value(std::string(element.get_string().value_unsafe()));
        case element_type::BOOL: return Value(element.get_bool().value_unsafe());
        case element_type::NULL_VALUE: return Value();
    }
    return Value();
}

simdjson::error_code parse(simdjson::dom::parser& parser, std::string_view text, simdjson::dom::element& root) {
    const simdjson::padded_string padded(text);
    return parser.parse(padded).get(root);
}

bool isValid(const Value& value, std::size_t depth) {
    if (depth > JSONSerialization::kMaximumDepth) return false;
    switch (value.type()) {
        case Value::Type::Null:
        case Value::Type::Bool:
        case Value::Type::Integer: return true;
        case Value::Type::Real: return std::isfinite(*value.doubleValue());
        case Value::Type::String: return isValidUTF8(*value.string());
        case Value::Type::Array:
            for (const Value& item : *value.array()) {
                if (!isValid(item, depth + 1)) return false;
            }
            return true;
        case Value::Type::Dictionary:
            for (const auto& [key, item] : *value.dictionary()) {
                if (!isValidUTF8(key) || !isValid(item, depth + 1)) return false;
            }
            return true;
        default: return false;
    }
}

void writeString(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
                    out += escape;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

void write(std::string& out, const Value& value, bool pretty, int indent) {
    auto newline = [&](int level) {
        if (!pretty) return;
        out += '\n';
        out.append(static_cast<std::size_t>(level) * 2, ' ');
    };
    switch (value.type()) {
        case Value::Type::Null: out += "null"; break;
        case Value::Type::Bool: out += *value.boolValue() ? "true" : "false"; break;
        case Value::Type::Integer: out += std::to_string(*value.integerValue()); break;
        case Value::Type::Real: {
            char buffer[32];
            const auto result = std::to_chars(buffer, buffer + sizeof buffer, *value.doubleValue());
            out.append(buffer, result.ptr);
            break;
        }
        case Value::Type::String: writeString(out, *value.string()); break;
        case Value::Type::Array: {
            const auto& array = *value.array();
            out += '[';
            for (std::size_t i = 0; i < array.size(); ++i) {
                if (i) out += ',';
                newline(indent + 1);
                write(out, array[i], pretty, indent + 1);
            }
            if (!array.empty()) newline(indent);
            out += ']';
            break;
        }
        case Value::Type::Dictionary: {
            const auto& dictionary = *value.dictionary();
            out += '{';
            bool first = true;
            for (const auto& [key, item] : dictionary) {
                if (!first) out += ',';
                first = false;
                newline(indent + 1);
                writeString(out, key);
                out += pretty ? " : " : ":";
                write(out, item, pretty, indent + 1);
            }
            if (!dictionary.empty()) newline(indent);
            out += '}';
            break;
        }
        default: break;  // refused by isValid before writing
    }
}

}  // namespace

Result<Value> JSONSerialization::JSONObjectWithData(const Data& data, ReadingOptions options) {
    return JSONObjectWithData(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), options);
}

Result<Value> JSONSerialization::JSONObjectWithData(std::string_view text, ReadingOptions options) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    // Making a parser costs more than parsing a feed of a few kilobytes, so each thread keeps one
    // for documents up to a size; larger ones get a parser of their own that goes with them.
    constexpr std::size_t kReusedParserCapacity = 1 << 20;
    thread_local simdjson::dom::parser reusedParser;
    simdjson::dom::parser ownParser;
    simdjson::dom::element root;
    auto parseText = [&](std::string_view input) {
        const std::size_t needed = std::max<std::size_t>(input.size(), 64);
        simdjson::dom::parser& parser = needed <= kReusedParserCapacity ? reusedParser : ownParser;
        if (parser.capacity() < needed || parser.max_depth() != kMaximumDepth) {
            const std::size_t capacity = &parser == &reusedParser ? kReusedParserCapacity : needed;
            if (parser.allocate(capacity, kMaximumDepth) != simdjson::SUCCESS) return simdjson::MEMALLOC;
        }
        return parse(parser, input, root);
    };
    simdjson::error_code error = parseText(text);
    // Text that is not UTF-8 is read with U+FFFD for each bad sequence, rather than losing the
    // whole answer for one bad byte.
    std::string repaired;
    if (error == simdjson::UTF8_ERROR) {
        repaired = replacingInvalidUTF8(text);
        text = repaired;
        error = parseText(text);
    }
    std::string widened;
    if (error == simdjson::NUMBER_ERROR) {
        widened = widenHugeIntegers(text);
        error = parseText(widened);
    }
    if (error == simdjson::MEMALLOC) return readError("The text is too large.");
    if (error != simdjson::SUCCESS) return readError(simdjson::error_message(error));
    const auto type = root.type();
    if (!options.fragmentsAllowed && type != simdjson::dom::element_type::ARRAY &&
        type != simdjson::dom::element_type::OBJECT) {
        return readError("The top-level value is neither an array nor an object.");
    }
    return valueOf(root);
}

bool JSONSerialization::isValidJSONObject(const Value& value, bool fragmentsAllowed) {
    if (!fragmentsAllowed && !value.isArray() && !value.isDictionary()) return false;
    return isValid(value, 0);
}

Result<std::string> JSONSerialization::stringWithJSONObject(const Value& value, WritingOptions options) {
    if (!isValidJSONObject(value, options.fragmentsAllowed)) {
        return writeError("The value holds something JSON cannot represent.");
    }
    std::string out;
    write(out, value, options.prettyPrinted, 0);
    return out;
}

Result<Data> JSONSerialization::dataWithJSONObject(const Value& value, WritingOptions options) {
    auto text = stringWithJSONObject(value, options);
    if (!text) return text.error();
    return Data(text->begin(), text->end());
}

}  // namespace ns
