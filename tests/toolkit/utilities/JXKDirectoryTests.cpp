/*
 * Checks that the JXK directory lookups create their folder below the home directory and return it
 * as a file URL, or nil when it cannot be created. The home comes from the test environment, and
 * one test replaces it with a plain file to force the failure.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/foundation/FileManager.h"
#include "testing/TestEnvironment.h"
#include "toolkit/utilities/JXK.h"

namespace jxk_directory_tests {
namespace {

namespace fs = std::filesystem;

class JXKDirectories : public testing::TestEnvironment {
protected:
    // Read once while the fixture is being built, after its base class, so it keeps the original
    // home even when a test moves the home elsewhere.
    const fs::path root_ = homeDirectory();
};

TEST_F(JXKDirectories, FoldersOfTheHomeAreMadeAndGivenAsFileURLs) {
    struct Case {
        // A plain function pointer lets one loop run the three lookups, which share this
        // signature.
        std::optional<ns::URL> (*lookup)();
        fs::path folder;
    };
    const Case cases[] = {
        {&JXK::URLForDocumentsDirectory, root_ / "Documents"},
        {&JXK::URLForCachesDirectory, root_ / "Library" / "Caches"},
        {&JXK::URLForTemporaryDirectory, root_ / "tmp"},
    };
    for (const Case& c : cases) {
        const std::optional<ns::URL> url = c.lookup();
        ASSERT_TRUE(url.has_value()) << c.folder;
        EXPECT_TRUE(url->isFileURL());
        EXPECT_EQ(url->path(), c.folder.string());
        // Checked after the lookup, since the call itself has to leave the folder in place.
        EXPECT_TRUE(fs::is_directory(c.folder));
    }
}

TEST_F(JXKDirectories, AFolderThatCannotBeMadeGivesNil) {
    // The home is a plain file, so nothing can be made beneath it.
    const fs::path blocked = root_ / "blocked";
    std::ofstream(blocked) << "not a folder";
    // The file must exist before the home is pointed at it; a missing path could simply be created
    // as a folder and the lookups would succeed.
    ns::FileManager::defaultManager()->setHomeDirectory(blocked.string());
    EXPECT_EQ(JXK::URLForDocumentsDirectory(), std::nullopt);
    EXPECT_EQ(JXK::URLForCachesDirectory(), std::nullopt);
}

}  // namespace
}  // namespace jxk_directory_tests
