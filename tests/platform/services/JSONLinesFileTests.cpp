#include "platform/services/JSONLinesFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "testing/LargestAllocation.h"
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
    svc::JSONLinesFile file(ns::FileManager::HomeFolder::Library, "Log/lines.jsonl");
    ASSERT_TRUE(file.append({line(0)}));
    const ino_t first = inode(file.path());
    for (int n = 1; n < 50; ++n) ASSERT_TRUE(file.append({line(n)}));
    // A file rewritten and renamed into place would be a new file.
    EXPECT_EQ(inode(file.path()), first);
    EXPECT_EQ(numbers(file).size(), 50u);
    EXPECT_EQ(numbers(file).back(), 49);
}

TEST_F(JSONLinesFileTests, ABoundedFileDropsItsOldestLines) {
    svc::JSONLinesFile file(ns::FileManager::HomeFolder::Library, "Log/bounded.jsonl", 1000);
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
    svc::JSONLinesFile file(ns::FileManager::HomeFolder::Library, "Log/cut.jsonl");
    ASSERT_TRUE(file.append({line(1)}));
    std::ofstream(file.path(), std::ios::app) << "{\"n\":2,\"pa";
    ASSERT_TRUE(file.append({line(3)}));
    EXPECT_EQ(numbers(file), (std::vector<long long>{1, 3}));
}

// A record grown past any size (a gigabyte, or one endless line) was read whole to drop its
// oldest lines, and by `read`. Now the drop reads only the newest lines it keeps, and `read` takes
// the file a piece at a time, skipping a line longer than any written.
TEST_F(JSONLinesFileTests, AHugeFileIsNeverReadWhole) {
    svc::JSONLinesFile bounded(ns::FileManager::HomeFolder::Library, "Log/bounded.jsonl", 1000);
    ASSERT_TRUE(bounded.append({line(0)}));
    const auto huge = [](const std::string& path) {
        // Zeros, no line end: one line as long as the file.
        ASSERT_EQ(::truncate(path.c_str(), 64ll << 20), 0);
    };
    huge(bounded.path());
    testing::LargestAllocation largest;
    ASSERT_TRUE(bounded.append({line(1)}));
    EXPECT_LT(largest.bytes(), 64u * 1024);
    EXPECT_EQ(numbers(bounded), (std::vector<long long>{1}));
    EXPECT_LE(std::filesystem::file_size(bounded.path()), 500u);

    svc::JSONLinesFile unbounded(ns::FileManager::HomeFolder::Library, "Log/unbounded.jsonl");
    ASSERT_TRUE(unbounded.append({line(2)}));
    huge(unbounded.path());
    std::ofstream(unbounded.path(), std::ios::app) << "\n{\"n\":3}\n";
    testing::LargestAllocation reading;
    EXPECT_EQ(numbers(unbounded), (std::vector<long long>{2, 3}));
    EXPECT_LT(reading.bytes(), 2 * svc::JSONLinesFile::kMaximumLineLength);
}

// What `read` would skip is not written.
TEST_F(JSONLinesFileTests, ALineLongerThanAnyReadIsRefused) {
    svc::JSONLinesFile file(ns::FileManager::HomeFolder::Library, "Log/lines.jsonl");
    ASSERT_TRUE(file.append({line(1)}));
    const ns::Value tooLong(ns::Value::Dictionary{{"text", std::string(svc::JSONLinesFile::kMaximumLineLength, 'x')}});
    const auto appended = file.append({line(2), tooLong});
    ASSERT_FALSE(appended.ok());
    EXPECT_NE(appended.error().localizedDescription().find("a line would take "), std::string::npos);
    EXPECT_EQ(numbers(file), (std::vector<long long>{1}));
}

// What a rewrite killed before its rename left beside the file goes at the first append; nothing
// else does, not even a name without the mark, which may be a person's backup.
TEST_F(JSONLinesFileTests, TheFirstAppendRemovesTheFilesAbandonedTemporaryFiles) {
    svc::JSONLinesFile file(ns::FileManager::HomeFolder::Library, "Log/lines.jsonl", 1000);
    const std::string folder = std::filesystem::path(file.path()).parent_path().string() + "/";
    std::filesystem::create_directories(folder);
    const std::vector<std::pair<std::string, bool>> names = {
        {".lines.jsonl.Ab12Cd.kpltmp", false}, {".lines.jsonl.Xy34Zw", true}, {".lines.jsonl.backup", true},
        {".notes.backup", true},               {".other.jsonl.Ab12Cd.kpltmp", true}};
    for (const auto& [name, kept] : names) std::ofstream(folder + name) << "half a write";
    ASSERT_TRUE(file.append({line(1)}));
    for (const auto& [name, kept] : names) EXPECT_EQ(std::filesystem::exists(folder + name), kept) << name;
}

}  // namespace
}  // namespace json_lines_file_tests
