#pragma once
// ns::JSONDocument and ns::JSONElement: JSON text parsed once by simdjson and read in place, for
// decoders that take a feed's values straight into their own objects instead of building an
// ns::Value tree first (ns::JSONSerialization builds its values from this same document).
//
// Reading keeps everything ns::JSONSerialization does: the byte order mark skipped, invalid UTF-8
// read with U+FFFD for each bad sequence, integers beyond 64 bits read as reals, a top-level value
// that is no array or object refused unless fragments are allowed, the same errors (NSCocoaErrorDomain,
// code 3840). An element reads as the ns::Value the serialization would make of it: the same kinds
// (an unsigned integer above the signed range is a real), the same number conversions, a repeated
// key meaning its last value, and a dictionary's members listed in key order.
//
// Threads: a document belongs to the thread that read it (it may use that thread's reused parser)
// and must be destroyed there. Elements are views: valid while their document lives, never after.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/Result.h"
#include "platform/foundation/Value.h"

namespace ns {

// NSCocoaErrorDomain code of a text that cannot be read.
inline constexpr std::int64_t kJSONReadCorruptError = 3840;

struct JSONReadingOptions {
    bool fragmentsAllowed = false;
};

class JSONElement {
public:
    struct Member;

    // A missing value (what a lookup answers for an absent key): it reads as null.
    JSONElement() = default;

    Value::Type type() const;
    // JSON null, or a missing value.
    bool isNull() const { return type() == Value::Type::Null; }
    bool isBool() const { return type() == Value::Type::Bool; }
    bool isInteger() const { return type() == Value::Type::Integer; }
    bool isReal() const { return type() == Value::Type::Real; }
    // A bool, integer or real.
    bool isNumber() const;
    bool isString() const { return kind() == kString; }
    bool isArray() const { return kind() == kArray; }
    bool isDictionary() const { return kind() == kObject; }

    // As ns::Value's: numbers only (a bool reads as 1 or 0, a real truncates, clamped).
    std::optional<bool> boolValue() const;
    std::optional<std::int64_t> integerValue() const;
    std::optional<double> doubleValue() const;
    // The text of a string (valid UTF-8, possibly holding NUL characters); nil for another kind.
    std::optional<std::string_view> string() const {
        if (kind() != kString) return std::nullopt;
        return stringAt(word_, tape_);
    }

    // A dictionary's value for the key (the last one when the key is repeated); a missing value
    // for an absent key or an element that is no dictionary.
    JSONElement operator[](std::string_view key) const;
    // The values of several distinct keys of a dictionary, each as `operator[]` finds it, in one
    // pass over its members: for a decoder that reads most members of an object. Fastest when the
    // keys are given in the order the text usually writes them.
    template <std::size_t N>
    std::array<JSONElement, N> valuesForKeys(const std::array<std::string_view, N>& keys) const {
        // The elements are made once from the words found, rather than cleared and then set.
        const std::uint64_t* words[N];
        wordsForKeys(keys.data(), words, N);
        return [&]<std::size_t... I>(std::index_sequence<I...>) {
            return std::array<JSONElement, N>{JSONElement(words[I], words[I] ? tape_ : nullptr)...};
        }(std::make_index_sequence<N>{});
    }
    void valuesForKeys(const std::string_view* keys, JSONElement* values, std::size_t count) const;
    // An array's elements in order; empty for anything else.
    std::vector<JSONElement> elements() const;
    // A dictionary's members as ns::Value's dictionary holds them: in key order (bytewise), a
    // repeated key once with its last value; empty for anything else.
    std::vector<Member> members() const;
    // Element count of an array or dictionary (a repeated key counted once), 0 otherwise.
    std::size_t count() const;

    // The element as an ns::Value tree.
    Value value() const;

    // Whether both are the same place of the same parse (not whether their contents are equal).
    bool isSameElement(const JSONElement& other) const { return word_ == other.word_ && tape_ == other.tape_; }

private:
    friend class JSONDocument;

