// The team channels: no club means no load and the club picker; the picker's Done waits for a tap;
// the chosen club's category is loaded and remembered; a stored index outside the clubs is none.
#include "Classes/controllers/news/KPLTeamChannelsNewsViewController.h"

#include "NewsListTestSupport.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"

namespace kpl_team_channels_news_view_controller_tests {
namespace {

using namespace newslists;

// Notes the club passed in each call. A null club is kept as "(none)", so a call without a club
// can be told from no call at all.
class RecordingDelegate : public KPLTeamChannelsNewsViewControllerDelegate {
public:
    std::vector<std::string> teams;
    void teamChannelsNewsViewControllerDidChangeSelectedTeam(KPLTeamChannelsNewsViewController&,
                                                             const std::shared_ptr<KPLTeam>& team) override {
        teams.push_back(team ? team->name() : "(none)");
    }
};

class KPLTeamChannelsNewsViewControllerTests : public NewsListTest {
protected:
    void SetUp() override {
        // The base set-up installs the fake protocol, so the page answers are registered after it.
        NewsListTest::SetUp();
        serveTwoPages();
    }
    // The current device is shared by all tests; the tablet test's Pad idiom would otherwise carry
    // over into the ones after it.
    void TearDown() override { ui::Device::currentDevice()->setUserInterfaceIdiom(ui::UserInterfaceIdiom::Phone); }

    static void storeIndex(int index) {
        ns::UserDefaults::standardUserDefaults()->setInteger(index, KPLTeamChannelsLastUsedSectionIndexUserDefaultsKey);
    }
    static ns::Value storedIndex() {
        return ns::UserDefaults::standardUserDefaults()->objectForKey(KPLTeamChannelsLastUsedSectionIndexUserDefaultsKey);
    }
    // The picker is presented inside a navigation controller, so it is looked up as that
    // controller's first screen. Null comes back when nothing is presented or when something else
    // is.
    std::shared_ptr<KPLTeamChannelPickerViewController> presentedPicker(KPLTeamChannelsNewsViewController& list) {
        auto* presented = dynamic_cast<ui::NavigationController*>(list.presentedViewController());
        if (!presented || presented->viewControllers().empty()) return nullptr;
        return std::dynamic_pointer_cast<KPLTeamChannelPickerViewController>(presented->viewControllers().front());
    }
};

TEST_F(KPLTeamChannelsNewsViewControllerTests, TheCategoryIsTheClubNameLowerCasedWithoutBlanks) {
    const std::pair<const char*, const char*> cases[] = {
        {"Inter", "inter"}, {"Juve Stabia", "juvestabia"}, {"Hellas Verona", "hellasverona"}, {"Pro Vercelli", "provercelli"}};
    for (const auto& [name, category] : cases) {
        EXPECT_EQ(KPLTeamChannelsNewsViewController::categoryForTeam(KPLTeam::teamNamed(name)), std::optional<std::string>(category));
    }
    // No club gives no category at all, not an empty string.
    EXPECT_FALSE(KPLTeamChannelsNewsViewController::categoryForTeam(nullptr));

    auto teams = KPLTeamChannelsNewsViewController::teams();
    // Valid indexes run from 0 to 36. The position of a club matters beyond display, because the
    // remembered choice is stored as an index: reordering the list would make a stored 24 mean
    // another club than Hellas Verona.
    ASSERT_EQ(teams.size(), 37u);
    EXPECT_EQ(KPLTeamChannelsNewsViewController::teamOfGroup(teams[0])->name(), "Atalanta");
    EXPECT_EQ(KPLTeamChannelsNewsViewController::teamOfGroup(teams[24])->name(), "Hellas Verona");
    EXPECT_EQ(KPLTeamChannelsNewsViewController::teamOfGroup(teams[36])->name(), "Sassuolo");
}

TEST_F(KPLTeamChannelsNewsViewControllerTests, WithoutAClubNothingLoadsAndThePickerWaitsForATap) {
    auto list = KPLTeamChannelsNewsViewController::init();
    auto delegate = std::make_shared<RecordingDelegate>();
    list->setDelegate(delegate);
    show(list);
    // Moves the clock on so that the picker's presentation can finish before it is looked up.
    advance(1);
    EXPECT_TRUE(articleQueries().empty());
    EXPECT_EQ(list->title(), "Channels");
    EXPECT_FALSE(list->shouldInsertChangeGroupButton());

    auto picker = presentedPicker(*list);
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->title(), "Pick a Channel");
    EXPECT_EQ(picker->tableView()->numberOfRowsInSection(0), 37);
    EXPECT_FALSE(picker->doneBarButtonItem()->isEnabled());

    // "Juve Stabia": checkmarked, Done enabled, the row deselected 0.1 s later.
    auto table = picker->tableView();
    // Selecting the row and telling the picker about it are two separate calls here, together
    // standing for one tap. Row 25 is "Juve Stabia", right after "Hellas Verona" at 24.
    table->selectRowAtIndexPath(ui::IndexPath{0, 25}, false, ui::TableViewScrollPosition::None);
    picker->tableViewDidSelectRowAtIndexPath(*table, ui::IndexPath{0, 25});
    EXPECT_TRUE(picker->doneBarButtonItem()->isEnabled());
    EXPECT_EQ(picker->selectedTeamIndex(), 25);
    // Goes past the 0.1 s delay, after which the row has lost its highlight while the choice
    // itself stays.
    advance(0.2);
    EXPECT_FALSE(table->indexPathForSelectedRow());

