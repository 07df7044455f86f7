/*
 * Checks that a parsed JSON document, walked lazily through its elements, gives the same answers
 * as the value tree built by the serialization. Most tests parse through a shared helper that ends
 * the process on failure, take the root element, and compare lookups, counts and conversions with
 * literals or with the serialization's result for the same text. The later tests turn to storage:
 * reading from buffers with spare capacity, holding several documents at once, and moving or
 * replacing them. Elements refer into the parse they came from, so its owner has to outlive each
 * use.
 */
#include "platform/foundation/JSONDocument.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "platform/foundation/JSONSerialization.h"

namespace json_document_tests {
namespace {

using ns::JSONDocument;
using ns::JSONElement;
using ns::Value;

// Only for text that must parse. A failure is recorded with the text, and the process then aborts,
// because there is no document to return and a gtest ASSERT cannot be used in a function that
// returns a value.
JSONDocument read(std::string_view text) {
    auto document = JSONDocument::read(text);
    EXPECT_TRUE(document.ok()) << text;
    if (!document) std::abort();
    return std::move(document).value();
}

// Copies the keys into owned strings in the order members() yields them, so callers can check
// order as well as content.
std::vector<std::string> keysOf(const JSONElement& element) {
    std::vector<std::string> keys;
    for (const auto& member : element.members()) keys.emplace_back(member.key);
    return keys;
}

TEST(JSONDocument, ElementsReadAsTheValuesTheSerializationMakes) {
    const auto document = read(
        R"({"s":"caf\u00e9","i":-5,"u":18446744073709551615,"huge":123456789012345678901234567890,"r":2.75,)"
        R"("t":true,"n":null,"a":[1,"x",{}],"o":{"k":"v"},"nul":"a\u0000b"})");
    const JSONElement root = document.root();
    // An empty integer and real mean the element must not convert to a number at all, which
    // differs from converting to zero.
    struct Case {
        const char* key;
        Value::Type type;
        std::optional<std::int64_t> integer;
        std::optional<double> real;
    };
    // 18446744073709551615 is 2^64-1, above the int64 maximum, so it is typed Real and its integer
    // reading clamps to 9223372036854775807. For 2.75 the integer reading drops the fraction and
    // gives 2. True reads as 1 and 1.0.
    const Case cases[] = {
        {"i", Value::Type::Integer, -5, -5.0},
        {"u", Value::Type::Real, std::numeric_limits<std::int64_t>::max(), 18446744073709551615.0},
        {"huge", Value::Type::Real, std::numeric_limits<std::int64_t>::max(), 1.2345678901234568e29},
        {"r", Value::Type::Real, 2, 2.75},
        {"t", Value::Type::Bool, 1, 1.0},
        {"n", Value::Type::Null, std::nullopt, std::nullopt},
        {"missing", Value::Type::Null, std::nullopt, std::nullopt},
        {"s", Value::Type::String, std::nullopt, std::nullopt},
        {"a", Value::Type::Array, std::nullopt, std::nullopt},
        {"o", Value::Type::Dictionary, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const JSONElement element = root[c.key];
        EXPECT_EQ(element.type(), c.type);
        EXPECT_EQ(element.integerValue(), c.integer);
        EXPECT_EQ(element.doubleValue(), c.real);
        // Being a number goes with having an integer reading, so a Bool counts as one while null,
        // strings and containers do not.
        EXPECT_EQ(element.isNumber(), c.integer.has_value());
        // For the missing key both sides must come out as null, so conversion agrees with the
        // value tree there too.
        EXPECT_EQ(element.value(), root.value()[c.key]);
    }
    // In the raw literal the escape reaches the parser undecoded; here the C++ compiler turns it
    // into the character, so this checks the parser's own unescaping.
    EXPECT_EQ(root["s"].string(), "caf\u00e9");
    // The explicit length 3 keeps the embedded NUL; built from the bare pointer, the expected view
    // would stop after "a".
    EXPECT_EQ(root["nul"].string(), std::string_view("a\0b", 3));
    EXPECT_FALSE(root["i"].string());
    EXPECT_EQ(root["a"].count(), 3u);
    EXPECT_EQ(root["a"].elements()[1].string(), "x");
    EXPECT_TRUE(root["a"].elements()[2].isDictionary());
    EXPECT_EQ(root["o"]["k"].string(), "v");
    // Lookups through a missing value or one of another kind find nothing, without failing.
    EXPECT_TRUE(root["missing"]["deeper"].isNull());
    EXPECT_TRUE(root["a"]["k"].isNull());
    EXPECT_TRUE(root["s"].elements().empty());
    EXPECT_TRUE(root["a"].members().empty());
    EXPECT_EQ(root["s"].count(), 0u);
    // Sameness is of place, not of content.
    EXPECT_TRUE(root["o"].isSameElement(root["o"]));
    EXPECT_FALSE(root["o"].isSameElement(root["a"].elements()[2]));
    // Both elements hold -5 but belong to different documents. The temporary document lives until
    // the end of the full expression, so its element is still usable during the comparison.
    EXPECT_FALSE(root["i"].isSameElement(read(R"({"i":-5})").root()["i"]));
    EXPECT_TRUE(root["missing"].isSameElement(JSONElement()));
}

TEST(JSONDocument, RepeatedKeysMeanTheirLastValueAndMembersComeInKeyOrder) {
    const auto document = read(R"({"b": 1, "a": 2, "\u00e9": 3, "B": 4, "b": 5, "a": 6, "": 7})");
    const JSONElement root = document.root();
    EXPECT_EQ(root["b"].integerValue(), 5);
    EXPECT_EQ(root["a"].integerValue(), 6);
    // Seven members collapse to five keys, ordered by bytes: the empty key, "B" (0x42), "a"
    // (0x61), "b" (0x62), then the two-byte é starting with 0xC3.
    EXPECT_EQ(keysOf(root), (std::vector<std::string>{"", "B", "a", "b", "\u00e9"}));
    // Iteration must drop the earlier duplicates just as lookup does: index 2 is "a" with 6, not
    // 2, and index 3 is "b" with 5, not 1.
    EXPECT_EQ(root.members()[2].value.integerValue(), 6);
    EXPECT_EQ(root.members()[3].value.integerValue(), 5);
    EXPECT_EQ(root.count(), 5u);
    // Just as the dictionary the serialization makes.
    const Value value = root.value();
    std::vector<std::string> valueKeys;
    for (const auto& [key, item] : *value.dictionary()) valueKeys.push_back(key);
    EXPECT_EQ(keysOf(root), valueKeys);
    EXPECT_EQ(value["b"], Value(5));
}

TEST(JSONDocument, ReadsLikeTheSerialization) {
    struct Case {
        std::string text;
        bool fragments;
        bool ok;
    };
    // Covers a leading byte order mark, an invalid UTF-8 byte, an integer too large for 64 bits, a
    // top-level string with and without fragments allowed, empty and truncated text, and balanced
    // brackets nested 600 deep, which both readers must refuse.
    const Case cases[] = {
        {"\xEF\xBB\xBF{\"a\": 1}", false, true},
        {"{\"a\": \"b\xFF\"}", false, true},  // read with U+FFFD
        {"[123456789012345678901234]", false, true},
        {"\"text\"", false, false},
        {"\"text\"", true, true},
        {"", false, false},
        {"{\"a\":", false, false},
        {std::string(600, '[') + std::string(600, ']'), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto document = JSONDocument::read(c.text, {.fragmentsAllowed = c.fragments});
        auto value = ns::JSONSerialization::JSONObjectWithData(c.text, {.fragmentsAllowed = c.fragments});
        // These must be ASSERTs: the branches below dereference the results or ask for their
        // errors, which makes sense only when the outcome is the expected one.
        ASSERT_EQ(document.ok(), c.ok);
        ASSERT_EQ(value.ok(), c.ok);
        if (c.ok) {
            EXPECT_EQ(document->root().value(), *value);
        } else {
            EXPECT_EQ(document.error().code(), ns::kJSONReadCorruptError);
            EXPECT_EQ(document.error().userInfo(), value.error().userInfo());
        }
    }
    EXPECT_EQ(read("{\"a\": \"b\xFF\"}").root()["a"].string(), "b\uFFFD");
}

TEST(JSONDocument, KeysAfterNestedValuesOfEveryKindAreFound) {
    // Each member follows a value of another kind and size, so a lookup must step over it whole.
    const auto document = read(
        R"({"o":{"x":{"y":[1,{"z":2}]},"w":-1},"a":[[],[{}],[1.5,18446744073709551615,-9]],"i":7,)"
        R"("u":18446744073709551615,"d":-0.25,"t":true,"f":false,"n":null,"s":"\"q\"","e":{},"last":"end"})");
    const JSONElement root = document.root();
    // The results come back in the order the keys were asked for. Between "i" and "last" lie seven
    // members to step over, among them an escaped string and an empty object.
    const auto [o, a, i, last] = root.valuesForKeys<4>({"o", "a", "i", "last"});
    EXPECT_EQ(o["w"].integerValue(), -1);
    EXPECT_EQ(o["x"]["y"].elements()[1]["z"].integerValue(), 2);
    EXPECT_EQ(a.count(), 3u);
    EXPECT_EQ(a.elements()[2].elements()[2].integerValue(), -9);
    EXPECT_EQ(i.integerValue(), 7);
    EXPECT_EQ(last.string(), "end");
    EXPECT_EQ(root["last"].string(), "end");
    EXPECT_EQ(root["s"].string(), "\"q\"");
    EXPECT_EQ(root["e"].count(), 0u);
    EXPECT_EQ(root.count(), 11u);
    // Converting the whole tree catches a misstep inside a nested value that the single lookups
    // above would not touch.
    EXPECT_EQ(root.value(), *ns::JSONSerialization::JSONObjectWithData(std::string_view(
                                R"({"o":{"x":{"y":[1,{"z":2}]},"w":-1},"a":[[],[{}],[1.5,18446744073709551615,-9]],"i":7,)"
                                R"("u":18446744073709551615,"d":-0.25,"t":true,"f":false,"n":null,"s":"\"q\"","e":{},)"
                                R"("last":"end"})")));
}

TEST(JSONDocument, DataWithSpareRoomReadsInPlaceAsACopyReads) {
    const std::string text = R"({"name": "in place", "list": [1, 2, 3]})";
    const ns::Data exact(text.begin(), text.end());
    const ns::Data roomy = JSONDocument::readableCopy(exact);
    EXPECT_EQ(roomy, exact);
    // Equality above compares only contents, so the extra capacity past the end is checked
    // separately.
    EXPECT_GE(roomy.capacity() - roomy.size(), JSONDocument::kReadingPadding);
    // The same bytes are read from a buffer made without asking for room and from the padded one;
    // both must give the same tree.
    for (const ns::Data* data : {&exact, &roomy}) {
        auto document = JSONDocument::read(*data);
        ASSERT_TRUE(document.ok());
        EXPECT_EQ(document->root().value(), read(text).root().value());
    }
    // Text that must be read again (not UTF-8, huge integers) reads the same from spare room too.
    for (const std::string bad : {"{\"a\": \"b\xFF\"}", "[123456789012345678901234]", "{\"a\":"}) {
        SCOPED_TRACE(bad);
        const ns::Data copied = JSONDocument::readableCopy(ns::Data(bad.begin(), bad.end()));
        auto document = JSONDocument::read(copied);
        auto expected = ns::JSONSerialization::JSONObjectWithData(bad);
        // The truncated third text must fail in both readers, and then there is no value to
        // compare.
        ASSERT_EQ(document.ok(), expected.ok());
        if (document.ok()) {
            EXPECT_EQ(document->root().value(), *expected);
        }
    }
}

TEST(JSONDocument, DocumentsReadWhileAnotherIsHeldStayIntact) {
    auto first = read(R"({"name": "first", "list": [1, 2, 3]})");
    // Kept across the second read and the move below, to show that neither disturbs the parse it
    // points into.
    const JSONElement firstName = first.root()["name"];
    {
        // The thread's reused parser belongs to the first document; this one gets its own.
        auto second = read(R"({"name": "second"})");
        EXPECT_EQ(second.root()["name"].string(), "second");
        EXPECT_EQ(firstName.string(), "first");
    }
    // A document moved away keeps its parse; the one it left reads as missing.
    JSONDocument moved = std::move(first);
    EXPECT_EQ(moved.root()["list"].count(), 3u);
    // The element was taken from the first document, yet it stays valid because the parse itself
    // now belongs to the new owner.
    EXPECT_EQ(firstName.string(), "first");
    EXPECT_TRUE(first.root().isNull());  // NOLINT(bugprone-use-after-move): a moved document is empty
    // Assigning lets the parse held go; a large text gets a parser of its own.
    moved = read(R"({"name": "third"})");
    // From here on firstName must not be read, since the parse it refers to was released by the
    // assignment.
    EXPECT_EQ(moved.root()["name"].string(), "third");
    const std::string large = "[\"" + std::string(3 << 20, 'x') + "\"]";
    auto big = read(large);
    // 3 << 20 is 3145728 characters, so the full length shows that the large string was not cut
    // short.
    EXPECT_EQ(big.root().elements()[0].string()->size(), 3u << 20);
    EXPECT_EQ(moved.root()["name"].string(), "third");
}

}  // namespace
}  // namespace json_document_tests
