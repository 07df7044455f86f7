/*
 * Checks that reading an array element out of range, or the first of an empty array, gives an
 * empty value instead of failing.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/additions/NSArray+KPLAdditions.h"

namespace ns_array_kpl_additions_tests {
namespace {

TEST(NSArrayKPLAdditions, SafeAccessGivesNilOutOfRange) {
    const std::vector<std::shared_ptr<std::string>> items{std::make_shared<std::string>("a"),
                                                          std::make_shared<std::string>("b")};
    EXPECT_EQ(KPLAdditions::safeObjectAtIndex(items, -1), nullptr);
    EXPECT_EQ(KPLAdditions::safeObjectAtIndex(items, 2), nullptr);
    EXPECT_EQ(*KPLAdditions::safeObjectAtIndex(items, 1), "b");
    EXPECT_EQ(*KPLAdditions::firstObject(items), "a");
    // What "nothing" looks like follows the element type: a null pointer, nullopt for int, or a
    // null ns::Value.
    EXPECT_EQ(KPLAdditions::firstObject(std::vector<std::shared_ptr<std::string>>{}), nullptr);
    EXPECT_EQ(KPLAdditions::firstObject(std::vector<int>{}), std::nullopt);
    EXPECT_TRUE(KPLAdditions::firstObject(ns::Value::Array{}).isNull());
}

}  // namespace
}  // namespace ns_array_kpl_additions_tests
