/*
 * Writes ns::Value trees as JSON text, and reads text by handing it to ns::JSONDocument and taking
 * the value of its root. Writing takes two passes over the same tree: isValid refuses what JSON
 * has no form for, then write appends to one string with no way to report a failure. The order
 * matters, since write relies on the first pass for finite numbers, valid UTF-8 and bounded
 * nesting. A refused value gives an error before any text is produced.
 */
#include "platform/foundation/JSONSerialization.h"

#include <charconv>
#include <cstdio>
#include <cmath>

#include "platform/foundation/StringUtilities.h"

namespace ns {
namespace {

Error writeError(std::string detail) {
    Value::Dictionary info;
    info[kLocalizedDescriptionKey] = Value("The data couldn't be written because it isn't in the correct format.");
    info["NSDebugDescription"] = Value(std::move(detail));
    return Error(kCocoaErrorDomain, kJSONWriteInvalidError, std::move(info));
}

// The root is at depth 0 and each step into a container adds one, so a scalar inside two arrays is
// checked at depth 2. This limit also bounds the recursion of write, which has no depth test of
// its own.
bool isValid(const Value& value, std::size_t depth) {
    if (depth > JSONSerialization::kMaximumDepth) return false;
    switch (value.type()) {
        case Value::Type::Null:
        case Value::Type::Bool:
        case Value::Type::Integer: return true;
        // NaN and the infinities have no JSON form; to_chars would spell them as words.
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

// Expects valid UTF-8: bytes from 0x80 up are copied as they are.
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
            // Gives the shortest digits that read back to the same double, whatever the locale; 24
            // characters at most, so the buffer suffices. A real 2.0 comes out as 2, which reads
            // back as an integer.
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
            // An empty array stays [] even when pretty, with no line break inside.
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
    auto document = JSONDocument::read(text, options);
    if (!document) return document.error();
    // The tree is built while the document is alive, because its elements are views into it.
    return document->root().value();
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
