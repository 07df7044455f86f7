// Property lists whose few megabytes name millions of values: read as damaged instead of taking
// hundreds of megabytes (bench/PropertyListReadingBench.cpp times the refusal), while the writers
// refuse to write anything the readers would refuse.
#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/PropertyListSerialization.h"
#include "tests/platform/foundation/ExpandingPropertyLists.h"
#include "testing/LargestAllocation.h"

namespace property_list_memory_tests {
namespace {

using ns::PropertyListFormat;
using ns::PropertyListSerialization;
using ns::Value;

// Strings whose values take exactly 16 MiB, the most a list may hold, in an array of eight: the
// array's value and each string's value and bytes (with their terminator) count.
constexpr std::size_t kStringCount = 8;
constexpr std::size_t kLongestString = ((16u << 20) - sizeof(Value)) / kStringCount - sizeof(Value) - 1;

TEST(PropertyListMemory, ListsNamingMillionsOfValuesReadAsDamaged) {
    struct Case {
        const char* name;
        ns::Data data;
    };
    const Case cases[] = {
        {"binary: one-byte references to one empty string", kpltest::arrayOfReferencesToOneString(4'190'000)},
        {"XML: <true/> after <true/>", kpltest::xmlArrayOfTrue(4'190'000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::LargestAllocation largest;
        auto read = PropertyListSerialization::propertyListWithData(c.data);
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error().code(), ns::kPropertyListReadCorruptError);
        // No storage for millions of values was ever taken (tracked under the address sanitizer).
        EXPECT_LT(largest.bytes(), 32u << 20);
    }
    // A few thousand references to one string are an ordinary list.
    auto small = PropertyListSerialization::propertyListWithData(kpltest::arrayOfReferencesToOneString(5000));
    ASSERT_TRUE(small.ok()) << small.error().localizedDescription();
    EXPECT_EQ(small->array()->size(), 5000u - kpltest::kExpandingListOverhead);
}

TEST(PropertyListMemory, WritersRefuseWhatReadersWouldRefuseAndWriteTheRest) {
    const auto strings = [](std::size_t length) { return Value(Value::Array(kStringCount, Value(std::string(length, 'x')))); };
    for (PropertyListFormat format : {PropertyListFormat::Binary, PropertyListFormat::XML}) {
        SCOPED_TRACE(format == PropertyListFormat::Binary ? "binary" : "XML");
        auto most = PropertyListSerialization::dataWithPropertyList(strings(kLongestString), format);
        ASSERT_TRUE(most.ok()) << most.error().localizedDescription();
        auto read = PropertyListSerialization::propertyListWithData(*most);
        ASSERT_TRUE(read.ok()) << read.error().localizedDescription();
        EXPECT_EQ(read->array()->back().string()->size(), kLongestString);

        auto tooMany = PropertyListSerialization::dataWithPropertyList(strings(kLongestString + 1), format);
        ASSERT_FALSE(tooMany.ok());
        EXPECT_EQ(tooMany.error().code(), ns::kPropertyListWriteInvalidError);
    }
    // Dictionaries count their entries and keys: the same rule both ways.
    const std::string text(1000, 'x');
    Value::Dictionary entries;
    for (int i = 0; entries.size() < 14000; ++i) entries.emplace("key number " + std::to_string(i), Value(text));
    auto written = PropertyListSerialization::dataWithPropertyList(Value(entries), PropertyListFormat::XML);
    ASSERT_TRUE(written.ok());
    EXPECT_TRUE(PropertyListSerialization::propertyListWithData(*written).ok());
    for (int i = 0; entries.size() < 15000; ++i) entries.emplace("more number " + std::to_string(i), Value(text));
    EXPECT_FALSE(PropertyListSerialization::dataWithPropertyList(Value(entries), PropertyListFormat::XML).ok());

    // An archive: refused when written, not when read.
    auto archive = ns::KeyedArchiver::archivedDataWithRootObject(strings(kLongestString + 1));
    ASSERT_FALSE(archive.ok());
    EXPECT_EQ(archive.error().code(), ns::kCoderInvalidValueError);
    auto smaller = ns::KeyedArchiver::archivedDataWithRootObject(strings(kLongestString / 2));
    ASSERT_TRUE(smaller.ok()) << smaller.error().localizedDescription();
    EXPECT_TRUE(ns::KeyedUnarchiver::unarchiveValueWithData(*smaller).ok());
}

}  // namespace
}  // namespace property_list_memory_tests