    // A parsed document as simdjson lays it out: a tape of 64-bit words, one per value (two for a
    // number, whose value is the next word; an array or object opens with a word that gives the
    // index of the word after its close), its kind in the top byte and a payload below; a string's
    // payload is the offset in the string buffer of its length (32 bits) followed by its bytes.
    // Read here inline, since the decoders ask for a value at every member they read.
    struct Tape {
        const std::uint64_t* words = nullptr;
        const char* strings = nullptr;
    };
    static constexpr char kString = '"';
    static constexpr char kArray = '[';
    static constexpr char kArrayEnd = ']';
    static constexpr char kObject = '{';
    static constexpr char kObjectEnd = '}';
    static constexpr char kInteger = 'l';
    static constexpr char kUnsigned = 'u';
    static constexpr char kDouble = 'd';
    static constexpr char kTrue = 't';
    static constexpr char kFalse = 'f';
    static constexpr std::uint64_t kPayload = 0x00FFFFFFFFFFFFFF;

    JSONElement(const std::uint64_t* word, const Tape* tape) : word_(word), tape_(tape) {}

    // The words of the values of distinct keys of a dictionary (null for an absent key).
    void wordsForKeys(const std::string_view* keys, const std::uint64_t** words, std::size_t count) const;

    // The kind of the element; 0 for a missing value.
    char kind() const { return word_ ? kindOf(*word_) : char(0); }
    static char kindOf(std::uint64_t word) { return static_cast<char>(word >> 56); }
    static std::string_view stringAt(const std::uint64_t* word, const Tape* tape) {
        const char* at = tape->strings + (*word & kPayload);
        std::uint32_t length;
        std::memcpy(&length, at, sizeof length);
        return std::string_view(at + sizeof length, length);
    }
    // The word after the element at `word`: past a container's close, past a number's value.
    const std::uint64_t* after(const std::uint64_t* word) const {
        switch (kindOf(*word)) {
            case kObject:
            case kArray: return tape_->words + static_cast<std::uint32_t>(*word);
            case kInteger:
            case kUnsigned:
            case kDouble: return word + 2;
            default: return word + 1;
        }
    }

    // The element's word on the tape (null for a missing value), and its document's tape.
    const std::uint64_t* word_ = nullptr;
    const Tape* tape_ = nullptr;
};

inline Value::Type JSONElement::type() const {
    switch (kind()) {
        case kArray: return Value::Type::Array;
        case kObject: return Value::Type::Dictionary;
        case kInteger: return Value::Type::Integer;
        case kUnsigned:
        case kDouble: return Value::Type::Real;
        case kString: return Value::Type::String;
        case kTrue:
        case kFalse: return Value::Type::Bool;
        default: return Value::Type::Null;
    }
}

struct JSONElement::Member {
    std::string_view key;
    JSONElement value;
};

class JSONDocument {
public:
    // Deeper nesting of arrays and objects than this is refused.
    static constexpr std::size_t kMaximumDepth = 512;

    // Bytes past a text's end that the parser reads (and ignores): ns::Data with at least this much
    // spare capacity is read where it lies, any other text is copied into the parser's buffer first.
    static constexpr std::size_t kReadingPadding = 64;

    static Result<JSONDocument> read(std::string_view text, JSONReadingOptions options = {});
    static Result<JSONDocument> read(const Data& data, JSONReadingOptions options = {});
    // A copy of the bytes with `kReadingPadding` spare, to be read without another copy.
    static Data readableCopy(const Data& data);

    JSONDocument(JSONDocument&& other) noexcept;
    JSONDocument& operator=(JSONDocument&& other) noexcept;
    JSONDocument(const JSONDocument&) = delete;
    JSONDocument& operator=(const JSONDocument&) = delete;
    ~JSONDocument();

    // The top-level value.
    JSONElement root() const { return root_; }

private:
    struct Parser;
    JSONDocument() = default;
    // `padded`: the text's storage has `kReadingPadding` readable bytes past its end.
    static Result<JSONDocument> read(std::string_view text, bool padded, JSONReadingOptions options);
    void release();

    // The parser whose buffers hold the parsed document: the thread's reused one (leased) or one of
    // the document's own.
    Parser* leased_ = nullptr;
    std::unique_ptr<Parser> own_;
    JSONElement root_;
};

}  // namespace ns
