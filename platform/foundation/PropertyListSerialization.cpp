#include "platform/foundation/PropertyListSerialization.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <openssl/evp.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <vector>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyListInternal.h"

namespace ns {
namespace plist_internal {

std::optional<Data> writeBinary(plist_t node) {
    char* bytes = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(node, &bytes, &length);
    if (!bytes) return std::nullopt;
    Data data(reinterpret_cast<std::uint8_t*>(bytes), reinterpret_cast<std::uint8_t*>(bytes) + length);
    std::free(bytes);
    return data;
}

bool isValidUTF8(std::string_view text, bool forXML) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (c == 0) return false;
            if (forXML && c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
            ++i;
            continue;
        }
        std::size_t length = 0;
        std::uint32_t code = 0;
        if ((c & 0xE0) == 0xC0) { length = 2; code = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { length = 3; code = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { length = 4; code = c & 0x07; }
        else return false;
        if (i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            code = (code << 6) | (cc & 0x3F);
        }
        static constexpr std::uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kMinimum[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        if (forXML && (code == 0xFFFE || code == 0xFFFF)) return false;
        i += length;
    }
    return true;
}

plist_t newDate(double seconds) {
    if (!std::isfinite(seconds)) return nullptr;
    double whole = std::trunc(seconds);
    double micro = std::round((seconds - whole) * 1e6);
    if (std::fabs(micro) >= 1e6) {
        whole += micro > 0 ? 1 : -1;
        micro = 0;
    }
    static_assert(PropertyListSerialization::kLatestDate == INT32_MAX);
    if (whole < INT32_MIN || whole > INT32_MAX) return nullptr;
    // libplist stores sec + usec / 1e6; both carry the sign so negative fractions stay exact.
    return plist_new_date(static_cast<std::int32_t>(whole), static_cast<std::int32_t>(micro));
}

}  // namespace plist_internal

namespace {

using plist_internal::kMaxDepth;
using plist_internal::NodePtr;
using plist_internal::isValidUTF8;

Error corrupt(std::string detail) {
    return Error::withDescription(kCocoaErrorDomain, kPropertyListReadCorruptError,
                                  "The data couldn't be read because it isn't in the correct format. (" +
                                      std::move(detail) + ")");
}

Error invalidForWriting(std::string detail) {
    return Error::withDescription(kCocoaErrorDomain, kPropertyListWriteInvalidError,
                                  "The property list is invalid for the format. (" + std::move(detail) + ")");
}

// ---- XML list to value (libxml2)

std::once_flag gXMLInit;

bool isBlank(std::string_view text) {
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
    }
    return true;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.substr(0, 1))) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.substr(text.size() - 1))) text.remove_suffix(1);
    return text;
}

bool named(const xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// The text of an element that may hold only text; nil when it holds an element.
std::optional<std::string> textOf(const xmlNode* element) {
    std::string text;
    for (const xmlNode* child = element->children; child; child = child->next) {
        switch (child->type) {
            case XML_TEXT_NODE:
            case XML_CDATA_SECTION_NODE:
                if (child->content) text += reinterpret_cast<const char*>(child->content);
                break;
            case XML_COMMENT_NODE:
            case XML_PI_NODE: break;
            default: return std::nullopt;
        }
    }
    return text;
}

// The element children, or nil when non-blank text sits between them.
std::optional<std::vector<const xmlNode*>> elementChildren(const xmlNode* element) {
    std::vector<const xmlNode*> elements;
    for (const xmlNode* child = element->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE) {
            elements.push_back(child);
        } else if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
            if (child->content && !isBlank(reinterpret_cast<const char*>(child->content))) return std::nullopt;
        } else if (child->type != XML_COMMENT_NODE && child->type != XML_PI_NODE) {
            return std::nullopt;
        }
    }
    return elements;
}

