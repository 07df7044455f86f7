#include "platform/foundation/JSONDocument.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

#include <simdjson.h>

#include "platform/foundation/StringUtilities.h"

namespace ns {

struct JSONElementAccess {
    static_assert(sizeof(simdjson::dom::element) <= sizeof(JSONElement::element_) &&
                      alignof(simdjson::dom::element) <= alignof(JSONElement) &&
                      std::is_trivially_copyable_v<simdjson::dom::element>,
                  "JSONElement keeps a simdjson::dom::element in its bytes");

    static simdjson::dom::element get(const JSONElement& element) {
        simdjson::dom::element out;
        std::memcpy(static_cast<void*>(&out), element.element_, sizeof out);
        return out;
    }
    static JSONElement make(simdjson::dom::element element) {
        static_assert(sizeof element == 2 * sizeof(std::uint64_t));
        // Word by word: the element was just made from two words, and reading them back as one
        // 16-byte block stalls on every member of every object read.
        JSONElement out;
        const auto* bytes = reinterpret_cast<const unsigned char*>(&element);
        std::uint64_t words[2];
        std::memcpy(&words[0], bytes, sizeof words[0]);
        std::memcpy(&words[1], bytes + sizeof words[0], sizeof words[1]);
        std::memcpy(out.element_, &words[0], sizeof words[0]);
        std::memcpy(out.element_ + sizeof words[0], &words[1], sizeof words[1]);
        out.present_ = true;
        return out;
    }
};

struct JSONDocument::Parser {
    simdjson::dom::parser parser;
    bool leased = false;
};

namespace {

using Access = JSONElementAccess;

Error readError(std::string detail) {
    Value::Dictionary info;
    info[kLocalizedDescriptionKey] = Value("The data couldn't be read because it isn't in the correct format.");
    info["NSDebugDescription"] = Value(std::move(detail));
    return Error(kCocoaErrorDomain, kJSONReadCorruptError, std::move(info));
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

// Whether two keys are equal, compared in place a word at a time: keys are short, and a library
// call per member costs more than the comparison. A key of 4 to 16 bytes is its first and last
// words, which may overlap.
inline bool sameKey(std::string_view a, std::string_view b) {
    const std::size_t size = a.size();
    if (size != b.size()) return false;
    const auto word = [](const char* at, auto zero) {
        decltype(zero) value;
        std::memcpy(&value, at, sizeof value);
        return value;
    };
    if (size >= 8 && size <= 16) {
        return word(a.data(), std::uint64_t()) == word(b.data(), std::uint64_t()) &&
               word(a.data() + size - 8, std::uint64_t()) == word(b.data() + size - 8, std::uint64_t());
    }
    if (size >= 4 && size < 8) {
        return word(a.data(), std::uint32_t()) == word(b.data(), std::uint32_t()) &&
               word(a.data() + size - 4, std::uint32_t()) == word(b.data() + size - 4, std::uint32_t());
    }
    return a == b;
}

// A number or null as an ns::Value (containers and strings are read by their own accessors).
Value scalarOf(simdjson::dom::element element) {
    using simdjson::dom::element_type;
    switch (element.type()) {
        case element_type::INT64: return Value(static_cast<long long>(element.get_int64().value_unsafe()));
        case element_type::UINT64: return Value(static_cast<double>(element.get_uint64().value_unsafe()));
        case element_type::DOUBLE: return Value(element.get_double().value_unsafe());
        case element_type::BOOL: return Value(element.get_bool().value_unsafe());
        default: return Value();
    }
}

}  // namespace

// --- Elements -----------------------------------------------------------------------------------

Value::Type JSONElement::type() const {
    if (!present_) return Value::Type::Null;
    using simdjson::dom::element_type;
    switch (Access::get(*this).type()) {
        case element_type::ARRAY: return Value::Type::Array;
        case element_type::OBJECT: return Value::Type::Dictionary;
        case element_type::INT64: return Value::Type::Integer;
        case element_type::UINT64:
        case element_type::DOUBLE: return Value::Type::Real;
        case element_type::STRING: return Value::Type::String;
        case element_type::BOOL: return Value::Type::Bool;
        case element_type::NULL_VALUE: return Value::Type::Null;
    }
    return Value::Type::Null;
}

bool JSONElement::isNumber() const {
    const Value::Type kind = type();
    return kind == Value::Type::Bool || kind == Value::Type::Integer || kind == Value::Type::Real;
}

std::optional<bool> JSONElement::boolValue() const {
    if (!present_) return std::nullopt;
    return scalarOf(Access::get(*this)).boolValue();
}

std::optional<std::int64_t> JSONElement::integerValue() const {
    if (!present_) return std::nullopt;
    return scalarOf(Access::get(*this)).integerValue();
}

std::optional<double> JSONElement::doubleValue() const {
    if (!present_) return std::nullopt;
    return scalarOf(Access::get(*this)).doubleValue();
}

std::optional<std::string_view> JSONElement::string() const {
    if (!present_) return std::nullopt;
    std::string_view text;
    if (Access::get(*this).get_string().get(text) != simdjson::SUCCESS) return std::nullopt;
    return text;
}

JSONElement JSONElement::operator[](std::string_view key) const {
    if (!present_) return {};
    simdjson::dom::object object;
    if (Access::get(*this).get_object().get(object) != simdjson::SUCCESS) return {};
    JSONElement found;
    for (const auto field : object) {
        if (sameKey(field.key, key)) found = Access::make(field.value);
    }
    return found;
}

void JSONElement::valuesForKeys(const std::string_view* keys, JSONElement* values, std::size_t count) const {
    std::fill(values, values + count, JSONElement());
    if (!present_) return;
    simdjson::dom::object object;
    if (Access::get(*this).get_object().get(object) != simdjson::SUCCESS) return;
    // Feeds write an object's members in a steady order, and decoders ask for them in that order:
    // the key after the one found last is tried first.
    std::size_t next = 0;
    for (const auto field : object) {
        const std::string_view key = field.key;
        if (next < count && sameKey(key, keys[next])) {
            values[next++] = Access::make(field.value);
            continue;
        }
        for (std::size_t i = 0; i < count; ++i) {
            if (sameKey(key, keys[i])) {
                values[i] = Access::make(field.value);
                next = i + 1;
                break;
            }
        }
    }
}

std::vector<JSONElement> JSONElement::elements() const {
    std::vector<JSONElement> elements;
    if (!present_) return elements;
    simdjson::dom::array array;
    if (Access::get(*this).get_array().get(array) != simdjson::SUCCESS) return elements;
    elements.reserve(array.size());
    for (const simdjson::dom::element child : array) elements.push_back(Access::make(child));
    return elements;
}

std::vector<JSONElement::Member> JSONElement::members() const {
    std::vector<Member> members;
    if (!present_) return members;
    simdjson::dom::object object;
    if (Access::get(*this).get_object().get(object) != simdjson::SUCCESS) return members;
    for (const auto field : object) members.push_back({field.key, Access::make(field.value)});
    // Stable, so that among repeated keys the last one stays last: it is the one kept.
    std::stable_sort(members.begin(), members.end(), [](const Member& a, const Member& b) { return a.key < b.key; });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (i + 1 < members.size() && members[i + 1].key == members[i].key) continue;
        members[kept++] = members[i];
    }
    members.resize(kept);
    return members;
}

std::size_t JSONElement::count() const {
    switch (type()) {
        case Value::Type::Array: {
            simdjson::dom::array array;
            return Access::get(*this).get_array().get(array) == simdjson::SUCCESS ? array.size() : 0;
        }
        case Value::Type::Dictionary: return members().size();
        default: return 0;
    }
}

Value JSONElement::value() const {
    switch (type()) {
        case Value::Type::Array: {
            Value::Array array;
            for (const JSONElement& child : elements()) array.push_back(child.value());
            return Value(std::move(array));
        }
        case Value::Type::Dictionary: {
            Value::Dictionary dictionary;
            simdjson::dom::object object = Access::get(*this).get_object().value_unsafe();
            for (const auto field : object) {
                dictionary.insert_or_assign(std::string(field.key), Access::make(field.value).value());
            }
            return Value(std::move(dictionary));
        }
        case Value::Type::String: return Value(std::string(*string()));
        default: return present_ ? scalarOf(Access::get(*this)) : Value();
    }
}

bool JSONElement::isSameElement(const JSONElement& other) const {
    return present_ == other.present_ && std::memcmp(element_, other.element_, sizeof element_) == 0;
}

// --- Documents ----------------------------------------------------------------------------------

Result<JSONDocument> JSONDocument::read(const Data& data, JSONReadingOptions options) {
    return read(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), options);
}

