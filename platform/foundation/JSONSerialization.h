#pragma once
// ns::JSONSerialization: JSON text to ns::Value and back. Reading is ns::JSONDocument's (simdjson,
// the whole text validated before anything is built); it never crashes on bad input.
// Keeps of the original: objects become dictionaries, arrays arrays, strings strings, true/false
// bools, null the null value; an integer becomes an integer when it fits a signed 64-bit value and a
// real otherwise; a top-level value that is no array or object is refused unless fragments are
// allowed; a UTF-8 byte order mark is skipped; malformed, truncated, too deeply nested or non-UTF-8
// input gives an error of NSCocoaErrorDomain, code 3840. Writing refuses what JSON cannot hold.
// Differs: only UTF-8 input (no UTF-16/32 detection); a repeated key keeps its last value; keys are
// written in sorted order (ns::Value dictionaries are ordered); "/" is written unescaped.
// Left out: mutable containers, JSON5, streams.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/foundation/JSONDocument.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/Value.h"

namespace ns {

// NSCocoaErrorDomain code of the writer (the reader's is kJSONReadCorruptError).
inline constexpr std::int64_t kJSONWriteInvalidError = 3852;

struct JSONWritingOptions {
    bool prettyPrinted = false;  // two-space indentation, " : " between key and value
    bool fragmentsAllowed = false;
};

class JSONSerialization {
public:
    using ReadingOptions = JSONReadingOptions;
    using WritingOptions = JSONWritingOptions;

    // Deeper nesting of arrays and objects than this is refused.
    static constexpr std::size_t kMaximumDepth = JSONDocument::kMaximumDepth;

    static Result<Value> JSONObjectWithData(const Data& data, JSONReadingOptions options = {});
    static Result<Value> JSONObjectWithData(std::string_view text, JSONReadingOptions options = {});

    // Whether the value can be written: arrays, dictionaries, strings of valid UTF-8, finite numbers,
    // bools and null, nested no deeper than kMaximumDepth (and an array or dictionary at the top
    // unless fragments are allowed).
    static bool isValidJSONObject(const Value& value, bool fragmentsAllowed = false);
    static Result<Data> dataWithJSONObject(const Value& value, JSONWritingOptions options = {});
    static Result<std::string> stringWithJSONObject(const Value& value, JSONWritingOptions options = {});
};

}  // namespace ns
