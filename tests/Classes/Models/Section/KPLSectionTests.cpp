/*
 * Checks how sections are built from dictionaries and how the catalog of sections is read from
 * Sections.plist in the main bundle. The fixture supplies a temporary bundle and parameters, and a
 * test writes the files it needs before it asks for sections. A section's numeric code is combined
 * with the base host from the parameters, so the parameters matter even for a single entry.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "Classes/Models/Section/KPLSection.h"
#include "platform/dispatch/Queue.h"
#include "platform/foundation/SharedInstance.h"
#include "tests/Classes/MainBundleFixture.h"

namespace kpl_section_tests {
namespace {

using Dictionary = ns::Value::Dictionary;
using Array = ns::Value::Array;

class KPLSectionTests : public kpltest::MainBundleFixture {};

TEST_F(KPLSectionTests, TheCodeIsATrimmedStringOrAHostDerivedNumber) {
    struct Case {
        ns::Value code;
        std::optional<std::string> expected;
    };
    // Text is trimmed and kept even when empty, while a number is cut to its whole part and
    // prefixed with the host: 12.7 becomes "kpl-demo.example-12". Zero, negatives and other types
    // give no code.
    const Case cases[] = {
        {" 42\n\t", "42"},
        {"", ""},
        {42, "kpl-demo.example-42"},
        {12.7, "kpl-demo.example-12"},
        {0, std::nullopt},
        {-3, std::nullopt},
        {ns::Value(), std::nullopt},
        {Array{"42"}, std::nullopt},
    };
    for (const Case& c : cases) {
        Dictionary entry{{"category", "kpl"}};
        // A null case leaves the key out, so it covers a missing code.
        if (!c.code.isNull()) entry["code"] = c.code;
        const auto section = KPLSection::initWithDictionaryRepresentation(entry);
        EXPECT_EQ(section->code(), c.expected) << c.code.debugDescription();
        EXPECT_EQ(section->category(), "kpl");
        EXPECT_FALSE(section->filter().has_value());
    }
}

TEST_F(KPLSectionTests, ANumericCodeNeedsABaseHost) {
    setParameters({});
    EXPECT_FALSE(KPLSection::initWithDictionaryRepresentation({{"code", 42}})->code().has_value());
}

TEST_F(KPLSectionTests, NamesComeFromTheMainBundlesStrings) {
    writePlist("en.lproj/Localizable.strings", Dictionary{{"SECTION_LEAGUE", "League"}});
    const auto named = KPLSection::initWithDictionaryRepresentation({{"localizedNameKey", "SECTION_LEAGUE"}});
    EXPECT_EQ(named->localizedName(), "League");
    const auto unnamed = KPLSection::initWithDictionaryRepresentation({{"code", "7"}});
    EXPECT_EQ(unnamed->localizedName(), "");
    EXPECT_EQ(unnamed->icon(), nullptr);
    // Name key and icon are written as empty strings when unset, but an unset category is left
    // out.
    EXPECT_EQ(unnamed->dictionaryRepresentation(),
              (Dictionary{{"code", "7"}, {"localizedNameKey", ""}, {"icon", ""}}));
}

TEST_F(KPLSectionTests, TheCatalogKeepsItsOrderAndSkipsWhatIsNoEntry) {
    writePlist("Sections.plist", Array{Dictionary{{"code", 1}}, "stray", Dictionary{{"code", "fans"}}});
    const auto sections = KPLSection::allSections();
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0]->code(), "kpl-demo.example-1");
    EXPECT_EQ(sections[1]->code(), "fans");
    EXPECT_FALSE(KPLSection::catalogError().has_value());
}

TEST_F(KPLSectionTests, ABrokenCatalogIsReportedOnceAndGivesNoSections) {
    // The empty string stands for no file at all; the others are cut-off XML and a dictionary
    // where an array is expected.
    for (const char* contents : {"", "<plist><array><dict><key>code", "<plist><dict/></plist>"}) {
        // Dropping the shared instances makes each round read the catalog afresh and report again.
        ns::resetSharedInstances();
        setParameters({{"KPLBaseHost", "example.org"}});
        if (*contents) writeFile("Sections.plist", contents);

        ::testing::internal::CaptureStderr();
        // The launch's clean-up asks from a worker queue: that must not bring the process down.
        std::atomic<std::size_t> fromWorker{99};
        dispatch::Queue::makeSerial("test.sections")->async([&] { fromWorker = KPLSection::allSections().size(); });
        runUntilIdle();
        EXPECT_TRUE(KPLSection::allSections().empty());
        const std::string output = ::testing::internal::GetCapturedStderr();

        EXPECT_EQ(fromWorker.load(), 0u) << contents;
        ASSERT_TRUE(KPLSection::catalogError().has_value()) << contents;
        const auto first = output.find(KPLSectionsCatalogMissingMessage);
        EXPECT_NE(first, std::string::npos) << output;
        // Searching on from just past the first hit proves that the two calls, worker and main,
        // printed one message between them.
        EXPECT_EQ(output.find(KPLSectionsCatalogMissingMessage, first + 1), std::string::npos) << output;
    }
}

}  // namespace
}  // namespace kpl_section_tests
