/*
 * Checks how a bundle finds files, localized strings, images, nested bundles and property lists,
 * using a folder of prepared resources. The fixture points the process-wide main bundle at that
 * folder before each test and clears it afterwards. The lookup rules are tables of cases run
 * through one call, with file paths compared relative to the bundle so that the expected values do
 * not depend on where the sources lie. The last test sets the path and the environment variable
 * itself to show which one wins.
 */
#include "platform/foundation/Bundle.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/foundation/SharedInstance.h"
#include "testing/SourcePaths.h"

namespace bundle_tests {
namespace {

using ns::Bundle;

const std::string kFixture = ::testing::fixturesDir() + "/foundation/MainBundle";

class BundleTest : public ::testing::Test {
protected:
    BundleTest() {
        // The path has to be set before the main bundle is asked for, since the bundle takes its
        // folder from it.
        Bundle::setMainBundlePath(kFixture);
        main = Bundle::mainBundle();
    }
    ~BundleTest() override {
        // The path and the shared instances outlive a test object, so both are reset here to keep
        // one test's bundles out of the next.
        Bundle::setMainBundlePath("");
        ns::resetSharedInstances();
    }

    // Turns base + "/data/feed.json" into "data/feed.json" and keeps a missing path as nullopt. A
    // path not under base comes back marked "outside: ", so it cannot match an expected value and
    // the failure shows where it led. The slash added to base keeps a sibling folder with the same
    // prefix from counting as inside.
    static std::optional<std::string> relative(const std::optional<std::string>& path, const std::string& base) {
        if (!path) return std::nullopt;
        if (path->rfind(base + "/", 0) != 0) return "outside: " + *path;
        return path->substr(base.size() + 1);
    }

