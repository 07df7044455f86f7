/*
 * Checks a news list whose section can be changed with a picker: which group it starts on, how a
 * pick is stored and loaded, when the hint and the search button appear, and what happens without
 * groups. The fixture serves two pages of articles, builds the list and shows it; the tests then
 * press bar buttons, move the picker and read back the section and category of the article
 * requests. The chosen index and the mark that the hint was shown live in the standard user
 * defaults, so a test must store a value before it builds the list that reads it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Classes/controllers/news/KPLGroupedSectionsNewsViewController.h"
#include "Classes/controllers/news/views/KPLGroupPickerRowView.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Device.h"
#include "tests/Classes/controllers/news/NewsListTestSupport.h"

namespace kpl_grouped_news_view_controller_tests {
namespace {

using namespace newslists;
using Groups = KPLGroupedNewsViewController::Groups;

// The third argument is a localization key, not a shown name: "SECTION_LEAGUE" comes out as
// "League" on the buttons and in the picker. An empty category is allowed and makes the requests
// fall back to the category of the build.
std::shared_ptr<KPLSection> section(const char* code, const char* category, const char* nameKey) {
    auto result = std::make_shared<KPLSection>();
    result->setCode(std::string(code));
    result->setCategory(std::string(category));
    result->setLocalizedNameKey(std::string(nameKey));
    return result;
}

// League, Transfer Market (no category of its own), National Team.
Groups threeSections() {
    return {section("kpl-demo.example-1", "kpl", "SECTION_LEAGUE"), section("kpl-demo.example-3", "", "SECTION_TRANSFER_MARKET"),
            section("kpl-demo.example-4", "nazionale", "SECTION_NATIONAL_TEAM")};
}

class KPLGroupedNewsViewControllerTests : public NewsListTest {
protected:
    std::shared_ptr<KPLGroupedSectionsNewsViewController> list;

    static std::shared_ptr<ns::UserDefaults> defaults() { return ns::UserDefaults::standardUserDefaults(); }
    static std::shared_ptr<KPLGroupedSectionsNewsViewController> make(std::optional<Groups> groups, int index) {
        // The template argument chooses the class that is built, while the groups and the index go
        // to the initializer of the base class.
        return KPLGroupedNewsViewController::initWithGroups<KPLGroupedSectionsNewsViewController>(std::move(groups), index);
    }
    // The answers must be in place before show(), because showing the list starts its first
    // request. The index is the position in threeSections(), from 0 to 2.
    void showList(int index = 0) {
        serveTwoPages();
        list = make(threeSections(), index);
        show(list);
        runUntilIdle();
    }
    // The left bar items as they show ("" for the flexible space, "view" for the logo).
    std::vector<std::string> leftItems() const {
        std::vector<std::string> texts;
        for (const auto& item : list->navigationItem()->leftBarButtonItems()) texts.push_back(item->displayText());
        return texts;
    }
    // Goes the whole way a person would: open, turn the wheel, press Done. The ASSERT leaves just
    // this helper when it fails, so the calling test carries on with its own checks.
    void pick(int row) {
        list->changeGroupBarButtonItem()->press();
        ASSERT_TRUE(list->isPickerShown());
        list->groupPicker()->simulateSelectRow(row, 0);
        list->toolbarDonePressed();
        runUntilIdle();
    }
};

TEST_F(KPLGroupedNewsViewControllerTests, TheFirstGroupIsTheGivenIndexInRangeOrTheStoredOneAsItIs) {
    struct Case {
        const char* name;
        int index;
        ns::Value stored;  // "LastUsedSectionIndex"
        int expectedIndex;
        std::string expectedSection, expectedCategory;
    };
    // With three groups the valid indexes are 0 to 2. So 3 falls back to 0, and so does -1, even
    // though 2 is stored: the stored value counts only when KPLGroupedNewsLastUsedGroupIndex is
    // passed. Index 1 has no category of its own, so its request carries "kpl". The stored 7 is
    // kept as it is, unlike an index passed in, and then matches no group.
    const Case cases[] = {
        {"-1", -1, ns::Value(2), 0, "kpl-demo.example-1", "kpl"},
        {"the number of groups", 3, ns::Value(), 0, "kpl-demo.example-1", "kpl"},
        {"an index in range", 1, ns::Value(2), 1, "kpl-demo.example-3", "kpl"},
        {"the last used, nothing stored", KPLGroupedNewsLastUsedGroupIndex, ns::Value(), 0, "kpl-demo.example-1", "kpl"},
        {"the last used", KPLGroupedNewsLastUsedGroupIndex, ns::Value(2), 2, "kpl-demo.example-4", "nazionale"},
        {"the last used, not a number", KPLGroupedNewsLastUsedGroupIndex, ns::Value("two"), 0, "kpl-demo.example-1", "kpl"},
        // A stored index outside the groups selects no group: no section, the build's category.
        {"the last used, out of range", KPLGroupedNewsLastUsedGroupIndex, ns::Value(7), 7, "0", "kpl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fake for each round: the check below for exactly one article query would
        // otherwise also count the requests of the rounds before.
        FakeURLProtocol::install();
        serveTwoPages();
        (void)defaults()->setObject(c.stored, KPLLastUsedSectionIndexUserDefaultsKey);
        // The stored index has to be written before this line, since the selected index is already
        // checked before the list is shown.
        list = make(threeSections(), c.index);
        EXPECT_EQ(list->selectedGroupIndex(), c.expectedIndex);
        show(list);
        runUntilIdle();
        ASSERT_EQ(articleQueries().size(), 1u);
        EXPECT_EQ(articleQueries()[0].at("s"), c.expectedSection);
        EXPECT_EQ(articleQueries()[0].at("c"), c.expectedCategory);
        EXPECT_EQ(list->countAllNews(), 5);
    }
}

TEST_F(KPLGroupedNewsViewControllerTests, PickingAnotherGroupSavesItThenReloads) {
    showList();
    EXPECT_EQ(list->title(), "News");
    EXPECT_EQ(list->tabBarItem()->imageName(), KPLGroupedSectionsNewsViewController::kTabBarIconName);
    EXPECT_EQ(leftItems(), (std::vector<std::string>{"League", "Search", "", "view"}));
    // Index 3 is one past the last of the three groups; the lookup answers with an empty result
    // rather than failing.
    EXPECT_FALSE(KPLGroupedNewsViewController::groupAtIndexInGroups(3, list->groups()));

    // While the picker is up the bar's buttons are off and the overlay dims the list.
    list->changeGroupBarButtonItem()->press();
    advance(1);
    const std::string screen = printed();
    EXPECT_NE(screen.find("navigation bar: [League (disabled)] [Search (disabled)] [image navBarLogo.png] "
                          "right [Refresh (disabled)]\n"),
              std::string::npos) << screen;
    EXPECT_TRUE(screen.ends_with("toolbar: [Cancel] [Done]\n"
                                 "picker: [*\"League\"*] [\"Transfer Market\"] [\"National Team\"]\n"))
        << screen;
    EXPECT_EQ(list->overlayView()->alpha(), 1);
    EXPECT_EQ(list->pickerContainerView()->frame(), list->frameOfGroupPickerWhenHidden(false));
    EXPECT_FALSE(list->changeGroupBarButtonItem()->isEnabled());
    EXPECT_FALSE(list->searchBarButtonItem()->isEnabled());
    EXPECT_FALSE(list->reloadBarButtonItem()->isEnabled());

    // Stays empty if the notification never comes, which the ASSERT below tells apart from a
    // stored value. The observer reads the defaults at the moment the load is about to start, so a
    // 2 found there proves that the index was saved before the reload and not after it.
    std::optional<ns::Value> storedWhenTheReloadStarted;
    auto token = ns::NotificationCenter::defaultCenter()->addObserver(
        KPLLoadingViewControllerWillLoadContentsNotification, list,
        [&](const ns::Notification&) { storedWhenTheReloadStarted = defaults()->objectForKey(KPLLastUsedSectionIndexUserDefaultsKey); });
    list->groupPicker()->simulateSelectRow(2, 0);
    list->toolbarDonePressed();
    runUntilIdle();
    ASSERT_TRUE(storedWhenTheReloadStarted);
    EXPECT_EQ(storedWhenTheReloadStarted->integerValue(), 2);
    EXPECT_EQ(list->selectedGroupIndex(), 2);
    EXPECT_EQ(articleQueries().back().at("s"), "kpl-demo.example-4");
    EXPECT_EQ(articleQueries().back().at("c"), "nazionale");
    EXPECT_EQ(leftItems()[0], "National Team");
    // The back button takes the name of the group as well, so it has to be renamed with each
    // change of group, like the button on the left.
    EXPECT_EQ(list->navigationItem()->backBarButtonItem()->title(), "National Team");
    EXPECT_EQ(list->overlayView()->alpha(), 0);
    EXPECT_EQ(list->pickerContainerView()->frame(), list->frameOfGroupPickerWhenHidden(true));
    EXPECT_TRUE(list->changeGroupBarButtonItem()->isEnabled());
    EXPECT_TRUE(list->reloadBarButtonItem()->isEnabled());
}

TEST_F(KPLGroupedNewsViewControllerTests, TheGroupShownCancelAndGoToTopReloadNothing) {
    showList(1);
    // The count after the first load is the baseline; the pick, the cancel and the direct load
    // below must all leave it unchanged.
    const std::size_t requests = articleQueries().size();
    pick(1);  // the group already shown
    EXPECT_FALSE(list->isPickerShown());

    list->changeGroupBarButtonItem()->press();
    // The picker opens on the group now shown, here row 1. Going to the top then moves just the
    // wheel to row 0, and Cancel throws that away, so the selected group is still 1 at the end.
    EXPECT_EQ(list->groupPicker()->selectedRowInComponent(0), 1);
    list->groupPicker()->simulateSelectRow(2, 0);
    list->toolbarGoToTopPressed();
    EXPECT_EQ(list->groupPicker()->selectedRowInComponent(0), 0);
    list->toolbarCancelPressed();
    runUntilIdle();
    EXPECT_FALSE(list->isPickerShown());
    EXPECT_EQ(list->selectedGroupIndex(), 1);

    list->loadNewsForGroup(section("kpl-demo.example-1", "kpl", "SECTION_LEAGUE"));  // an equal section, not one of the list's
    EXPECT_EQ(articleQueries().size(), requests);
    // Nothing was written either, although row 1 was confirmed with Done above: confirming the
    // group already shown neither stores it nor reloads it.
    EXPECT_TRUE(defaults()->objectForKey(KPLLastUsedSectionIndexUserDefaultsKey).isNull());
}

TEST_F(KPLGroupedNewsViewControllerTests, WithOneGroupOrNoneThereIsNoChangeButtonAndNoHint) {
    for (std::size_t count : {0u, 1u}) {
        Groups groups = threeSections();
        // Keeps the leading groups: none for 0, and League alone for 1. In both cases the five
        // articles must still load.
        groups.resize(count);
        serveTwoPages();
        list = make(groups, 0);
        show(list);
        runUntilIdle();
        EXPECT_EQ(leftItems(), (std::vector<std::string>{"Search", "", "view"})) << count;
        // The mark stays unset, so a list with nothing to choose from does not use up the single
        // showing of the hint.
        EXPECT_FALSE(defaults()->boolForKey(KPLDidShowSectionsHintUserDefaultsKey)) << count;
        EXPECT_EQ(list->countAllNews(), 5) << count;
    }
}

TEST_F(KPLGroupedNewsViewControllerTests, TheHintIsShownOnTheFirstAppearanceEverAndFadesAfterFourSeconds) {
    showList();
    // Marked at once, so a hint cut short by the application's end is never shown again.
    EXPECT_TRUE(defaults()->boolForKey(KPLDidShowSectionsHintUserDefaultsKey));
    auto hint = list->hintView();
    EXPECT_EQ(hint->alpha(), 1);
    EXPECT_EQ(hint->textLabel()->text(), "Where are the sections?");
    EXPECT_NE(printed().find("Where are the sections?"), std::string::npos);
    // Below the picker's overlay.
    const auto& subviews = list->view()->subviews();
    auto position = [&](const std::shared_ptr<ui::View>& v) { return std::find(subviews.begin(), subviews.end(), v) - subviews.begin(); };
    // Later subviews are drawn above earlier ones, so a smaller position means that the hint lies
    // underneath and is dimmed with the list while the picker is open.
    EXPECT_LT(position(hint), position(list->overlayView()));
    // Stops just short of the limit and then steps over it: 3.9 + 0.1 makes the four seconds,
    // which catches a hint that fades too early as well as one that stays too long.
    advance(3.9);
    EXPECT_EQ(hint->alpha(), 1);
    advance(0.1);
    EXPECT_EQ(hint->alpha(), 0);

    // Another list of the same class, later: no hint.
    auto again = make(threeSections(), 0);
    show(again);
    runUntilIdle();
    EXPECT_FALSE(again->shouldShowHintAtStart());
    EXPECT_EQ(printed().find("Where are the sections?"), std::string::npos);
}

TEST_F(KPLGroupedNewsViewControllerTests, GoingToTheBackgroundClosesThePicker) {
    showList();
    list->changeGroupBarButtonItem()->press();
    // No clock step or wait follows. The picker has to be closed, without an animation still
    // running, by the time the post returns.
    ns::NotificationCenter::defaultCenter()->post(ui::kApplicationDidEnterBackgroundNotification);
    EXPECT_FALSE(list->isPickerShown());
    EXPECT_EQ(list->overlayView()->alpha(), 0);
    EXPECT_EQ(list->pickerContainerView()->frame(), list->frameOfGroupPickerWhenHidden(true));
    EXPECT_TRUE(list->changeGroupBarButtonItem()->isEnabled());
}

TEST_F(KPLGroupedNewsViewControllerTests, TheSearchButtonPresentsOneSearchOnThePhoneOnly) {
    struct Case {
        const char* name;
        ui::UserInterfaceIdiom idiom;
        bool searchInTabBar;
        bool expectButton;
    };
    const Case cases[] = {
        {"phone", ui::UserInterfaceIdiom::Phone, false, true},
        {"phone with a search tab", ui::UserInterfaceIdiom::Phone, true, false},
        {"tablet", ui::UserInterfaceIdiom::Pad, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The idiom belongs to the shared device and the parameters to a shared instance, so both
        // are set anew in each round, before the list that reads them is built.
        ui::Device::currentDevice()->setUserInterfaceIdiom(c.idiom);
        setParameters({{"KPLSearchInTabBar", c.searchInTabBar}});
        // Starts on group 2, whose category "nazionale" differs from the "kpl" of the build; the
        // search opened below must receive the category of the group and not the default.
        showList(2);
        EXPECT_EQ(list->shouldInsertSearchBarButtonItem(), c.expectButton);
        // On the tablet the button with the group's name sits on the right, next to Refresh, so
        // the right side is checked here instead of the left.
        if (c.idiom == ui::UserInterfaceIdiom::Pad) {
            std::vector<std::string> right;
            for (const auto& item : list->navigationItem()->rightBarButtonItems()) right.push_back(item->displayText());
            EXPECT_EQ(right, (std::vector<std::string>{"Refresh", "National Team", ""}));
            EXPECT_EQ(list->applicationLogoBarButtonItemMaxWidth(), -1);
        } else {
            auto items = leftItems();
            EXPECT_EQ(std::find(items.begin(), items.end(), "Search") != items.end(), c.expectButton);
        }
        if (!c.expectButton) continue;
        list->searchBarButtonItem()->press();
        // Asks for a second search while the first is still coming up. One press of Done must then
        // leave nothing presented, which would fail if two searches had been stacked.
        list->showSearchAnimated(true);  // a second tap before the first search is up
        advance(1);
        auto* presented = dynamic_cast<ui::NavigationController*>(list->presentedViewController());
        ASSERT_NE(presented, nullptr);
        auto* search = dynamic_cast<KPLSearchNewsViewController*>(presented->topViewController());
        ASSERT_NE(search, nullptr);
        EXPECT_EQ(search->category(), "nazionale");
        // The cast matters: with several base classes the delegate part of the list can have
        // another address than the list itself, so both sides are compared as delegate pointers.
        EXPECT_EQ(search->searchDelegate().get(), static_cast<KPLSearchNewsViewControllerDelegate*>(list.get()));
        search->navigationItem()->leftBarButtonItem()->press();  // Done
        advance(1);
        EXPECT_EQ(list->presentedViewController(), nullptr);
        EXPECT_FALSE(list->isSearchShown());
    }
}

TEST_F(KPLGroupedNewsViewControllerTests, PickerRowsShowTheGroupsNamesAt40Points) {
    showList();
    auto& picker = *list->groupPicker();
    EXPECT_EQ(picker.numberOfRowsInComponent(0), 3);
    // The null last argument means that there is no row to reuse, so a new one is made. Further
    // down the same row is passed back in and must be returned itself, with its text changed from
    // "Transfer Market" to "National Team".
    auto row = std::dynamic_pointer_cast<KPLGroupPickerRowView>(list->pickerViewViewForRow(picker, 1, 0, nullptr));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->textLabel()->text(), "Transfer Market");
    EXPECT_EQ(row->frame().height(), KPLGroupPickerRowView::kHeight);
    // Asks for a height of 90. The row takes the new frame but keeps its own fixed height, so a
    // layout cannot stretch it.
    row->setFrame(cg::Rect(0, 0, 300, 90));
    EXPECT_EQ(row->frame().height(), KPLGroupPickerRowView::kHeight);
    EXPECT_EQ(list->pickerViewViewForRow(picker, 2, 0, row), row);
    EXPECT_EQ(row->textLabel()->text(), "National Team");
}

TEST_F(KPLGroupedNewsViewControllerTests, ABuildWithoutASectionsCatalogShowsTheNewsOfNoSection) {
    // The main bundle path is global to the process, so the old one is kept to be put back.
    const std::string previous = ns::Bundle::mainBundlePath();
    const std::string empty = homeDirectory() + "/EmptyBundle";
    std::filesystem::create_directories(empty);
    ns::Bundle::setMainBundlePath(empty);
    serveTwoPages();
    list = KPLGroupedSectionsNewsViewController::init();
    show(list);
    runUntilIdle();
    // Restored before the first ASSERT, which returns early on failure and would leave the tests
    // that follow on the empty bundle.
    ns::Bundle::setMainBundlePath(previous);

    EXPECT_TRUE(list->groups().empty());
    EXPECT_TRUE(KPLSection::catalogError());
    ASSERT_EQ(articleQueries().size(), 1u);
    // Without a catalog there are no groups, so no section is selected: the request carries
    // section "0" and the category of the build, the same pair as for a stored index out of range.
    EXPECT_EQ(articleQueries()[0].at("s"), "0");
    EXPECT_EQ(articleQueries()[0].at("c"), "kpl");
    EXPECT_EQ(list->countAllNews(), 5);
    EXPECT_EQ(leftItems(), (std::vector<std::string>{"Search", "", "view"}));
}

}  // namespace
}  // namespace kpl_grouped_news_view_controller_tests
