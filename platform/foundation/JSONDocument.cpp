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

struct JSONDocument::Parser {
    simdjson::dom::parser parser;
    // Where the document last parsed lies, for its elements.
    JSONElement::Tape tape;
    bool leased = false;
};

static_assert(JSONDocument::kReadingPadding >= simdjson::SIMDJSON_PADDING);

namespace {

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

// A number or null at a word of the tape as an ns::Value (containers and strings are read by
// their own accessors).
Value scalarAt(const std::uint64_t* word) {
    switch (static_cast<char>(*word >> 56)) {
        case 'l': {
            std::int64_t value;
            std::memcpy(&value, word + 1, sizeof value);
            return Value(static_cast<long long>(value));
        }
        case 'u': {
            std::uint64_t value;
            std::memcpy(&value, word + 1, sizeof value);
            return Value(static_cast<double>(value));
        }
        case 'd': {
            double value;
            std::memcpy(&value, word + 1, sizeof value);
            return Value(value);
        }
        case 't': return Value(true);
        case 'f': return Value(false);
        default: return Value();
    }
}

}  // namespace

// --- Elements -----------------------------------------------------------------------------------

bool JSONElement::isNumber() const {
    switch (kind()) {
        case kInteger:
        case kUnsigned:
        case kDouble:
        case kTrue:
        case kFalse: return true;
        default: return false;
    }
}

std::optional<bool> JSONElement::boolValue() const {
    if (!word_) return std::nullopt;
    return scalarAt(word_).boolValue();
}

std::optional<std::int64_t> JSONElement::integerValue() const {
    if (!word_) return std::nullopt;
    return scalarAt(word_).integerValue();
}

std::optional<double> JSONElement::doubleValue() const {
    if (!word_) return std::nullopt;
    return scalarAt(word_).doubleValue();
}

JSONElement JSONElement::operator[](std::string_view key) const {
    if (kind() != kObject) return {};
    JSONElement found;
    for (const std::uint64_t* member = word_ + 1; kindOf(*member) != kObjectEnd; member = after(member + 1)) {
        if (sameKey(stringAt(member, tape_), key)) found = JSONElement(member + 1, tape_);
    }
    return found;
}

void JSONElement::valuesForKeys(const std::string_view* keys, JSONElement* values, std::size_t count) const {
    std::array<const std::uint64_t*, 16> few;
    std::vector<const std::uint64_t*> many(count > few.size() ? count : 0);
    const std::uint64_t** words = count > few.size() ? many.data() : few.data();
    wordsForKeys(keys, words, count);
    for (std::size_t i = 0; i < count; ++i) values[i] = words[i] ? JSONElement(words[i], tape_) : JSONElement();
}

void JSONElement::wordsForKeys(const std::string_view* keys, const std::uint64_t** words, std::size_t count) const {
    std::fill(words, words + count, nullptr);
    if (kind() != kObject) return;
    // Feeds write an object's members in a steady order, and decoders ask for them in that order:
    // the key after the one found last is tried first.
    std::size_t next = 0;
    for (const std::uint64_t* member = word_ + 1; kindOf(*member) != kObjectEnd; member = after(member + 1)) {
        const std::string_view key = stringAt(member, tape_);
        if (next < count && sameKey(key, keys[next])) {
            words[next++] = member + 1;
            continue;
        }
        for (std::size_t i = 0; i < count; ++i) {
            if (sameKey(key, keys[i])) {
                words[i] = member + 1;
                next = i + 1;
                break;
            }
        }
    }
}

std::vector<JSONElement> JSONElement::elements() const {
    std::vector<JSONElement> elements;
    if (kind() != kArray) return elements;
    // The count kept in the opening word (saturated for very long arrays) sizes the list.
    elements.reserve(static_cast<std::size_t>((*word_ >> 32) & 0xFFFFFF));
    for (const std::uint64_t* child = word_ + 1; kindOf(*child) != kArrayEnd; child = after(child)) {
        elements.push_back(JSONElement(child, tape_));
    }
    return elements;
}

