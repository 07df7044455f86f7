/*
 * Runs the string functions of ns over small tables of inputs and expected results. Most tests
 * declare a local Case struct, walk its rows and put the input in SCOPED_TRACE, because all rows
 * share one EXPECT line and a failure would not otherwise say which row it came from. The tests
 * share no state, so their order does not matter. Strings are UTF-8 and lengths count UTF-16
 * units. Depending on the function, malformed input becomes U+FFFD (bytes EF BF BD), is kept as it
 * stands, or gives nullopt.
 */
#include <gtest/gtest.h>

#include "platform/foundation/StringUtilities.h"

namespace string_utilities_tests {
namespace {

TEST(StringUtilities, LengthsCountUTF16Units) {
    struct Case { std::string text; std::size_t length; };
    // Characters above U+FFFF take two units, so "a", U+1F600, "b" is 1 + 2 + 1 = 4. The two bytes
    // of the cut sequence count as one replacement character together, which makes 2 + 1 = 3.
    const Case cases[] = {
        {"", 0}, {"abc", 3}, {"\u00e9t\u00e9", 3}, {"\U0001F600", 2}, {"a\U0001F600b", 4},
        {"\xff", 1},            // a stray byte reads as one replacement character
        {"ab\xe2\x82", 3},      // a sequence cut short at the end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ns::utf16Length(c.text), c.length);
        // The counted length must agree with the real conversion for malformed text too, or
        // offsets computed from one would not fit the other.
        EXPECT_EQ(ns::toUTF16(c.text).size(), c.length);
    }
    EXPECT_FALSE(ns::isValidUTF8("\xff"));
    EXPECT_FALSE(ns::isValidUTF8("\xed\xa0\x80"));  // an encoded surrogate
    EXPECT_TRUE(ns::isValidUTF8("\U0001F600 ok"));
    // A bad byte is found wherever it falls among long runs of ASCII, and a sequence across the
    // end of a run is still read whole.
    const std::string ascii(23, 'a');
    // The bound is inclusive: 23 letters have 24 insertion points, the last one after the final
    // letter.
    for (std::size_t at = 0; at <= ascii.size(); ++at) {
        SCOPED_TRACE(at);
        // insert changes the string in place, so each check starts again from the plain run.
        std::string text = ascii;
        EXPECT_FALSE(ns::isValidUTF8(text.insert(at, "\xff")));
        text = ascii;
        EXPECT_TRUE(ns::isValidUTF8(text.insert(at, "\u00e9")));
        text = ascii;
        // C3 opens a two-byte sequence. It is followed by an "a", which cannot continue it, or at
        // the last position by the end of the text; both must be refused.
        EXPECT_FALSE(ns::isValidUTF8(text.insert(at, "\xc3")));
    }
}

TEST(StringUtilities, UTF16RoundTripsAndReplacesLoneSurrogates) {
    const std::string text = "K\u00e4se \U0001F600";
    EXPECT_EQ(ns::fromUTF16(ns::toUTF16(text)), text);
    // D83D is the first half of a pair. With no second half it has no UTF-8 form, so U+FFFD takes
    // its place.
    EXPECT_EQ(ns::fromUTF16(std::u16string(1, u'\xD83D')), "\xEF\xBF\xBD");
}

TEST(StringUtilities, CaseMappingIsFullAndLocaleIndependent) {
    // The sharp s becomes two letters, so the result can have more characters than the input (6
    // become 7 here); a mapping of one character to one would fail.
    EXPECT_EQ(ns::uppercase("stra\u00dfe"), "STRASSE");
    EXPECT_EQ(ns::lowercase("\u00c0BC"), "\u00e0bc");
    EXPECT_EQ(ns::uppercase("istanbul"), "ISTANBUL");  // no Turkish dotted capital
    // Mapping the first unit alone and joining the rest must not break a surrogate pair.
    const std::u16string units = ns::toUTF16("\U0001F600x");
    // The first unit is the lone half D83D. The UTF-16 overload has to hand it back unchanged; if
    // it were replaced with U+FFFD, as fromUTF16 does, the joined text would no longer hold the
    // emoji.
    const std::u16string joined = ns::uppercase(units.substr(0, 1)) + units.substr(1);
    EXPECT_EQ(ns::fromUTF16(joined), "\U0001F600x");
}

TEST(StringUtilities, FoldingForSearchIgnoresCaseDiacriticsAndWidth) {
    struct Case { std::string text; std::string folded; };
    const Case cases[] = {
        {"\u00c4", "a"},                        // Ä
        {"\uff41", "a"},                        // full-width a
        {"\uff21\uff22\uff23", "abc"},          // full-width ABC
        {"M\u00fcller", "muller"},
        {"JUVENTUS", "juventus"},
        {"A\u0301", "a"},                       // decomposed accent
        {"\u0130stanbul", "istanbul"},          // dotted capital I
        {"Stra\u00dfe", "strasse"},
        {"\uff83\uff7d\uff84", "\u30c6\u30b9\u30c8"},  // half-width katakana
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ns::foldForSearch(c.text), c.folded);
    }
    // Two spellings match in a search when their folded forms are equal, so neither side needs to
    // be the plain one.
    EXPECT_EQ(ns::foldForSearch("Citt\u00e0"), ns::foldForSearch("CITTA"));
    EXPECT_EQ(ns::foldForSearch("\xff"), "\xEF\xBF\xBD");
}

TEST(StringUtilities, FoldingPlainASCIIMatchesTheFullFolding) {
    // Beside an accented letter a character takes the full Unicode folding; alone, the ASCII one.
    for (int c = 0; c < 128; ++c) {
        // Built by count and character because c starts at 0: this gives a one-byte string holding
        // NUL, where a C string would be empty.
        const std::string alone(1, static_cast<char>(c));
        // The accented letter folds to "e", so for 'A' both sides are "ae". A difference means
        // that the same character folds differently depending on its neighbours.
        EXPECT_EQ(ns::foldForSearch(alone + "\u00e9"), ns::foldForSearch(alone) + "e") << "character " << c;
    }
    EXPECT_EQ(ns::foldForSearch("Real Roma FC 1927"), "real roma fc 1927");
}

TEST(StringUtilities, CaseInsensitiveComparison) {
    struct Case { std::string a, b; ns::ComparisonResult result; };
    // Ascending means that the first text sorts before the second: "abc" against "ABD" is decided
    // by c before d once case is ignored.
    const Case cases[] = {
        {"Roma", "ROMA", ns::ComparisonResult::Same},
        {"abc", "ABD", ns::ComparisonResult::Ascending},
        {"b", "A", ns::ComparisonResult::Descending},
        {"", "a", ns::ComparisonResult::Ascending},
        {"\u00c9t\u00e9", "\u00e9T\u00c9", ns::ComparisonResult::Same},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a + " / " + c.b);
        EXPECT_EQ(ns::caseInsensitiveCompare(c.a, c.b), c.result);
    }
    // Only case is ignored here; accents still count, unlike in foldForSearch, which folds both
    // letters to "e".
    EXPECT_FALSE(ns::equalsIgnoringCase("e", "\u00e9"));
}

