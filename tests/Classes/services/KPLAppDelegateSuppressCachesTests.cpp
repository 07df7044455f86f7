/*
 * These tests cover the removal of thumbnails from old cache folders, whose names are derived from
 * fixed names, the sections catalog and the parameters. The fixture writes the catalog into the
 * test bundle, and the tests fill the Caches folder and look at what is left after a run. A run
 * leaves a mark per folder in the user defaults, and a marked folder is skipped by later runs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Classes/Models/Section/KPLSection.h"
#include "Classes/services/KPLAppDelegate+SuppressCaches.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/Classes/MainBundleFixture.h"

namespace kpl_app_delegate_suppress_caches_tests {
namespace {

namespace fs = std::filesystem;
using Dictionary = ns::Value::Dictionary;
using Array = ns::Value::Array;
namespace suppress = KPLAppDelegateSuppressCaches;

class KPLAppDelegateSuppressCachesTests : public kpltest::MainBundleFixture {
protected:
    KPLAppDelegateSuppressCachesTests() {
        // One entry has a code but no category and the other a category but no code, which gives
        // one folder name with 7 and one with NO_SECTION. The category x shows up in neither.
        writePlist("Sections.plist", Array{Dictionary{{"code", 7}}, Dictionary{{"category", "x"}}});
    }
    std::vector<std::string> names() const {
        std::vector<std::string> result;
        for (const auto& url : suppress::suppressableCacheURLs()) result.push_back(url.lastPathComponent());
        return result;
    }
    fs::path caches() const { return ns::FileManager::defaultManager()->cachesDirectory(); }
};

TEST_F(KPLAppDelegateSuppressCachesTests, ListsTheFixedFoldersThenOnePerSection) {
    EXPECT_EQ(names(), (std::vector<std::string>{"KPLGroupOfSectionsNewsViewController-ThumbsCache",
                                                 "KPLNewsViewController-Search-ThumbsCache",
                                                 "KPLNewsViewController-kpl-demo.example-7-NO_CATEGORY-ThumbsCache",
                                                 "KPLNewsViewController-NO_SECTION-NO_CATEGORY-ThumbsCache"}));
    setParameters({{"KPLBaseHost", "h"}, {"KPLAppNewsCategory", "kpl"}});
    // Indexes 0 and 1 are the fixed folders, so 2 is the section with code 7. Host and category in
    // its name come from the parameters: h, 7 and kpl.
    EXPECT_EQ(names()[2], "KPLNewsViewController-h-7-kpl-ThumbsCache");
    EXPECT_EQ(suppress::suppressableCacheURLs()[2].path(), (caches() / names()[2]).string());

    // A code that would leave the Caches folder names no folder.
    writePlist("Sections.plist", Array{Dictionary{{"code", "../../Documents"}}});
    EXPECT_EQ(names().size(), 2u);
}

// The old folders' thumbnails go once; what else is in such a folder is someone's and stays.
TEST_F(KPLAppDelegateSuppressCachesTests, EachFolderLosesItsThumbnailsOnceEvenIfTheyComeBack) {
    const std::string league = "KPLNewsViewController-kpl-demo.example-7-NO_CATEGORY-ThumbsCache";
    const std::string thumbnail = "a9993e364706816aba3e25717850c26c9cd0d89d";
    // This creates the league folder as well as sub, so the files below can be written into it.
    fs::create_directories(caches() / league / "sub");
    std::ofstream(caches() / league / thumbnail) << "png";
    std::ofstream(caches() / league / "notes.txt") << "mine";
    fs::create_directories(caches() / "KPLNewsViewController-Search-ThumbsCache");
    std::ofstream(caches() / "KPLNewsViewController-Search-ThumbsCache" / thumbnail) << "png";
    fs::create_directories(caches() / "KPLNewsViewController-ThumbsCache");  // the folder in use now
    std::ofstream(caches() / "KPLNewsViewController-ThumbsCache" / thumbnail) << "png";

    suppress::beginSuppressingOldCaches();
    // The checks wait for the main loop to go idle, because the work need not be finished when
    // beginSuppressingOldCaches returns.
    runUntilIdle();
    EXPECT_FALSE(fs::exists(caches() / league / thumbnail));
    EXPECT_TRUE(fs::is_regular_file(caches() / league / "notes.txt"));
    EXPECT_TRUE(fs::is_directory(caches() / league / "sub"));
    EXPECT_FALSE(fs::exists(caches() / "KPLNewsViewController-Search-ThumbsCache" / thumbnail));
    EXPECT_TRUE(fs::exists(caches() / "KPLNewsViewController-ThumbsCache" / thumbnail));
    const auto defaults = ns::UserDefaults::standardUserDefaults();
    // The mark's key is the prefix followed by the folder's name, so each folder is remembered
    // separately.
    EXPECT_TRUE(defaults->boolForKey("KPLSuppressedCaches." + league));
    // Missing folders are marked all the same.
    EXPECT_TRUE(defaults->boolForKey("KPLSuppressedCaches.KPLGroupOfSectionsNewsViewController-ThumbsCache"));

    // The same thumbnail is put back into a folder already marked; the second run must leave it
    // alone.
    std::ofstream(caches() / league / thumbnail) << "png";
    suppress::beginSuppressingOldCaches();
    runUntilIdle();
    EXPECT_TRUE(fs::exists(caches() / league / thumbnail));
}

TEST_F(KPLAppDelegateSuppressCachesTests, WithoutASectionsCatalogTheFixedFoldersStillGo) {
    fs::remove(bundlePath() / "Sections.plist");
    fs::create_directories(caches() / "KPLGroupOfSectionsNewsViewController-ThumbsCache");
    std::ofstream(caches() / "KPLGroupOfSectionsNewsViewController-ThumbsCache" / "a9993e364706816aba3e25717850c26c9cd0d89d") << "png";
    ::testing::internal::CaptureStderr();
    // Standard error is captured around this run and discarded, so nothing printed about the
    // missing catalog reaches the test output.
    suppress::beginSuppressingOldCaches();
    runUntilIdle();
    ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(fs::exists(caches() / "KPLGroupOfSectionsNewsViewController-ThumbsCache" / "a9993e364706816aba3e25717850c26c9cd0d89d"));
    // The error shows that the run really met a missing catalog and did not work from one read
    // earlier.
    EXPECT_TRUE(KPLSection::catalogError().has_value());
}

}  // namespace
}  // namespace kpl_app_delegate_suppress_caches_tests
