#include "platform/services/JSONLinesFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "testing/TestEnvironment.h"

namespace json_lines_file_tests {
namespace {

class JSONLinesFileTests : public testing::TestEnvironment {};

ns::Value line(int n) { return ns::Value(ns::Value::Dictionary{{"n", ns::Value(static_cast<long long>(n))}, {"pad", ns::Value(std::string(30, 'p'))}}); }

std::vector<long long> numbers(const svc::JSONLinesFile& file) {
    std::vector<long long> result;
    for (const ns::Value& value : file.read()) result.push_back(value["n"].integerValue().value_or(-1));
    return result;
}

ino_t inode(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

TEST_F(JSONLinesFileTests, AppendsWithoutRewritingTheFile) {
    svc::JSONLinesFile file("Library/Log/lines.jsonl");
    ASSERT_TRUE(file.append({line(0)}));
    const ino_t first = inode(file.path());
    for (int n = 1; n < 50; ++n) ASSERT_TRUE(file.append({line(n)}));
    // A file rewritten and renamed into place would be a new file.
    EXPECT_EQ(inode(file.path()), first);
    EXPECT_EQ(numbers(file).size(), 50u);
    EXPECT_EQ(numbers(file).back(), 49);
}

TEST_F(JSONLinesFileTests, ABoundedFileDropsItsOldestLines) {
    svc::JSONLinesFile file("Library/Log/bounded.jsonl", 1000);
    for (int n = 0; n < 200; ++n) {
        ASSERT_TRUE(file.append({line(n), line(1000 + n)}));
        ASSERT_LE(std::filesystem::file_size(file.path()), 1000u) << n;
    }
    // The newest lines, whole and in order, with nothing missing between them.
    const auto kept = numbers(file);
    ASSERT_GE(kept.size(), 4u);
    EXPECT_EQ(kept.back(), 1199);
    for (std::size_t i = 0; i + 1 < kept.size(); i += 2) {
        EXPECT_EQ(kept[i] + 1000, kept[i + 1]);
        if (i + 2 < kept.size()) {
            EXPECT_EQ(kept[i] + 1, kept[i + 2]);
        }
    }
}

TEST_F(JSONLinesFileTests, ALineCutShortIsSkippedAndTheNextAppendStartsOnItsOwnLine) {
    svc::JSONLinesFile file("Library/Log/cut.jsonl");
    ASSERT_TRUE(file.append({line(1)}));
    std::ofstream(file.path(), std::ios::app) << "{\"n\":2,\"pa";
    ASSERT_TRUE(file.append({line(3)}));
    EXPECT_EQ(numbers(file), (std::vector<long long>{1, 3}));
}

}  // namespace
}  // namespace json_lines_file_tests
