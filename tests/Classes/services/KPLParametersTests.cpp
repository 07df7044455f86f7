/*
 * Checks how KPLParameters finds Parameters.plist in the main bundle, keeps what it loaded and
 * converts raw property-list values into colours, sizes, booleans and the secret text. Lookups go
 * through a process-wide shared instance, so the fixture gives each of its tests a bundle folder
 * of its own and clears that instance before and after. A test writes a file first and looks keys
 * up second, since a load that succeeded is not repeated. The conversion tests call static
 * functions and need no bundle. The last test reads the file in the source tree directly and holds
 * its keys against a table.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Classes/services/KPLParameters.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyListSerialization.h"
#include "platform/foundation/SharedInstance.h"
#include "testing/SourcePaths.h"

namespace kpl_parameters_tests {
namespace {

namespace fs = std::filesystem;
using Dictionary = ns::Value::Dictionary;

// A main bundle of its own in a temporary folder, and a fresh shared instance.
class KPLParametersTest : public ::testing::Test {
protected:
    // The bundle path is set before the shared instances are reset, so that whatever instance is
    // made next looks into the new folder. An ASSERT that fails here keeps the test body from
    // running.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kpl-parameters-XXXXXX").string();
        // mkdtemp overwrites the six X characters in place, which is why pattern is a mutable
        // string and is read again afterwards as the folder's real name.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        bundle_ = pattern;
        ns::Bundle::setMainBundlePath(bundle_.string());
        ns::resetSharedInstances();
    }
    void TearDown() override {
        // The instance holding this folder's values is dropped first. Otherwise the next test
        // could be answered from a file that no longer exists.
        ns::resetSharedInstances();
        ns::Bundle::setMainBundlePath("");
        fs::remove_all(bundle_);
    }
    // Replaces any earlier Parameters.plist in the bundle folder. The stream is a temporary, so it
    // is flushed and closed when its statement ends and a lookup right after the call sees the
    // whole file. A failed ASSERT leaves only this helper, not the calling test.
    void writeParameters(const Dictionary& parameters) {
        const ns::Result<ns::Data> data = ns::PropertyListSerialization::dataWithPropertyList(
            ns::Value(parameters), ns::PropertyListFormat::XML);
        ASSERT_TRUE(data.ok());
        std::ofstream(bundle_ / "Parameters.plist", std::ios::binary)
            .write(reinterpret_cast<const char*>(data->data()), static_cast<std::streamsize>(data->size()));
    }
    fs::path bundle_;
};

TEST_F(KPLParametersTest, AnswersTheValuesOfTheFile) {
    writeParameters({{"KPLBaseHost", "Example.org"}, {"KPLAdvertisingSupported", false}});
    EXPECT_EQ(KPLParameters::parameterForKey("KPLBaseHost"), ns::Value("Example.org"));
    EXPECT_EQ(KPLParameters::parameterForKey("KPLAdvertisingSupported"), ns::Value(false));
    // A key absent from a loaded file gives a null value, the same answer as when there is no
    // file.
    EXPECT_TRUE(KPLParameters::parameterForKey("KPLMissing").isNull());
    // Two calls must give the same object, not two equal ones built from the same file.
    EXPECT_EQ(KPLParameters::sharedInstance(), KPLParameters::sharedInstance());
}

// The order of steps is the point: a lookup without a file must not leave an empty instance
// behind, while a lookup that loaded a file fixes its values. The second file is therefore ignored
// and "first.example" stays until the shared instances are reset.
TEST_F(KPLParametersTest, AMissingFileIsTriedAgainButALoadedOneIsKept) {
    EXPECT_TRUE(KPLParameters::parameterForKey("KPLBaseHost").isNull());
    writeParameters({{"KPLBaseHost", "first.example"}});
    EXPECT_EQ(KPLParameters::parameterForKey("KPLBaseHost"), ns::Value("first.example"));
    writeParameters({{"KPLBaseHost", "second.example"}});
    EXPECT_EQ(KPLParameters::parameterForKey("KPLBaseHost"), ns::Value("first.example"));
}

TEST_F(KPLParametersTest, UnreadableOrNonDictionaryFilesAnswerNil) {
    // The text stops after a key, with the dictionary still open, so it cannot be parsed. The
    // answer is null rather than a partly filled dictionary.
    std::ofstream(bundle_ / "Parameters.plist") << "<plist><dict><key>KPLBaseHost</key>";
    EXPECT_TRUE(KPLParameters::parameterForKey("KPLBaseHost").isNull());

    // An array is a well-formed property list, so parsing succeeds here and only the check of the
    // top-level kind can refuse it.
    const ns::Result<ns::Data> array = ns::PropertyListSerialization::dataWithPropertyList(
        ns::Value(ns::Value::Array{"KPLBaseHost"}), ns::PropertyListFormat::XML);
    ASSERT_TRUE(array.ok());
    std::ofstream(bundle_ / "Parameters.plist", std::ios::binary)
        .write(reinterpret_cast<const char*>(array->data()), static_cast<std::streamsize>(array->size()));
    EXPECT_TRUE(KPLParameters::parameterForKey("KPLBaseHost").isNull());
}

TEST_F(KPLParametersTest, AnInstalledInstanceIsAnsweredWithoutAFile) {
    // The bundle folder holds no Parameters.plist in this test, so "Test" can only come from the
    // instance installed here.
    KPLParameters::setSharedInstance(std::make_shared<KPLParameters>(Dictionary{{"KPLAppName", "Test"}}));
    EXPECT_EQ(KPLParameters::parameterForKey("KPLAppName"), ns::Value("Test"));
}

TEST(KPLParametersConversion, Colours) {
    struct Case {
        ns::Value value;
        cg::Color expected;
    };
    // Within a dictionary a missing R, G or B counts as 0 and a missing A as 1, so {"R": 1}
    // becomes (1, 0, 0, 1) and an empty dictionary opaque black. A value that is not a dictionary
    // gives the clear colour instead, even an array of three numbers.
    const Case cases[] = {
        {Dictionary{{"R", 1}}, cg::Color(1, 0, 0, 1)},
        {Dictionary{}, cg::Color(0, 0, 0, 1)},
        {Dictionary{{"R", 0.2}, {"G", 0.4}, {"B", 0.6}, {"A", 0.5}}, cg::Color(0.2f, 0.4f, 0.6f, 0.5f)},
        {Dictionary{{"A", 0}}, cg::Color(0, 0, 0, 0)},
        {Dictionary{{"G", "0.5"}}, cg::Color(0, 0.5f, 0, 1)},  // a numeric text reads as its number
        {ns::Value("red"), cg::Color::clear()},
        {ns::Value(), cg::Color::clear()},
        {ns::Value(1), cg::Color::clear()},
        {ns::Value::Array{1, 0, 0}, cg::Color::clear()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KPLParameters::colorFromParameterValue(c.value), c.expected) << c.value.debugDescription();
    }
}

TEST(KPLParametersConversion, Sizes) {
    struct Case {
        ns::Value value;
        cg::Size expected;
    };
    // A missing side counts as 0 and a negative one passes through unclamped: {"w": 0.5, "h": -1}
    // stays (0.5, -1). Text such as "2x3" is not parsed and gives the zero size.
    const Case cases[] = {
        {Dictionary{{"w", 2}}, cg::Size{2, 0}},
        {Dictionary{{"w", 0.5}, {"h", -1}}, cg::Size{0.5f, -1}},
        {Dictionary{}, cg::Size{0, 0}},
        {ns::Value("2x3"), cg::kSizeZero},
        {ns::Value(), cg::kSizeZero},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KPLParameters::sizeFromParameterValue(c.value), c.expected) << c.value.debugDescription();
    }
}

TEST(KPLParametersConversion, BOOLsOnlyFromNumbers) {
    struct Case {
        ns::Value value;
        bool defaultValue, expected;
    };
    // Booleans and numbers decide by being non-zero, so 0.5 is true and is not cut down to 0
    // first. Everything else returns the default: "NO" with a default of true gives true, because
    // the text is never interpreted.
    const Case cases[] = {
        {true, false, true},     {false, true, false},   {1, false, true},
        {0, true, false},        {0.5, false, true},     {ns::Value("YES"), false, false},
        {ns::Value("NO"), true, true}, {ns::Value(), true, true}, {ns::Value(), false, false},
        {Dictionary{}, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KPLParameters::BOOLFromParameterValue(c.value, c.defaultValue), c.expected)
            << c.value.debugDescription() << " default " << c.defaultValue;
    }
    // Without a second argument the default is false.
    EXPECT_FALSE(KPLParameters::BOOLFromParameterValue(ns::Value("YES")));
}

TEST(KPLParametersConversion, SecretIsReversedBack) {
    EXPECT_EQ(KPLParameters::decryptedSecretFromParameterString("terces"), "secret");
    // The reversal goes by character, not by byte. This text has characters of two, one, four and
    // one bytes in UTF-8, and turning the bytes round would leave invalid sequences.
    EXPECT_EQ(KPLParameters::decryptedSecretFromParameterString("\u00e8b\U0001F511a"), "a\U0001F511b\u00e8");
    EXPECT_EQ(KPLParameters::decryptedSecretFromParameterString(""), "");
}

// The build's own file: every key of the configuration, each of its kind.
TEST(KPLParametersShippedFile, HoldsEveryKeyWithItsKind) {
    // The file is read from the source tree without KPLParameters, so neither the main bundle nor
    // a shared instance plays a part.
    const ns::Result<ns::Value> plist =
        ns::PropertyListSerialization::propertyListWithContentsOfFile(::testing::sourceDir() + "/resources/main/Parameters.plist");
    ASSERT_TRUE(plist.ok());
    ASSERT_TRUE(plist->isDictionary());
    const Dictionary& parameters = *plist->dictionary();

    enum Kind { String, Bool, Colour, Size };
    const std::pair<const char*, Kind> keys[] = {
        {"KPLBaseHost", String}, {"KPLAppName", String}, {"KPLSiteURLString", String},
        {"KPLAppTeamCode", String}, {KPLCrashReporterAPIKeyParameterKey, String}, {"KPLAdMobMediationID", String},
        {"KPLAdMobInterstitialMediationID", String}, {"KPL4WNetAppName", String}, {"KPL4WNetInMobiSiteID", String},
        {"KPLAdAgioPositionID", String}, {"KPLAdAgioInterstitialPositionID", String}, {"KPLFacebookAPIKey", String},
        {"KPLTwitterAPIConsumerKey", String}, {"KPLTwitterAPISecret", String}, {"KPLNavigationBarTintColor", Colour},
        {"KPLFansMailsRecipientAddress", String}, {"KPLNewsHeaderViewTitleColor", Colour},
        {"KPLNewsHeaderViewTitleShadowColor", Colour}, {"KPLNewsHeaderViewTitleShadowSize", Size},
        {"KPLPhotogallerySupported", Bool}, {"KPLAdvertisingSupported", Bool},
        {"KPLInterstitialAdvertisingSupported", Bool}, {"KPLMagazineSupported", Bool}, {"KPLSearchInTabBar", Bool},
        {"KPLTeamChannelsNewsSupported", Bool}, {"KPLRadioSupported", Bool}, {"KPLRadioStation", String},
        {"KPLRadioLocalMessageLocalizedStringKey", String}, {"KPLResultsSupported", Bool},
        {"KPLCalendarSupported", Bool}, {"KPLLiveMatchesSupported", Bool}, {"KPLClassificationSupported", Bool},
        {"KPLResultsTournamentDefault", String}, {"KPLResultsNation", String},
        {"KPLLiveMatchesFilteredByAppTeam", Bool}, {"KPLGeolocationSupported", Bool},
        {"KPLFansMailSectionCode", String}, {"KPLAppNewsCategory", String},
        {"KPLNewsDetailSubstituteNewLines", Bool}, {"KPLSearchRestorePrevious", Bool}, {"KPLTabBarColor", Colour},
        {"KPLNewsViewControllerUsesZebraTable", Bool}, {"KPLNewsCellInMainBundle", Bool},
        {"KPLNewsDetailHTMLInMainBundle", Bool},
    };
    EXPECT_EQ(std::size(keys), 44u);
    // Equal sizes, together with the contains check on each of the 44 distinct keys below, mean
    // that the file has no key outside the table. A key added to the file therefore needs a row
    // here and a new count above.
    EXPECT_EQ(parameters.size(), std::size(keys));
    for (const auto& [key, kind] : keys) {
        SCOPED_TRACE(key);
        // This has to stop the test, since at() on the next line throws for a key that is absent.
        ASSERT_TRUE(parameters.contains(key));
        const ns::Value& value = parameters.at(key);
        switch (kind) {
        case String: EXPECT_TRUE(value.isString() && !value.string()->empty()); break;
        case Bool: EXPECT_TRUE(value.isBool()); break;
        case Colour:
            ASSERT_TRUE(value.isDictionary());
            // A is not demanded, because the conversion takes a missing A as 1.
            for (const char* component : {"R", "G", "B"}) EXPECT_TRUE(value[component].isNumber()) << component;
            break;
        case Size: EXPECT_TRUE(value.isDictionary() && value["w"].isNumber() && value["h"].isNumber()); break;
        }
    }
    // The secret is stored reversed: turning it back gives a different text that reverses again.
    const std::string stored = *parameters.at("KPLTwitterAPISecret").string();
    const std::string secret = KPLParameters::decryptedSecretFromParameterString(stored);
    // A text that reads the same both ways, such as "abba", would fail here, since reversing it
    // could not be told from leaving it alone.
    EXPECT_NE(secret, stored);
    EXPECT_EQ(KPLParameters::decryptedSecretFromParameterString(secret), stored);
}

}  // namespace
}  // namespace kpl_parameters_tests
