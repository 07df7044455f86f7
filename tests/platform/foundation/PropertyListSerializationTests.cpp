/*
 * Checks that property lists survive writing and reading in both formats, and that input no list
 * can hold is answered with an error code instead of a crash or a changed value. Lists the writer
 * can produce are made from sample() or small arrays and read back. Those it would refuse to
 * write, such as cycles, references out of range or a date that is no number, are put together
 * byte by byte with BinaryPlistBuilder or as XML text. The damage tests corrupt the written form
 * of sample(), so what they cover follows from its contents.
 */
#include "platform/foundation/PropertyListSerialization.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "tests/platform/foundation/TemporaryHomeFixture.h"

namespace property_list_serialization_tests {
namespace {

using ns::Date;
using ns::PropertyListFormat;
using ns::PropertyListSerialization;
using ns::Value;
using kpltest::BinaryPlistBuilder;
using kpltest::bytes;

// Tests that loop over this hold for both formats; the trace names the one that failed.
constexpr PropertyListFormat kFormats[] = {PropertyListFormat::XML, PropertyListFormat::Binary};

// Holds a value of each kind at its awkward end: text outside ASCII, the largest 64-bit integer, a
// real with more digits than a float keeps, bytes 0 and 255, and empty containers inside others.
// Each call builds an equal value, so a test can compare what it read with a fresh one. A kind
// added here is also covered by the round trip and by both damage tests.
Value sample() {
    return Value(Value::Dictionary{
        {"title", Value("Serie A – giornata 3 «Ä»")},
        {"count", Value(42)},
        {"negative", Value(-7)},
        {"big", Value(std::numeric_limits<long long>::max())},
        {"ratio", Value(0.1234567891234)},
        {"on", Value(true)},
        {"off", Value(false)},
        {"when", Value(Date(389095200))},
        {"bytes", Value(ns::Data{0, 1, 2, 255})},
        {"empty", Value(Value::Dictionary{})},
        {"list", Value(Value::Array{Value("a"), Value(Value::Array{}), Value(Value::Dictionary{{"k", Value(1.5)}})})},
    });
}

TEST(PropertyListSerialization, RoundTripsEveryKindInBothFormats) {
    for (auto format : kFormats) {
        SCOPED_TRACE(format == PropertyListFormat::XML ? "XML" : "binary");
        auto data = PropertyListSerialization::dataWithPropertyList(sample(), format);
        ASSERT_TRUE(data.ok()) << data.error().localizedDescription();
        PropertyListFormat found{};
        auto back = PropertyListSerialization::propertyListWithData(*data, &found);
        ASSERT_TRUE(back.ok()) << back.error().localizedDescription();
        // The reader detects the format from the bytes alone and reports it through the second
        // argument.
        EXPECT_EQ(found, format);
        EXPECT_EQ(*back, sample()) << back->debugDescription();
        // Equality lets an integer match a real; the kinds must survive too.
        EXPECT_TRUE((*back)["count"].isInteger());
        EXPECT_TRUE((*back)["ratio"].isReal());
        EXPECT_TRUE((*back)["on"].isBool());
        EXPECT_TRUE((*back)["when"].isDate());
    }
}

TEST(PropertyListSerialization, BinaryDatesKeepSignAndMicroseconds) {
    // libplist hands dates out as whole seconds plus an unsigned microsecond count; these are the
    // values where a naive reading loses the sign or a microsecond.
    const double cases[] = {0, -0.5, -1.5, 0.25, 0.123457, -0.000001, 389095200.000001, -978307200,
                            2147483647, -2147483648.0};
    // The comparison below is exact on purpose. Doubles near 389095200 lie about 0.00000006 apart,
    // so a microsecond lost from 389095200.000001 gives a different number.
    for (double seconds : cases) {
        SCOPED_TRACE(seconds);
        Value plist(Value::Array{Value(Date(seconds))});
        auto data = PropertyListSerialization::dataWithPropertyList(plist, PropertyListFormat::Binary);
        ASSERT_TRUE(data.ok());
        auto back = PropertyListSerialization::propertyListWithData(*data);
        ASSERT_TRUE(back.ok());
        EXPECT_EQ((*back)[0].date()->timeIntervalSinceReferenceDate(), seconds);
    }
}

TEST(PropertyListSerialization, DatesOutsideTheWritableRangeAreErrorsNotWrappedValues) {
    for (auto format : kFormats) {
        // The binary test above writes 2147483647 and -2147483648 successfully; 3e9 and -3e9 lie
        // beyond those ends, and infinity is no point in time at all.
        for (double seconds : {3e9, -3e9, std::numeric_limits<double>::infinity()}) {
            const Value plist(Value::Array{Value(Date(seconds))});
            auto data = PropertyListSerialization::dataWithPropertyList(plist, format);
            ASSERT_FALSE(data.ok());
            EXPECT_TRUE(data.error().is(ns::kCocoaErrorDomain, ns::kPropertyListWriteInvalidError));
        }
    }
    // Reading has no such limit; a date that is no number is damage.
    for (double stored : {1e10, -1e10, std::nan("")}) {
        // Built by hand, since the writer refuses such dates and could not supply the bytes.
        BinaryPlistBuilder plist;
        const auto date = plist.date(stored);
        auto read = PropertyListSerialization::propertyListWithData(plist.data(plist.array({date})));
        // NaN is unequal even to itself, so this case has to be picked with isnan and can only be
        // checked through the error.
        if (std::isnan(stored)) {
            ASSERT_FALSE(read.ok());
            EXPECT_EQ(read.error().code(), ns::kPropertyListReadCorruptError);
        } else {
            ASSERT_TRUE(read.ok());
            EXPECT_EQ((*read)[0], Value(Date(stored)));
        }
    }
}

// The loop wraps body in the XML declaration and one plist element, so a row can hold no value, or
// two, as well as a broken one.
struct XMLCase {
    const char* name;
    const char* body;  // inside <plist>
    std::optional<Value> expected;  // nil: an error
};

TEST(PropertyListSerialization, ReadsXMLStrictly) {
    // Dates count seconds from the start of 2001: 1 May 2013 at 10:00 is 4503 days and 10 hours
    // later, 4503 * 86400 + 36000 = 389095200. A fraction is dropped, so second 1.5 reads as 1.
    // The integer 18446744073709551615 does not fit a signed 64-bit value and is expected as a
    // real. The date in 2100 lies past what the writer accepts but must still be read.
    const XMLCase cases[] = {
        {"date", "<date>2013-05-01T10:00:00Z</date>", Value(Date(389095200))},
        {"date in 1970", "<date>1970-01-01T00:00:00Z</date>", Value(Date(-978307200))},
        {"date with fraction", "<date>2001-01-01T00:00:01.5Z</date>", Value(Date(1))},
        {"date that is no date", "<date>yesterday</date>", std::nullopt},
        {"30 February", "<date>2013-02-30T10:00:00Z</date>", std::nullopt},
        {"date after 2068", "<date>2100-01-01T00:00:00Z</date>", Value(Date(3124137600))},
        {"integer with blanks", "<integer> 42 </integer>", Value(42)},
        {"negative integer", "<integer>-7</integer>", Value(-7)},
        {"unsigned above the signed range", "<integer>18446744073709551615</integer>", Value(18446744073709551615.0)},
        {"integer with letters", "<integer>12abc</integer>", std::nullopt},
        {"empty integer", "<integer/>", std::nullopt},
        {"real", "<real>-2.5e3</real>", Value(-2500.0)},
        {"real with letters", "<real>2.5x</real>", std::nullopt},
        {"data", "<data>\n\taGVs\n\tbG8=\n</data>", Value(bytes("hello"))},
        {"data that is no base64", "<data>abc</data>", std::nullopt},
        {"empty string", "<string/>", Value("")},
        {"entities", "<string>a &amp; b &lt; c &#233;</string>", Value("a & b < c \xC3\xA9")},
        {"true with content", "<true>x</true>", std::nullopt},
        {"dict", "<dict><key>a</key><integer>1</integer><key>b</key><array/></dict>",
         Value(Value::Dictionary{{"a", Value(1)}, {"b", Value(Value::Array{})}})},
        {"dict key without value", "<dict><key>a</key></dict>", std::nullopt},
        {"dict value without key", "<dict><string>a</string><string>b</string></dict>", std::nullopt},
        {"text between elements", "<array>x<string>a</string></array>", std::nullopt},
        {"unknown element", "<set><string>a</string></set>", std::nullopt},
        {"two values", "<string>a</string><string>b</string>", std::nullopt},
        {"no value", "", std::nullopt},
        {"unclosed", "<dict><key>a</key><string>x", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The closing plist tag is added even to the unclosed row, which makes its tags mismatched
        // as well as incomplete.
        const std::string xml = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">") +
                                c.body + "</plist>";
        auto read = PropertyListSerialization::propertyListWithData(bytes(xml));
        if (c.expected) {
            ASSERT_TRUE(read.ok()) << read.error().localizedDescription();
            EXPECT_EQ(*read, *c.expected) << read->debugDescription();
        } else {
            // ASSERT leaves the test here, because a successful read has no error for the next
            // line to look at.
            ASSERT_FALSE(read.ok()) << read->debugDescription();
            EXPECT_TRUE(read.error().is(ns::kCocoaErrorDomain, ns::kPropertyListReadCorruptError));
        }
    }
}

TEST(PropertyListSerialization, RefusesInputThatIsNoPropertyList) {
    // The last two begin with the binary signature, so they get past a check of the first bytes
    // and must fail on what follows it.
    const char* inputs[] = {"", "hello", "<html><body/></html>", "bplist00", "bplist00 and then some garbage bytes"};
    for (const char* input : inputs) {
        auto read = PropertyListSerialization::propertyListWithData(bytes(input));
        ASSERT_FALSE(read.ok()) << input;
        EXPECT_EQ(read.error().code(), ns::kPropertyListReadCorruptError);
    }
}

TEST(PropertyListSerialization, ExternalEntitiesAreNotFetched) {
    const std::string xml = "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                            "<plist><string>&x;</string></plist>";
    auto read = PropertyListSerialization::propertyListWithData(bytes(xml));
    // Both outcomes are accepted, an error or a string. What counts is that the text of the file
    // named by the entity does not turn up in the value.
    if (read.ok()) {
        ASSERT_TRUE(read->isString());
        EXPECT_EQ(read->string()->find("root:"), std::string::npos);
    }
}

TEST(PropertyListSerialization, DeepNestingIsAnErrorInBothFormats) {
    // Writes all the opening tags, then all the closing ones: depth 2 gives an array holding one
    // empty array.
    auto nestedXML = [](int depth) {
        std::string xml = "<plist>";
        for (int i = 0; i < depth; ++i) xml += "<array>";
        for (int i = 0; i < depth; ++i) xml += "</array>";
        return bytes(xml + "</plist>");
    };
    auto nestedBinary = [](int depth) {
        BinaryPlistBuilder plist;
        // Each array refers to the object that will be added right after it, and the last one is
        // empty. With depth 3, object 0 holds 1, object 1 holds 2 and object 2 holds nothing;
        // object 0 is the root.
        for (int i = 0; i + 1 < depth; ++i) plist.array({plist.next() + 1});
        plist.array({});
        return plist.data(0);
    };
    EXPECT_TRUE(PropertyListSerialization::propertyListWithData(nestedXML(100)).ok());
    EXPECT_TRUE(PropertyListSerialization::propertyListWithData(nestedBinary(500)).ok());
    // Depth 100000 must come back as an error. A reader that went one call deeper for each level
    // could use up its stack and end the whole test program.
    EXPECT_FALSE(PropertyListSerialization::propertyListWithData(nestedXML(100000)).ok());
    EXPECT_FALSE(PropertyListSerialization::propertyListWithData(nestedBinary(100000)).ok());
}

TEST(PropertyListSerialization, BinaryReferencesOutsideTheListOrInACycleAreErrors) {
    // Object 0 holds object 1, which holds object 0 again, so a reader that followed references
    // blindly would not come to an end.
    BinaryPlistBuilder cycle;
    cycle.array({1});
    cycle.array({0});
    EXPECT_FALSE(PropertyListSerialization::propertyListWithData(cycle.data(0)).ok());

    BinaryPlistBuilder outside;
    // The list has a single object, number 0, so reference 7 points past the end of its table.
    outside.array({7});
    EXPECT_FALSE(PropertyListSerialization::propertyListWithData(outside.data(0)).ok());

    // A value shared by two containers is no cycle.
    BinaryPlistBuilder shared;
    const auto text = shared.string("x");
    // The same string is used twice here and this array twice in the root, so a reader that took a
    // second visit for a cycle would refuse a valid list.
    const auto inner = shared.array({text, text});
    auto read = PropertyListSerialization::propertyListWithData(shared.data(shared.array({inner, inner})));
    ASSERT_TRUE(read.ok());
    EXPECT_EQ((*read)[1][1], Value("x"));
}

TEST(PropertyListSerialization, DamagedBinaryListsGiveErrorsNeverCrashes) {
    auto data = PropertyListSerialization::dataWithPropertyList(sample(), PropertyListFormat::Binary);
    ASSERT_TRUE(data.ok());
    // Every proper prefix must fail, the empty one included. The trailer that locates the root and
    // the offset table sits at the end of a binary list, so even one missing byte displaces it.
    for (std::size_t length = 0; length < data->size(); ++length) {
        ns::Data truncated(data->begin(), data->begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_FALSE(PropertyListSerialization::propertyListWithData(truncated).ok()) << length;
    }
    // A fixed seed gives the same damage on each run, so a failing round can be repeated.
    std::mt19937 random(20130501);
    for (int round = 0; round < 3000; ++round) {
        ns::Data damaged = *data;
        // Between 1 and 4 bytes are overwritten. Positions may repeat and a new byte may equal the
        // old one, so some rounds change less.
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < changes; ++i) damaged[random() % damaged.size()] = static_cast<std::uint8_t>(random());
        auto read = PropertyListSerialization::propertyListWithData(damaged);
        // A damaged list may still be readable, with another number in it for example, so success
        // is accepted; an error must be the one for corrupt input.
        if (!read.ok()) {
            EXPECT_EQ(read.error().code(), ns::kPropertyListReadCorruptError);
        }
    }
}

TEST(PropertyListSerialization, DamagedXMLListsGiveErrorsNeverCrashes) {
    auto data = PropertyListSerialization::dataWithPropertyList(sample(), PropertyListFormat::XML);
    ASSERT_TRUE(data.ok());
    std::mt19937 random(1);
    for (int round = 0; round < 1000; ++round) {
        ns::Data damaged = *data;
        // The remainder is below the size, so at least one byte is cut off and the result can be
        // empty.
        damaged.resize(random() % damaged.size());
        // The check for empty also keeps the remainder from dividing by zero.
        if (!damaged.empty()) damaged[random() % damaged.size()] = static_cast<std::uint8_t>(random());
        auto read = PropertyListSerialization::propertyListWithData(damaged);
        if (!read.ok()) {
            EXPECT_EQ(read.error().code(), ns::kPropertyListReadCorruptError);
        }
    }
}

TEST(PropertyListSerialization, UIDsReadAsTheirDictionaryForm) {
    BinaryPlistBuilder plist;
    const auto uid = plist.uid(3);
    auto read = PropertyListSerialization::propertyListWithData(plist.data(plist.array({uid})));
    ASSERT_TRUE(read.ok());
    // There is no separate kind for a UID: number 3 becomes a dictionary with the single key
    // CF$UID and the integer 3.
    EXPECT_EQ((*read)[0], Value(Value::Dictionary{{"CF$UID", Value(3)}}));
}

TEST(PropertyListSerialization, RefusesToWriteWhatNoPropertyListHolds) {
    struct Case {
        const char* name;
        Value value;
        bool validInBinary;
    };
    // The length 3 keeps the NUL inside its string, which would otherwise end after the a. The
    // byte C3 opens a two-byte UTF-8 sequence that the bracket cannot complete. Character 1 cannot
    // appear in XML 1.0 but is valid UTF-8, so only the binary format takes it.
    const Case cases[] = {
        {"null", Value(), false},
        {"null in an array", Value(Value::Array{Value("a"), Value()}), false},
        {"object", Value(std::make_shared<ns::Object>()), false},
        {"string with NUL", Value(std::string("a\0b", 3)), false},
        {"string that is no UTF-8", Value(std::string("\xC3(")), false},
        {"control character", Value(std::string("a\x01")), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto xml = PropertyListSerialization::dataWithPropertyList(c.value, PropertyListFormat::XML);
        // XML must refuse every row, so only the binary result needs a column in the table.
        ASSERT_FALSE(xml.ok());
        EXPECT_TRUE(xml.error().is(ns::kCocoaErrorDomain, ns::kPropertyListWriteInvalidError));
        EXPECT_EQ(PropertyListSerialization::dataWithPropertyList(c.value, PropertyListFormat::Binary).ok(),
                  c.validInBinary);
    }
}

class PropertyListFileTest : public kpltest::TemporaryHomeTest {};

// A file that is not there must be told apart from one that is damaged, so the code differs from
// the corrupt error used for bad contents.
TEST_F(PropertyListFileTest, AMissingFileIsErrorFour) {
    auto read = PropertyListSerialization::propertyListWithContentsOfFile(path("missing.plist"));
    ASSERT_FALSE(read.ok());
    EXPECT_TRUE(read.error().is(ns::kCocoaErrorDomain, ns::kFileNoSuchFileError));
}

}  // namespace
}  // namespace property_list_serialization_tests
