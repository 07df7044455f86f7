/*
 * Checks how an entry of the main bundle's "CustomMainContents" list becomes a content object, and
 * how the whole list is read from the property list. The first test works on dictionaries in
 * memory; the second writes one file after another into the fixture's bundle and reads the
 * catalogue again after each.
 */
#include <gtest/gtest.h>

#include "Classes/Models/CustomMainContent/KPLCustomMainContent.h"
#include "tests/Classes/MainBundleFixture.h"

namespace kpl_custom_main_content_tests {
namespace {

using Dictionary = ns::Value::Dictionary;
using Array = ns::Value::Array;

class KPLCustomMainContentTests : public kpltest::MainBundleFixture {};

TEST_F(KPLCustomMainContentTests, AnEntryFillsKindIconTitleAndKeepsTheRestAsUserInfo) {
    struct Case {
        Dictionary entry;
        KPLCustomMainContentKind kind;
        Dictionary userInfo;
    };
    // The kind must be a string of the exact spelling: "Web" and the number 1 are both unknown.
    // The kind, icon and title keys never reach the user info, even when the kind is unknown.
    const Case cases[] = {
        {{{"kind", "web"}, {"iconName", "club"}, {"localizedTitleKey", "CLUB"}, {"URLString", "http://x.example/"}},
         KPLCustomMainContentKindWeb,
         {{"URLString", "http://x.example/"}}},
        {{{"kind", "Web"}, {"URLString", "http://x.example/"}}, KPLCustomMainContentKindUnknown,
         {{"URLString", "http://x.example/"}}},
        {{{"kind", "youtube"}, {"APIKey", "k"}, {"author", "a"}}, KPLCustomMainContentKindYouTube,
         {{"APIKey", "k"}, {"author", "a"}}},
        {{{"kind", 1}}, KPLCustomMainContentKindUnknown, {}},
        {{}, KPLCustomMainContentKindUnknown, {}},
    };
    for (const Case& c : cases) {
        const auto content = KPLCustomMainContent::initWithDictionaryRepresentation(c.entry);
        EXPECT_EQ(content->kind(), c.kind) << ns::Value(c.entry).debugDescription();
        EXPECT_EQ(content->userInfo(), c.userInfo) << ns::Value(c.entry).debugDescription();
    }
    const auto web = KPLCustomMainContent::initWithDictionaryRepresentation(cases[0].entry);
    EXPECT_EQ(web->iconName(), "club");
    EXPECT_EQ(web->localizedTitleKey(), "CLUB");
}

TEST_F(KPLCustomMainContentTests, TheCatalogGivesItsDictionariesInOrderOrNothing) {
    // This has to come first, as the steps below write the file.
    EXPECT_TRUE(KPLCustomMainContent::customMainContents().empty());  // no file

    for (const ns::Value& unusable : {ns::Value(Array{}), ns::Value(Dictionary{{"kind", "web"}})}) {
        writePlist("CustomMainContents.plist", unusable);
        EXPECT_TRUE(KPLCustomMainContent::customMainContents().empty()) << unusable.debugDescription();
    }
    // The XML is cut off, so there is no raw array at all, not even an empty one.
    writeFile("CustomMainContents.plist", "<plist><array>");
    EXPECT_FALSE(KPLCustomMainContent::customMainContentsRawArray().has_value());

    writePlist("en.lproj/Localizable.strings", Dictionary{{"CLUB", "Club"}});
    writePlist("CustomMainContents.plist",
               Array{Dictionary{{"kind", "youtube"}}, 7, Dictionary{{"kind", "web"}, {"localizedTitleKey", "CLUB"}}});
    // The 7 is no dictionary and is dropped, so the "web" entry moves from index 2 to 1.
    const auto contents = KPLCustomMainContent::customMainContents();
    ASSERT_EQ(contents.size(), 2u);
    EXPECT_EQ(contents[0]->kind(), KPLCustomMainContentKindYouTube);
    // This entry has no title key, hence the empty title; the next one finds its key in the
    // strings table.
    EXPECT_EQ(contents[0]->localizedTitle(), "");
    EXPECT_EQ(contents[1]->localizedTitle(), "Club");
}

}  // namespace
}  // namespace kpl_custom_main_content_tests
