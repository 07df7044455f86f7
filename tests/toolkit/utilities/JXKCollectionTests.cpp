/*
 * Checks the array and data helpers of JXK: lookup by index, reversing, mapping through a block,
 * hashing, hexadecimal text and byte enumeration. The overloads share the names array and data and
 * are chosen by the type of the second argument. Blocks steer the loops through reference flags,
 * so the tests record which elements were visited as well as what came out.
 */
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/utilities/JXK.h"

namespace jxk_collection_tests {
namespace {

TEST(JXKArray, LookupGivesNilOutsideTheArray) {
    const std::vector<int> numbers{10, 20, 30};
    // Indexes are signed. A negative one must be rejected as such, because converted to an
    // unsigned type it would become a huge position.
    for (std::int64_t index : std::initializer_list<std::int64_t>{-1, 3, 1000, std::numeric_limits<std::int64_t>::min()}) {
        EXPECT_EQ(JXK::array(numbers, index), std::nullopt) << index;
    }
    EXPECT_EQ(JXK::array(numbers, 0), 10);
    EXPECT_EQ(JXK::array(numbers, 2), 30);

    // Pointers and dynamic values are their own nil.
    const std::vector<std::shared_ptr<int>> pointers{std::make_shared<int>(1)};
    // For element types that have a nil of their own the lookup returns that nil directly, with no
    // optional around it.
    EXPECT_EQ(JXK::array(pointers, 1), nullptr);
    EXPECT_EQ(*JXK::array(pointers, 0), 1);
    const ns::Value::Array values{ns::Value("a")};
    EXPECT_TRUE(JXK::array(values, -1).isNull());
    EXPECT_EQ(JXK::array(values, 0), ns::Value("a"));
}

TEST(JXKArray, ReverseTransformAndOthers) {
    const std::vector<std::string> words{"a", "b", "c"};
    EXPECT_EQ(JXK::array(words, JXKArrayTransformReverse), (std::vector<std::string>{"c", "b", "a"}));
    // Values other than the reverse transform leave the order as it is instead of failing.
    EXPECT_EQ(JXK::array(words, static_cast<JXKArrayTransform>(0)), words);
    EXPECT_EQ(JXK::array(words, static_cast<JXKArrayTransform>(2)), words);
    EXPECT_TRUE(JXK::array(std::vector<int>{}, JXKArrayTransformReverse).empty());
}

TEST(JXKArray, MapSkipsStopsAndKeepsNilAnswers) {
    const ns::Value::Array four{1, 2, 3, 4};
    // Skipping the second and fourth and answering nil for the others keeps two nils.
    const auto nils = JXK::array(four, [](const ns::Value&, std::size_t index, bool& skip, bool&) {
        // Indexes 1 and 3 are skipped, so 0 and 2 remain. A nil answer counts as an element; only
        // the skip flag leaves one out.
        skip = index % 2 == 1;
        return ns::Value();
    });
    ASSERT_EQ(nils.size(), 2u);
    EXPECT_TRUE(nils[0].isNull() && nils[1].isNull());

    // Stop on the first element: that answer is not added.
    const auto none = JXK::array(four, [](const ns::Value& v, std::size_t, bool&, bool& stop) {
        stop = true;
        return v;
    });
    EXPECT_TRUE(none.empty());

    // Stop in the middle keeps what came before.
    std::vector<std::size_t> seen;
    const auto firstTwo = JXK::array(four, [&](const ns::Value& v, std::size_t index, bool&, bool& stop) {
        seen.push_back(index);
        // The block still runs for index 2, but its answer is dropped because stop is set, and
        // index 3 is never visited. The result is therefore 1 and 2 although three indexes were
        // seen.
        stop = index == 2;
        return v;
    });
    EXPECT_EQ(firstTwo, (ns::Value::Array{1, 2}));
    EXPECT_EQ(seen, (std::vector<std::size_t>{0, 1, 2}));

    // The answer may be of another type.
    const auto texts = JXK::array(std::vector<int>{1, 2}, [](const int& n, std::size_t, bool&, bool&) {
        return std::to_string(n * 10);
    });
    EXPECT_EQ(texts, (std::vector<std::string>{"10", "20"}));
}

TEST(JXKArray, MapWithoutBlockGivesTheArrayItself) {
    const std::vector<int> numbers{1, 2, 3};
    // An empty function has nothing to call, so the input comes back unchanged. This needs the
    // answer type to equal the element type, as it does here.
    const std::function<int(const int&, std::size_t, bool&, bool&)> noBlock;
    EXPECT_EQ(JXK::array(numbers, noBlock), numbers);
    int calls = 0;
    const auto empty = JXK::array(std::vector<int>{}, [&](const int& n, std::size_t, bool&, bool&) {
        ++calls;
        return n;
    });
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(calls, 0);
}

TEST(JXKData, SHA1DigestAndPassThrough) {
    const ns::Data abc{'a', 'b', 'c'};
    const ns::Data digest = JXK::data(abc, JXKDataTransformSHA1);
    // SHA-1 gives 160 bits, which is 20 bytes and 40 hexadecimal digits. Empty input has a digest
    // too and is not treated as missing.
    ASSERT_EQ(digest.size(), 20u);
    EXPECT_EQ(JXK::stringHexadecimalRepresentationOfData(digest), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(JXK::stringHexadecimalRepresentationOfData(JXK::data({}, JXKDataTransformSHA1)),
              "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(JXK::data(abc, static_cast<JXKDataTransform>(0)), abc);
}

TEST(JXKData, HexadecimalTextIsLowerCaseTwoDigitsPerByte) {
    // 0x00 and 0x0F show that the leading zero is kept, so the text is exactly twice as long as
    // the data.
    EXPECT_EQ(JXK::stringHexadecimalRepresentationOfData({0x00, 0xAB, 0x0F, 0xFF}), "00ab0fff");
    EXPECT_EQ(JXK::stringHexadecimalRepresentationOfData({}), "");
}

TEST(JXKData, EnumeratesBytesUntilStopped) {
    std::vector<std::pair<std::uint8_t, std::size_t>> seen;
    JXK::data(ns::Data{7, 8, 9}, [&](std::uint8_t byte, std::size_t index, bool& stop) {
        seen.emplace_back(byte, index);
        // The flag is looked at after the call: byte 8 is still delivered, byte 9 is not.
        stop = byte == 8;
    });
    EXPECT_EQ(seen, (std::vector<std::pair<std::uint8_t, std::size_t>>{{7, 0}, {8, 1}}));
    JXK::data(ns::Data{1}, JXK::ByteBlock{});  // an empty block does nothing
}

}  // namespace
}  // namespace jxk_collection_tests
