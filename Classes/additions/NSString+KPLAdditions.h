#pragma once
// KPLAdditions on strings: the user's folders as paths, reversing, URL escaping and unescaping,
// and the decoding of the XML/HTML entities the feeds put into their texts. Stateless; any thread.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace KPLAdditions {

// The paths of the user's Documents and Caches folders (made when missing), the folders the
// toolkit's JXK::URLForDocumentsDirectory / URLForCachesDirectory give.
std::string documentsPath();
std::string cachesPath();

// The characters in reverse order; a character of several UTF-8 bytes stays whole.
std::string stringByReversing(std::string_view string);
// Percent-escaped for a URL in UTF-8, "?", "=", "&" and "+" escaped too (a space becomes "%20").
std::string stringByURLEncoding(std::string_view string);
// Every percent escape replaced by its character; nil when an escape is malformed or the
// unescaped bytes are not UTF-8.
std::optional<std::string> stringByURLDecoding(std::string_view string);

// The text with its entities decoded: the named ones of the feeds (some replacements are followed
// by a blank, as "&egrave;" gives "è "), and numeric references "&#65;" / "&#x41;" as the character
// of that code point. A reference to no character (0, a surrogate, above U+10FFFF), a reference
// whose digits do not scan and an unknown name stay as they stood. A text without "&" is returned
// as it is.
std::string stringByDecodingXMLEntitiesAppendingSpace(std::string_view string);

// The decimal integer at the start of the text, as the feeds' numbers are read: leading blanks and
// a sign allowed, reading stops at the first other character; no digits give 0, and a value beyond
// 32 bits is held at the nearest limit.
std::int32_t intValue(std::string_view string);

}  // namespace KPLAdditions