std::optional<int> digits(std::string_view text, std::size_t at, std::size_t count) {
    if (at + count > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// "YYYY-MM-DDTHH:MM:SSZ", with an optional fraction of a second (dropped, as XML lists keep seconds).
std::optional<double> parseDate(std::string_view text) {
    text = trimmed(text);
    const auto year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
    const auto hour = digits(text, 11, 2), minute = digits(text, 14, 2), second = digits(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
    if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':') return std::nullopt;
    std::size_t end = 19;
    if (end < text.size() && text[end] == '.') {
        ++end;
        const std::size_t first = end;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
        if (end == first) return std::nullopt;
    }
    if (end + 1 != text.size() || text[end] != 'Z') return std::nullopt;
    static constexpr int kDaysInMonth[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (*month < 1 || *month > 12 || *day < 1 || *day > kDaysInMonth[*month - 1]) return std::nullopt;
    const bool leap = (*year % 4 == 0 && *year % 100 != 0) || *year % 400 == 0;
    if (*month == 2 && *day == 29 && !leap) return std::nullopt;
    if (*hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
    const std::int64_t days = daysFromCivil(*year, static_cast<unsigned>(*month), static_cast<unsigned>(*day));
    const double unixSeconds = static_cast<double>(days * 86400 + *hour * 3600 + *minute * 60 + *second);
    return unixSeconds - Date::kTimeIntervalSince1970;
}

std::optional<Value> parseInteger(std::string_view text) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc() && end == text.data() + text.size()) return Value(static_cast<long long>(value));
    // Property lists may hold unsigned 64-bit integers; above the signed range they read as reals.
    std::uint64_t unsignedValue = 0;
    auto [uend, uerror] = std::from_chars(text.data(), text.data() + text.size(), unsignedValue);
    if (uerror == std::errc() && uend == text.data() + text.size()) return Value(static_cast<double>(unsignedValue));
    return std::nullopt;
}

std::optional<double> parseReal(std::string_view text) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<Data> parseBase64(std::string_view text) {
    std::string compact;
    compact.reserve(text.size());
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') compact.push_back(c);
    }
    if (compact.size() % 4 != 0) return std::nullopt;
    if (compact.empty()) return Data{};
    Data data(compact.size() / 4 * 3);
    const int length = EVP_DecodeBlock(data.data(), reinterpret_cast<const unsigned char*>(compact.data()),
                                       static_cast<int>(compact.size()));
    if (length < 0) return std::nullopt;
    // EVP_DecodeBlock counts the padding as zero bytes.
    std::size_t padding = 0;
    if (compact.back() == '=') ++padding;
    if (compact[compact.size() - 2] == '=') ++padding;
    data.resize(static_cast<std::size_t>(length) - padding);
    return data;
}

Result<Value> valueFromElement(const xmlNode* element, int depth) {
    if (depth > kMaxDepth) return corrupt("nested too deeply");
    const std::string name = reinterpret_cast<const char*>(element->name);
    if (name == "dict") {
        auto children = elementChildren(element);
        if (!children || children->size() % 2 != 0) return corrupt("malformed dict");
        Value::Dictionary dictionary;
        for (std::size_t i = 0; i < children->size(); i += 2) {
            const xmlNode* key = (*children)[i];
            if (!named(key, "key")) return corrupt("dict entry without key");
            auto keyText = textOf(key);
            if (!keyText) return corrupt("malformed key");
            auto value = valueFromElement((*children)[i + 1], depth + 1);
            if (!value) return value;
            dictionary.insert_or_assign(std::move(*keyText), std::move(value).value());
        }
        return Value(std::move(dictionary));
    }
    if (name == "array") {
        auto children = elementChildren(element);
        if (!children) return corrupt("malformed array");
        Value::Array array;
        array.reserve(children->size());
        for (const xmlNode* child : *children) {
            auto value = valueFromElement(child, depth + 1);
            if (!value) return value;
            array.push_back(std::move(value).value());
        }
        return Value(std::move(array));
    }
    if (name == "true" || name == "false") {
        auto children = elementChildren(element);
        if (!children || !children->empty()) return corrupt("malformed " + name);
        return Value(name == "true");
    }
    auto text = textOf(element);
    if (!text) return corrupt("malformed " + name);
    if (name == "string") return Value(std::move(*text));
    if (name == "integer") {
        if (auto value = parseInteger(*text)) return *value;
        return corrupt("malformed integer");
    }
    if (name == "real") {
        if (auto value = parseReal(*text)) return Value(*value);
        return corrupt("malformed real");
    }
    if (name == "date") {
        if (auto seconds = parseDate(*text)) return Value(Date(*seconds));
        return corrupt("malformed date");
    }
    if (name == "data") {
        if (auto data = parseBase64(*text)) return Value(std::move(*data));
        return corrupt("malformed data");
    }
    return corrupt("unknown element " + name);
}

struct DocumentDeleter {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};

Result<Value> readXML(const Data& data) {
    if (data.size() > static_cast<std::size_t>(INT_MAX)) return corrupt("too large");
    std::call_once(gXMLInit, [] { xmlInitParser(); });
    std::unique_ptr<xmlDoc, DocumentDeleter> document(
        xmlReadMemory(reinterpret_cast<const char*>(data.data()), static_cast<int>(data.size()), nullptr, nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!document) return corrupt("not a property list");
    const xmlNode* root = xmlDocGetRootElement(document.get());
    if (!root) return corrupt("not a property list");
    if (!named(root, "plist")) return valueFromElement(root, 1);
    auto children = elementChildren(root);
    if (!children || children->size() != 1) return corrupt("plist must hold one value");
    return valueFromElement(children->front(), 1);
}

// ---- value to libplist nodes

Result<NodePtr> nodeFromValue(const Value& value, bool forXML, int depth) {
    if (depth > kMaxDepth) return invalidForWriting("nested too deeply");
    switch (value.type()) {
        case Value::Type::Null: return invalidForWriting("null value");
        case Value::Type::Object: return invalidForWriting("object value");
        case Value::Type::Bool: return NodePtr(plist_new_bool(*value.boolValue() ? 1 : 0));
        case Value::Type::Integer:
            return NodePtr(plist_new_uint(static_cast<std::uint64_t>(*value.integerValue())));
        case Value::Type::Real: return NodePtr(plist_new_real(*value.doubleValue()));
        case Value::Type::String:
            if (!isValidUTF8(*value.string(), forXML)) return invalidForWriting("string not representable");
            return NodePtr(plist_new_string(value.string()->c_str()));
        case Value::Type::Data: {
            const Data& data = *value.data();
            return NodePtr(plist_new_data(reinterpret_cast<const char*>(data.data()), data.size()));
        }
        case Value::Type::Date: {
            plist_t node = plist_internal::newDate(value.date()->timeIntervalSinceReferenceDate());
            if (!node) return invalidForWriting("date out of range");
            return NodePtr(node);
        }
        case Value::Type::Array: {
            NodePtr array(plist_new_array());
            for (const Value& item : *value.array()) {
                auto node = nodeFromValue(item, forXML, depth + 1);
                if (!node) return node;
                plist_array_append_item(array.get(), node->release());
            }
            return array;
        }
        case Value::Type::Dictionary: {
            NodePtr dictionary(plist_new_dict());
            for (const auto& [key, item] : *value.dictionary()) {
                if (!isValidUTF8(key, forXML)) return invalidForWriting("key not representable");
                auto node = nodeFromValue(item, forXML, depth + 1);
                if (!node) return node;
                plist_dict_set_item(dictionary.get(), key.c_str(), node->release());
            }
            return dictionary;
        }
    }
    return invalidForWriting("unknown value");
}

}  // namespace

Result<Value> PropertyListSerialization::propertyListWithData(const Data& data, PropertyListFormat* format) {
    if (data.empty()) return corrupt("no data");
    if (plist_internal::isBinary(data)) {
        auto value = plist_internal::readBinary(data);
        if (value && format) *format = PropertyListFormat::Binary;
        return value;
    }
    auto value = readXML(data);
    if (value && format) *format = PropertyListFormat::XML;
    return value;
}

namespace {

Result<Value> propertyListOfFile(std::string_view path, std::optional<std::uint64_t> maximumLength, PropertyListFormat* format) {
    auto data = contentsOfFileToDecode(path, maximumLength);
    if (!data) return data.error();
    return PropertyListSerialization::propertyListWithData(*data, format);
}

}  // namespace

Result<Value> PropertyListSerialization::propertyListWithContentsOfFile(std::string_view path,
                                                                       PropertyListFormat* format) {
    return propertyListOfFile(path, std::nullopt, format);
}

Result<Value> PropertyListSerialization::propertyListWithContentsOfFile(std::string_view path, std::uint64_t maximumLength,
                                                                       PropertyListFormat* format) {
    return propertyListOfFile(path, maximumLength, format);
}

Result<Data> PropertyListSerialization::dataWithPropertyList(const Value& plist, PropertyListFormat format) {
    auto node = nodeFromValue(plist, format == PropertyListFormat::XML, 1);
    if (!node) return node.error();
    if (format == PropertyListFormat::Binary) {
        auto data = plist_internal::writeBinary(node->get());
        if (!data) return invalidForWriting("libplist wrote nothing");
        return std::move(*data);
    }
    char* xml = nullptr;
    std::uint32_t length = 0;
    plist_to_xml(node->get(), &xml, &length);
    if (!xml) return invalidForWriting("libplist wrote nothing");
    Data data(reinterpret_cast<std::uint8_t*>(xml), reinterpret_cast<std::uint8_t*>(xml) + length);
    std::free(xml);
    return data;
}

bool PropertyListSerialization::propertyListIsValid(const Value& plist) {
    return nodeFromValue(plist, false, 1).ok();
}

}  // namespace ns
