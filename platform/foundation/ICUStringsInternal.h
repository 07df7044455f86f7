#pragma once
// Conversions between our UTF-8 strings and ICU's UTF-16 strings, for the foundation's own sources.
// Invalid UTF-8 becomes U+FFFD; unpaired surrogates become U+FFFD on the way back.
#include <string>
#include <string_view>

#include <unicode/unistr.h>

namespace ns::internal {

inline icu::UnicodeString toUnicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

inline std::string fromUnicode(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

}  // namespace ns::internal