    std::shared_ptr<Bundle> main;
};

TEST_F(BundleTest, FindsResourcesInTheFolderThenInItsEnglishLocalization) {
    struct Case {
        const char* name;
        const char* type;
        const char* subdirectory;
        std::optional<std::string> expected;
    };
    // The extension may come with or without its dot, or within the name. Errors.strings is found
    // through en.lproj although the caller names no localization. The "../MainBundle" rows would
    // lead back to the existing Parameters.plist, so their nullopt shows that climbing out is
    // refused, not that the file is absent.
    const Case cases[] = {
        {"Parameters", "plist", "", "Parameters.plist"},
        {"Parameters", ".plist", "", "Parameters.plist"},
        {"Parameters.plist", "", "", "Parameters.plist"},
        {"Errors", "strings", "", "en.lproj/Errors.strings"},
        {"feed", "json", "data", "data/feed.json"},
        {"KP&L", "bundle", "", "KP&L.bundle"},
        {"Missing", "plist", "", std::nullopt},
        {"", "plist", "", std::nullopt},
        {"../MainBundle/Parameters", "plist", "", std::nullopt},
        {"Parameters", "plist", "../MainBundle", std::nullopt},
        {"/etc/passwd", "", "", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(relative(main->pathForResource(c.name, c.type, c.subdirectory), kFixture), c.expected) << c.name;
    }
    auto url = main->URLForResource("Parameters", "plist");
    ASSERT_TRUE(url);
    EXPECT_TRUE(url->isFileURL());
    EXPECT_EQ(url->lastPathComponent(), "Parameters.plist");
}

TEST_F(BundleTest, LocalizedStringsFallBackToTheDefaultValueThenTheKey) {
    struct Case {
        const char* key;
        const char* value;
        const char* table;
        const char* expected;
    };
    // An empty table name reads the default table, which has ERROR but not NO_RESULTS; that key is
    // found only when Errors is named. A found entry beats the caller's default, and the key
    // itself comes back only when the default is empty.
    const Case cases[] = {
        {"ERROR", "", "", "Error"},
        {"ERROR", "Ignored default", "Localizable", "Error"},
        {"MISSING", "Default", "", "Default"},
        {"MISSING", "", "", "MISSING"},
        {"", "Default", "", "Default"},
        {"NO_RESULTS", "No Results default", "Errors", "No Results"},
        {"NO_RESULTS", "", "", "NO_RESULTS"},
        {"NUMBER", "", "", "NUMBER"},        // an entry that is no string is not a text
        {"ERROR", "Default", "Broken", "Default"},  // a table in the old text format reads as empty
        {"ERROR", "", "NoSuchTable", "ERROR"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(main->localizedString(c.key, c.value, c.table), c.expected) << c.key << " in " << c.table;
    }
}

TEST_F(BundleTest, ImagePathsFollowTheDoubleScaleRule) {
    struct Case {
        const char* name;
        double scale;
        std::optional<std::string> expected;
    };
    // The @2x suffix goes before the extension. At 2.0 a missing double-size file falls back to
    // the plain one (flat), but at 1.0 there is no fallback the other way: sharp has only its @2x
    // file and finds nothing. A scale of 1.1 still takes the plain file.
    const Case cases[] = {
        {"logo", 1.0, "logo.png"},
        {"logo", 1.1, "logo.png"},
        {"logo", 2.0, "logo@2x.png"},
        {"logo.png", 2.0, "logo@2x.png"},
        {"flat", 2.0, "flat.png"},
        {"sharp", 1.0, std::nullopt},
        {"sharp", 2.0, "sharp@2x.png"},
        {"photo.jpg", 2.0, "photo@2x.jpg"},
        {"photo", 2.0, std::nullopt},  // no extension means png
        {"KP&L.bundle/img/arrow", 2.0, "KP&L.bundle/img/arrow@2x.png"},
        {"missing", 2.0, std::nullopt},
        {"", 2.0, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(relative(main->pathForImageNamed(c.name, c.scale), kFixture), c.expected)
            << c.name << " @" << c.scale;
    }
}

TEST_F(BundleTest, ResourceBundlesLiveInsideTheMainBundle) {
    auto resources = Bundle::bundleNamed("KP&L");
    ASSERT_TRUE(resources);
    EXPECT_EQ(resources->bundlePath(), kFixture + "/KP&L.bundle");
    EXPECT_EQ(resources->bundleName(), "KP&L");  // no Info.plist: the folder's name
    // Compares pointers, not contents: asking twice for the same name must give the same shared
    // bundle.
    EXPECT_EQ(resources, Bundle::bundleNamed("KP&L"));
    EXPECT_EQ(resources->localizedString("APPSTORERATING_YES", "Yes"), "Yes, rate it");
    EXPECT_EQ(resources->localizedString("ERROR", "Error default"), "Error default");  // tables are per bundle
    EXPECT_EQ(relative(resources->pathForImageNamed("img/arrow", 1.0), resources->bundlePath()), "img/arrow.png");
    EXPECT_FALSE(Bundle::bundleNamed("Nope"));
    // Neither a name that climbs out of the main bundle nor a path to a plain file yields a
    // bundle, even though both exist on disk.
    EXPECT_FALSE(Bundle::bundleNamed("../MainBundle"));
    EXPECT_FALSE(Bundle::bundleWithPath(kFixture + "/Parameters.plist"));
}

TEST_F(BundleTest, InformationDictionaryAndPropertyListResources) {
    EXPECT_EQ(main->bundleName(), "Fixture App");
    EXPECT_EQ(main->objectForInfoDictionaryKey("CFBundleVersion"), ns::Value("2.9.0"));
    // An absent key gives a null value, not an error, unlike the property list lookups below.
    EXPECT_TRUE(main->objectForInfoDictionaryKey("Missing").isNull());

    auto parameters = main->propertyListResource("Parameters");
    ASSERT_TRUE(parameters.ok());
    EXPECT_EQ((*parameters)["BaseHost"], ns::Value("www.example.com"));
    // The two failures must stay distinguishable: a list that is not there reports no such file,
    // while one that is there but cannot be parsed reports corrupt data.
    auto missing = main->propertyListResource("Missing");
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().is(ns::kCocoaErrorDomain, ns::kFileNoSuchFileError));
    auto broken = main->propertyListResource("Broken");
    ASSERT_FALSE(broken.ok());
    EXPECT_EQ(broken.error().code(), ns::kPropertyListReadCorruptError);
}

TEST_F(BundleTest, TheMainBundleFolderComesFromTheProgramTheEnvironmentOrTheBuild) {
    // An empty path undoes the one the fixture set, which would otherwise take precedence over the
    // environment and the build's folder.
    Bundle::setMainBundlePath("");
    EXPECT_EQ(Bundle::mainBundlePath(), ::testing::sourceDir() + "/resources/main");
    ::setenv("KPL_MAIN_BUNDLE", kFixture.c_str(), 1);
    EXPECT_EQ(Bundle::mainBundlePath(), kFixture);
    // The environment variable is still set here, so this shows that the program's own path wins
    // over it.
    Bundle::setMainBundlePath("/somewhere/else");
    EXPECT_EQ(Bundle::mainBundlePath(), "/somewhere/else");
    ::unsetenv("KPL_MAIN_BUNDLE");

    // A main bundle whose folder is missing still exists; it finds nothing.
    auto missing = Bundle::mainBundle();
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->bundlePath(), "/somewhere/else");
    EXPECT_FALSE(missing->pathForResource("Parameters", "plist"));
    EXPECT_EQ(missing->localizedString("ERROR", "Error"), "Error");
}

}  // namespace
}  // namespace bundle_tests