Result<JSONDocument> JSONDocument::read(std::string_view text, JSONReadingOptions options) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    // Making a parser costs more than parsing a feed of a few kilobytes, so each thread keeps one
    // for documents up to a size; larger ones, and a document read while another of the thread
    // still holds that parser, get a parser of their own that goes with them.
    constexpr std::size_t kReusedParserCapacity = 1 << 20;
    thread_local Parser reused;
    JSONDocument document;
    simdjson::dom::element root;
    auto parseText = [&](std::string_view input) {
        document.release();
        const std::size_t needed = std::max<std::size_t>(input.size(), 64);
        Parser* parser = nullptr;
        if (needed <= kReusedParserCapacity && !reused.leased) {
            reused.leased = true;
            document.leased_ = parser = &reused;
        } else {
            document.own_ = std::make_unique<Parser>();
            parser = document.own_.get();
        }
        if (parser->parser.capacity() < needed || parser->parser.max_depth() != kMaximumDepth) {
            const std::size_t capacity = parser == &reused ? kReusedParserCapacity : needed;
            if (parser->parser.allocate(capacity, kMaximumDepth) != simdjson::SUCCESS) return simdjson::MEMALLOC;
        }
        // The parser copies the text into its own padded buffer, kept for the next text (an empty
        // view may have no address, which the copy must not be given).
        return parser->parser.parse(input.empty() ? "" : input.data(), input.size()).get(root);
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
    if (error == simdjson::NUMBER_ERROR) {
        const std::string widened = widenHugeIntegers(text);
        error = parseText(widened);
    }
    if (error == simdjson::MEMALLOC) return readError("The text is too large.");
    if (error != simdjson::SUCCESS) return readError(simdjson::error_message(error));
    const auto type = root.type();
    if (!options.fragmentsAllowed && type != simdjson::dom::element_type::ARRAY &&
        type != simdjson::dom::element_type::OBJECT) {
        return readError("The top-level value is neither an array nor an object.");
    }
    document.root_ = Access::make(root);
    return document;
}

JSONDocument::JSONDocument(JSONDocument&& other) noexcept
    : leased_(std::exchange(other.leased_, nullptr)), own_(std::move(other.own_)), root_(other.root_) {
    other.root_ = {};
}

JSONDocument& JSONDocument::operator=(JSONDocument&& other) noexcept {
    if (this != &other) {
        release();
        leased_ = std::exchange(other.leased_, nullptr);
        own_ = std::move(other.own_);
        root_ = std::exchange(other.root_, {});
    }
    return *this;
}

JSONDocument::~JSONDocument() { release(); }

void JSONDocument::release() {
    if (leased_) leased_->leased = false;
    leased_ = nullptr;
    own_.reset();
    root_ = {};
}

}  // namespace ns
