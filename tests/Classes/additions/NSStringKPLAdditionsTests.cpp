/*
 * Checks the string helpers that decode XML entities, reverse text and escape or unescape URLs.
 * Each is a plain function of its input, so the tests are tables and single calls without any
 * set-up.
 */
#include <gtest/gtest.h>

#include <string>

#include "Classes/additions/NSString+KPLAdditions.h"

namespace ns_string_kpl_additions_tests {
namespace {

using KPLAdditions::stringByDecodingXMLEntitiesAppendingSpace;

TEST(NSStringKPLAdditions, DecodesEntities) {
    struct Case {
        const char* input;
        const char* expected;
    };
    // Whether a space is added depends on the entity: egrave, gt and raquo bring one, while lt,
    // laquo, amp and the numeric references do not. In the "b" example the two spaces before "c"
    // are the added one and the one already there.
    const Case cases[] = {
        {"no entities here", "no entities here"},
        {"", ""},
        {"perch&egrave;", "perch\u00e8 "},
        {"&amp;lt;", "&lt;"},  // decoded once, never twice
        {"a &lt;b&gt; c", "a <b>  c"},
        {"&apos;x&quot;", "' x\""},
        {"&laquo;Forza&raquo;", "\u00abForza\u00bb "},
        {"&ldquo;q&rdquo;&lsquo;q&rsquo;", "\u201cq\u201d \u2018q\u2019 "},
        {"&Oacute;&oacute;", "\u00d3 \u00f3 "},
        {"10&deg; &ndash; &shy;&nbsp;&ccedil;&hellip;", "10\u00b0 - - \u00e7..."},
        {"&agrave;&aacute;&eacute;&ograve;&ugrave;&igrave;", "\u00e0 \u00e1 \u00e9 \u00f2 \u00f9 \u00ec "},
        // Numeric references.
        {"&#x41;", "A"},
        {"&#X41;", "A"},
        {"&#65;BC", "ABC"},
        {"&#65", "A"},
        {"&#65abc;", "Aabc;"},
        {"&#232;", "\u00e8"},
        {"&#x1F600;", "\U0001F600"},  // the whole code point, not a cut half
        {"&#128512;", "\U0001F600"},
        // References to no character, and digits that do not scan, stay as they stood.
        {"&#0;", "&#0;"},
        {"&#xD83D;", "&#xD83D;"},
        {"&#x110000;", "&#x110000;"},
        {"&#99999999999999999999;", "&#99999999999999999999;"},
        {"&#zz;", "&#zz;"},
        {"&#x;", "&#x;"},
        {"&#;", "&#;"},
        {"ends with &#", "ends with &#"},
        // Unknown names and lone ampersands stay; an entity after them is still decoded.
        {"&unknown; &amp;", "&unknown; &"},
        {"Tom & Jerry", "Tom & Jerry"},
        {"Tom & Jerry &egrave; tutto", "Tom & Jerry \u00e8  tutto"},
        {"trailing &", "trailing &"},
        {"&AMP;", "&AMP;"},
    };
    for (const Case& c : cases) EXPECT_EQ(stringByDecodingXMLEntitiesAppendingSpace(c.input), c.expected) << c.input;
}

TEST(NSStringKPLAdditions, ReversingAndURLEscaping) {
    // Reversing moves whole characters, so the multi-byte ones stay intact.
    EXPECT_EQ(KPLAdditions::stringByReversing("Citt\u00e0 \U0001F600"), "\U0001F600 \u00e0ttiC");
    // The slash is left alone, while a letter outside ASCII is escaped byte by byte in UTF-8:
    // U+00E8 becomes %C3%A8.
    EXPECT_EQ(KPLAdditions::stringByURLEncoding("a b&c=d?e+f/\u00e8"), "a%20b%26c%3Dd%3Fe%2Bf/%C3%A8");
    EXPECT_EQ(KPLAdditions::stringByURLDecoding("a%20b%26c%3Dd%3Fe%2Bf/%C3%A8"), "a b&c=d?e+f/\u00e8");
    // A percent sign without two hex digits after it fails the whole string; no partly decoded
    // text comes back.
    EXPECT_EQ(KPLAdditions::stringByURLDecoding("100%"), std::nullopt);
    EXPECT_EQ(KPLAdditions::stringByURLDecoding("%zz"), std::nullopt);
}

}  // namespace
}  // namespace ns_string_kpl_additions_tests