std::vector<JSONElement::Member> JSONElement::members() const {
    std::vector<Member> members;
    if (kind() != kObject) return members;
    // The count kept in the opening word (saturated for very large objects) sizes the list.
    members.reserve(static_cast<std::size_t>((*word_ >> 32) & 0xFFFFFF));
    for (const std::uint64_t* member = word_ + 1; kindOf(*member) != kObjectEnd; member = after(member + 1)) {
        members.push_back({stringAt(member, tape_), JSONElement(member + 1, tape_)});
    }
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
    switch (kind()) {
        case kArray: {
            std::size_t count = 0;
            for (const std::uint64_t* child = word_ + 1; kindOf(*child) != kArrayEnd; child = after(child)) ++count;
            return count;
        }
        case kObject: return members().size();
        default: return 0;
    }
}

Value JSONElement::value() const {
    switch (kind()) {
        case kArray: {
            Value::Array array;
            for (const JSONElement& child : elements()) array.push_back(child.value());
            return Value(std::move(array));
        }
        case kObject: {
            Value::Dictionary dictionary;
            for (const std::uint64_t* member = word_ + 1; kindOf(*member) != kObjectEnd; member = after(member + 1)) {
                dictionary.insert_or_assign(std::string(stringAt(member, tape_)), JSONElement(member + 1, tape_).value());
            }
            return Value(std::move(dictionary));
        }
        case kString: return Value(std::string(*string()));
        default: return word_ ? scalarAt(word_) : Value();
    }
}

// --- Documents ----------------------------------------------------------------------------------

Result<JSONDocument> JSONDocument::read(const Data& data, JSONReadingOptions options) {
    const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    return read(text, data.capacity() - data.size() >= kReadingPadding, options);
}

Result<JSONDocument> JSONDocument::read(std::string_view text, JSONReadingOptions options) {
    return read(text, false, options);
}

Data JSONDocument::readableCopy(const Data& data) {
    Data copy;
    copy.reserve(data.size() + kReadingPadding);
    copy.assign(data.begin(), data.end());
    return copy;
}

Result<JSONDocument> JSONDocument::read(std::string_view text, bool padded, JSONReadingOptions options) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    // Making a parser costs more than parsing a feed of a few kilobytes, so each thread keeps one
    // for documents up to a size; larger ones, and a document read while another of the thread
    // still holds that parser, get a parser of their own that goes with them.
    constexpr std::size_t kReusedParserCapacity = 1 << 20;
    thread_local Parser reused;
    JSONDocument document;
    Parser* parser = nullptr;
    auto parseText = [&](std::string_view input, bool inputPadded) {
        document.release();
        const std::size_t needed = std::max<std::size_t>(input.size(), 64);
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
        // Text without readable padding is copied into the parser's own padded buffer, kept for the
        // next text (an empty view may have no address, which the copy must not be given).
        simdjson::dom::element root;
        return parser->parser.parse(input.empty() ? "" : input.data(), input.size(), !inputPadded || input.empty())
            .get(root);
    };
    const auto hasPadding = [](const std::string& owned) { return owned.capacity() - owned.size() >= kReadingPadding; };
    simdjson::error_code error = parseText(text, padded);
    // Text that is not UTF-8 is read with U+FFFD for each bad sequence, rather than losing the
    // whole answer for one bad byte.
    std::string repaired;
    if (error == simdjson::UTF8_ERROR) {
        repaired = replacingInvalidUTF8(text);
        text = repaired;
        padded = hasPadding(repaired);
        error = parseText(text, padded);
    }
    if (error == simdjson::NUMBER_ERROR) {
        const std::string widened = widenHugeIntegers(text);
        error = parseText(widened, hasPadding(widened));
    }
    if (error == simdjson::MEMALLOC) return readError("The text is too large.");
    if (error != simdjson::SUCCESS) return readError(simdjson::error_message(error));
    parser->tape = {parser->parser.doc.tape.get(), reinterpret_cast<const char*>(parser->parser.doc.string_buf.get())};
    // The tape opens with a root word; the top-level value follows it.
    const JSONElement root(parser->tape.words + 1, &parser->tape);
    if (!options.fragmentsAllowed && !root.isArray() && !root.isDictionary()) {
        return readError("The top-level value is neither an array nor an object.");
    }
    document.root_ = root;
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
