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
#include <memory>
#include <optional>
#include <string_view>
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
    bool isString() const { return type() == Value::Type::String; }
    bool isArray() const { return type() == Value::Type::Array; }
    bool isDictionary() const { return type() == Value::Type::Dictionary; }

    // As ns::Value's: numbers only (a bool reads as 1 or 0, a real truncates, clamped).
    std::optional<bool> boolValue() const;
    std::optional<std::int64_t> integerValue() const;
    std::optional<double> doubleValue() const;
    // The text of a string (valid UTF-8, possibly holding NUL characters); nil for another kind.
    std::optional<std::string_view> string() const;

    // A dictionary's value for the key (the last one when the key is repeated); a missing value
    // for an absent key or an element that is no dictionary.
    JSONElement operator[](std::string_view key) const;
    // The values of several distinct keys of a dictionary, each as `operator[]` finds it, in one
    // pass over its members: for a decoder that reads most members of an object. Fastest when the
    // keys are given in the order the text usually writes them.
    template <std::size_t N>
    std::array<JSONElement, N> valuesForKeys(const std::array<std::string_view, N>& keys) const {
        std::array<JSONElement, N> values;
        valuesForKeys(keys.data(), values.data(), N);
        return values;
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
    bool isSameElement(const JSONElement& other) const;

private:
    friend class JSONDocument;
    friend struct JSONElementAccess;

    // A simdjson::dom::element, kept opaque so that the parser's header stays out of the files
    // that include this one.
    alignas(8) unsigned char element_[16] = {};
    bool present_ = false;
};

struct JSONElement::Member {
    std::string_view key;
    JSONElement value;
};

class JSONDocument {
public:
    // Deeper nesting of arrays and objects than this is refused.
    static constexpr std::size_t kMaximumDepth = 512;

    static Result<JSONDocument> read(std::string_view text, JSONReadingOptions options = {});
    static Result<JSONDocument> read(const Data& data, JSONReadingOptions options = {});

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
    void release();

    // The parser whose buffers hold the parsed document: the thread's reused one (leased) or one of
    // the document's own.
    Parser* leased_ = nullptr;
    std::unique_ptr<Parser> own_;
    JSONElement root_;
};

}  // namespace ns