TEST(StringUtilities, PercentEscaping) {
    struct Case { std::string text, toEscape, toLeave, escaped; };
    // toEscape adds characters to those escaped by default, and toLeave exempts some. In the first
    // row the space is escaped anyway, while & and = become %26 and %3D only because they are
    // listed; the second row leaves them alone.
    const Case cases[] = {
        {"a b&c=d", "?=&+", "", "a%20b%26c%3Dd"},
        {"x?y=z&w+v", "", "", "x?y=z&w+v"},
        {"100%", "", "", "100%25"},
        {"caf\u00e9", "", "", "caf%C3%A9"},
        {"a#b/c:d@e", "", "", "a#b/c:d@e"},
        {"<{|}>\"\\^`[]", "", "", "%3C%7B%7C%7D%3E%22%5C%5E%60%5B%5D"},
        {"a b", "", " ", "a b"},
        {"a&b", "&", "&", "a%26b"},  // escaping wins over leaving unescaped
        {"\xff", "", "", "%FF"},      // bytes that are not UTF-8 are escaped one by one
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ns::addingPercentEscapes(c.text, c.toEscape, c.toLeave), c.escaped);
    }
}

TEST(StringUtilities, PercentUnescapingRefusesMalformedEscapes) {
    struct Case { std::string text; std::optional<std::string> result; std::string leave = {}; };
    // Rows without a third value leave nothing escaped. With "/" to leave, %2F and %2f both stay,
    // each in its own letter case.
    const Case cases[] = {
        {"%41b", "Ab"},
        {"a%20b+c", "a b+c"},
        {"caf%C3%a9", "caf\u00e9"},
        {"plain", "plain"},
        {"%2Fa%2f", "%2Fa%2f", "/"},
        {"%zz", std::nullopt},
        {"abc%", std::nullopt},
        {"%4", std::nullopt},
        {"%FF", std::nullopt},     // not UTF-8
        {"%C3", std::nullopt},     // half a character
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ns::removingPercentEscapes(c.text, c.leave), c.result);
    }
    // The text holding "%25" shows that unescaping makes a single pass: its percent sign is
    // escaped to give "%2525", which must come back as "%25" and not as "%".
    for (const std::string text : {"a b&c", "K\u00e4se %25 \U0001F600", "?=&+#"}) {
        EXPECT_EQ(ns::removingPercentEscapes(ns::addingPercentEscapes(text, "?=&+")), text);
    }
}