    // Done is what commits the choice: it closes the picker, tells the delegate once, stores 25
    // and loads the club's category.
    picker->doneBarButtonItemPressed();
    advance(1);
    EXPECT_FALSE(list->presentedViewController());
    EXPECT_EQ(delegate->teams, std::vector<std::string>{"Juve Stabia"});
    EXPECT_EQ(storedIndex().toInteger(), 25);
    ASSERT_FALSE(articleQueries().empty());
    EXPECT_EQ(articleQueries().back().at("c"), "juvestabia");
    EXPECT_EQ(list->title(), "Juve Stabia");
    EXPECT_TRUE(list->shouldInsertChangeGroupButton());
}

TEST_F(KPLTeamChannelsNewsViewControllerTests, TheRememberedClubLoadsWithoutThePicker) {
    // Stored before the list is created, as if left by an earlier run. Index 24 resolves to
    // "Hellas Verona", whose category "hellasverona" is requested on the first load.
    storeIndex(24);
    auto list = KPLTeamChannelsNewsViewController::init();
    show(list);
    advance(1);
    EXPECT_FALSE(list->presentedViewController());
    ASSERT_EQ(articleQueries().size(), 1u);
    EXPECT_EQ(articleQueries()[0].at("c"), "hellasverona");
    EXPECT_EQ(KPLTeamChannelsNewsViewController::lastUsedTeam()->name(), "Hellas Verona");
}

TEST_F(KPLTeamChannelsNewsViewControllerTests, TheCrestIsFittedWholeIntoTheButtonsBox) {
    // A crest twice as wide as high, red on the left and blue on the right.
    std::vector<std::uint8_t> pixels;
    // Fills 48 rows of 96 pixels with four bytes each, red, green, blue and opaque alpha; columns
    // 0 to 47 are red and 48 to 95 blue.
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 96; ++x) pixels.insert(pixels.end(), {static_cast<std::uint8_t>(x < 48 ? 255 : 0), 0, static_cast<std::uint8_t>(x < 48 ? 0 : 255), 255});
    }
    auto team = KPLTeam::teamNamed("Hellas Verona");
    team->setIcon(cg::Image::withPixels(96, 48, std::move(pixels)));
    auto list = KPLTeamChannelsNewsViewController::init();
    auto crest = list->newScaledBarButtonItemIconForTeam(team);
    ASSERT_TRUE(crest);
    // Both sides shrink by four, 96 to 24 and 48 to 12, so the 2:1 shape is kept. Stretching to a
    // square would change this size, and cropping would lose one of the colours checked below.
    EXPECT_EQ(crest->size(), (cg::Size{24, 12}));
    // The whole crest, shrunk: both of its halves show.
    EXPECT_EQ(crest->pixelAt(0, 0), cg::Color(1, 0, 0));
    // The last pixel is found from the pixel dimensions, which need not equal the size in points.
    EXPECT_EQ(crest->pixelAt(crest->pixelWidth() - 1, crest->pixelHeight() - 1), cg::Color(0, 0, 1));
}

TEST_F(KPLTeamChannelsNewsViewControllerTests, AStoredIndexOutsideTheClubsIsNoClub) {
    // The last club is at 36, so 40 is treated like no stored index: nothing loads and the picker
    // appears.
    storeIndex(40);
    EXPECT_FALSE(KPLTeamChannelsNewsViewController::lastUsedTeam());
    auto list = KPLTeamChannelsNewsViewController::init();
    show(list);
    advance(1);
    EXPECT_TRUE(articleQueries().empty());
    EXPECT_TRUE(presentedPicker(*list));

    // An index that matches no club closes the picker, tells of no club and loads nothing.
    auto delegate = std::make_shared<RecordingDelegate>();
    // Set only now, so it records nothing but the answer to the call below.
    list->setDelegate(delegate);
    list->teamChannelPickerViewControllerDidFinishWithTeamAtIndex(*presentedPicker(*list), 99);
    advance(1);
    // The delegate is still called, exactly once, with a null club.
    EXPECT_EQ(delegate->teams, std::vector<std::string>{"(none)"});
    EXPECT_TRUE(articleQueries().empty());
    EXPECT_FALSE(list->presentedViewController());
}

TEST_F(KPLTeamChannelsNewsViewControllerTests, OnTheTabletThePickerIsAFormSheetAfterTheListAppeared) {
    ui::Device::currentDevice()->setUserInterfaceIdiom(ui::UserInterfaceIdiom::Pad);
    auto list = KPLTeamChannelsNewsViewController::init();
    // Creating the list must not present anything; the picker comes only once the list is on
    // screen.
    EXPECT_FALSE(list->presentedViewController());
    show(list);
    advance(1);
    auto picker = presentedPicker(*list);
    ASSERT_TRUE(picker);
    // The style is read from the presented navigation controller, not from the picker inside it.
    EXPECT_EQ(list->presentedViewController()->modalPresentationStyle(), ui::ModalPresentationStyle::FormSheet);
}

}  // namespace
}  // namespace kpl_team_channels_news_view_controller_tests