TEST(StringUtilities, Trimming) {
    struct Case { std::string text, blanks, blanksAndNewlines; };
    // U+00A0 and U+3000 count as blanks, while U+2028 and U+0085 are trimmed only with the
    // newlines. A byte that is not UTF-8 is kept, not replaced.
    const Case cases[] = {
        {"  a b \t", "a b", "a b"},
        {"\n a \r\n", "\n a \r\n", "a"},
        {"\u00a0x\u3000", "x", "x"},
        {"\u2028y\u0085", "\u2028y\u0085", "y"},
        {"   ", "", ""},
        {"", "", ""},
        {" \xff ", "\xff", "\xff"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ns::trimmingWhitespace(c.text), c.blanks);
        EXPECT_EQ(ns::trimmingWhitespaceAndNewlines(c.text), c.blanksAndNewlines);
    }
}

TEST(StringUtilities, SplittingKeepsEmptyPieces) {
    struct Case { std::string text, separator; std::vector<std::string> pieces; };
    // There is one piece more than there are separators, so empty text gives one empty piece and a
    // trailing "~~~" adds an empty last one. An empty separator leaves the text whole.
    const Case cases[] = {
        {"a,,b", ",", {"a", "", "b"}},
        {",a,", ",", {"", "a", ""}},
        {"", ",", {""}},
        {"abc", "", {"abc"}},
        {"1~~~2~~~", "~~~", {"1", "2", ""}},
        {"18:30", ":", {"18", "30"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ns::split(c.text, c.separator), c.pieces);
    }
    const std::vector<std::string> tags{"a b", "c"};
    EXPECT_EQ(ns::join(tags, "|"), "a b|c");
}

TEST(StringUtilities, PrefixSuffixAndReplacing) {
    EXPECT_TRUE(ns::hasPrefix("https://x", "http"));
    EXPECT_FALSE(ns::hasPrefix("HTTP://x", "http"));
    // An empty prefix or suffix does not match, contrary to std::string_view::starts_with, so
    // callers cannot swap one for the other.
    EXPECT_FALSE(ns::hasPrefix("abc", ""));
    EXPECT_FALSE(ns::hasSuffix("abc", ""));
    EXPECT_TRUE(ns::hasSuffix("x-command://share", "share"));
    EXPECT_FALSE(ns::hasPrefix("ab", "abc"));

    struct Case { std::string text, target, replacement, result; };
    // Matches are taken from the left without overlap: in "aaa" the first two letters become "b"
    // and one "a" remains. Replaced text is not searched again, or "." to ".." would never end. An
    // empty target changes nothing.
    const Case cases[] = {
        {"aaa", "aa", "b", "ba"},
        {"a.b.c", ".", "..", "a..b..c"},
        {"abc", "", "x", "abc"},
        {"2013-05-10T18:30:00+02:00", ":", "", "2013-05-10T183000+0200"},
    };
    for (const auto& c : cases) EXPECT_EQ(ns::replacingOccurrences(c.text, c.target, c.replacement), c.result);
}

// The integer a text begins with, saturating at 64 and at 32 bits.
TEST(StringUtilities, IntegerValueReadsTheLeadingNumberAndSaturates) {
    struct Case {
        const char* text;
        std::int64_t integer;
        std::int32_t integer32;
    };
    // The long rows sit at the limits: 9223372036854775808 is one above INT64_MAX, and -2147483649
    // is one below INT32_MIN, so it is exact in 64 bits but saturates in 32.
    const Case cases[] = {
        {"5038", 5038, 5038},
        {" \t\n-7~~~x", -7, -7},
        {"+12abc", 12, 12},
        {"abc", 0, 0},
        {"", 0, 0},
        {"-", 0, 0},
        {"1 2", 1, 1},
        {"99999999999", 99999999999, INT32_MAX},
        {"-2147483649", -2147483649, INT32_MIN},
        {"9223372036854775807", INT64_MAX, INT32_MAX},
        {"9223372036854775808", INT64_MAX, INT32_MAX},
        {"-9223372036854775808", INT64_MIN, INT32_MIN},
        {"-99999999999999999999999", INT64_MIN, INT32_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ns::integerValue(c.text), c.integer);
        EXPECT_EQ(ns::intValue(c.text), c.integer32);
    }
}

TEST(StringUtilities, FormattingObjects) {
    const std::vector<std::string> args{"one", "two"};
    struct Case { std::string format; std::optional<std::string> result; };
    // Numbered placeholders count from 1, so %2$@ takes "two" and %3$@ has no argument. Arguments
    // left unused are no error, as the row without placeholders shows.
    const Case cases[] = {
        {"%@ - %@", "one - two"},
        {"100%% %@", "100% one"},
        {"%2$@ %1$@", "two one"},
        {"no placeholders", "no placeholders"},
        {"%@ %@ %@", std::nullopt},  // a missing argument
        {"%d", std::nullopt},
        {"trailing %", std::nullopt},
        {"%3$@", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(ns::formatObjects(c.format, args), c.result);
    }
}

TEST(StringUtilities, FormattingIntegers) {
    const std::vector<long long> numbers{3, 12};
    struct Case { std::string format; std::optional<std::string> result; };
    // The l modifier is accepted before d or i, but "%l" alone names no conversion and fails the
    // whole format. "%%i %i" prints 3, not 12, because the escaped sign uses up no number.
    const Case cases[] = {
        {"Downloading photo %i of %i...", "Downloading photo 3 of 12..."},
        {"%d/%ld", "3/12"},
        {"%2$li of %1$d", "12 of 3"},
        {"100%% %i", "100% 3"},
        {"%%i %i", "%i 3"},  // an escaped percent sign is no placeholder
        {"%i %i %i", std::nullopt},  // a missing number
        {"%@ of %i", std::nullopt},
        {"%3$i", std::nullopt},
        {"%l", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(ns::formatIntegers(c.format, numbers), c.result);
    }
}

}  // namespace
}  // namespace string_utilities_tests
