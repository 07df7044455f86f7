/*
 * Drives the news search screen as a user would, by typing, pressing search and tapping rows, then
 * compares the requests recorded by the fake URL protocol with the state of the field, labels and
 * bar buttons. Parameters, canned answers and stored defaults have to be in place before the
 * screen is shown, because the first appearance may already send a search. Results are read only
 * after the run loop goes idle, when the answers have been delivered.
 */
#include <gtest/gtest.h>

#include "Classes/controllers/news/KPLSearchNewsViewController.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Device.h"
#include "tests/Classes/controllers/news/NewsListTestSupport.h"

namespace kpl_search_news_view_controller_tests {
namespace {

using namespace newslists;

class FinishCounter : public ns::Object, public KPLSearchNewsViewControllerDelegate {
public:
    NS_CLASS_NAME(FinishCounter)
    int finished = 0;
    void searchViewControllerDidFinish(KPLSearchNewsViewController&) override { ++finished; }
};

class KPLSearchNewsViewControllerTests : public NewsListTest {
protected:
    // Built with the fixture object, so before SetUp installs the parameters. A test may still
    // call setParameters afterwards and expect it to count, which holds only while the controller
    // reads those settings later than init.
    std::shared_ptr<KPLSearchNewsViewController> search = KPLSearchNewsViewController::init();

    static std::shared_ptr<ns::UserDefaults> defaults() { return ns::UserDefaults::standardUserDefaults(); }
    // The search answers: the fixture pages whatever the text.
    static void serveSearches() { serveTwoPages(); }
    // Typing alone sends nothing; the search button starts the request, and the wait lets its
    // answer reach the list before the caller looks.
    void submit(const std::string& text) {
        search->searchBar()->simulateTyping(text);
        search->searchBar()->simulateSearchButton();
        runUntilIdle();
    }
    // The More row sits in a section of its own whose index depends on what is loaded, so it is
    // asked for at each tap. A failed ASSERT here leaves only this helper, and the calling test
    // carries on.
    void tapMore() {
        auto table = search->tableView();
        const int more = search->indexOfMoreSection();
        table->scrollToRowAtIndexPath({more, 0}, ui::TableViewScrollPosition::Bottom, false);
        ASSERT_TRUE(table->simulateTapOnRow({more, 0}));
        runUntilIdle();
    }
    // Condenses a request to text and paging offset: q=derby with start=5 gives "derby from 5". A
    // missing q reads "(no q)", which keeps it apart from a q that was sent empty; a missing start
    // makes at() throw.
    static std::string searched(const Query& query) {
        auto q = query.find("q");
        return (q == query.end() ? std::string("(no q)") : q->second) + " from " + query.at("start");
    }
    static std::vector<std::string> searches() {
        std::vector<std::string> out;
        for (const auto& query : articleQueries()) out.push_back(searched(query));
        return out;
    }
};

TEST_F(KPLSearchNewsViewControllerTests, TheFirstAppearanceRestoresTheLastTextOnlyWhenTheUserWantsIt) {
    struct Case {
        const char* name;
        // An empty optional leaves the key unset, which is a different case from an explicit
        // false.
        std::optional<bool> restoreParameter;  // "KPLSearchRestorePrevious"
        std::optional<bool> restoreDefault;    // "KPLPreferenceSearchFieldTextSaved"
        std::optional<std::string> stored;     // "kLastSearchText"
        std::vector<std::string> expectedSearches;
        std::string expectedField;
    };
    // The user's default, when set, decides; otherwise the build parameter does, and with neither
    // nothing is restored even though "derby" is stored. Restoring with no stored text still loads
    // a list, by a request without q.
    const Case cases[] = {
        {"nothing configured", std::nullopt, std::nullopt, "derby", {}, ""},
        {"restore, nothing stored", true, std::nullopt, std::nullopt, {"(no q) from 0"}, ""},
        {"restore, a stored text", true, std::nullopt, "derby", {"derby from 0"}, "derby"},
        {"the user's choice beats the build's", true, false, "derby", {}, ""},
        {"the user's choice alone", false, true, "coach", {"coach from 0"}, "coach"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round needs an empty request log: the third case expects just "derby from 0"
        // although the second one has already sent a request.
        FakeURLProtocol::install();
        serveSearches();
        ns::Value::Dictionary extra;
        if (c.restoreParameter) extra["KPLSearchRestorePrevious"] = *c.restoreParameter;
        setParameters(extra);
        defaults()->removeObjectForKey(KPLPreferenceSearchFieldTextSavedUserDefaultsKey);
        if (c.restoreDefault) defaults()->setBool(*c.restoreDefault, KPLPreferenceSearchFieldTextSavedUserDefaultsKey);
        // The defaults outlive a round. Without this removal the "derby" stored by the first case
        // would turn the second case's "(no q) from 0" into "derby from 0".
        defaults()->removeObjectForKey(KPLLastSearchTextUserDefaultsKey);
        if (c.stored) KPLSearchNewsViewController::setLastSearchedString(*c.stored);

        // Restoring belongs to the first appearance, so every case needs a controller that has not
        // been shown yet.
        search = KPLSearchNewsViewController::init();
        show(search);
        runUntilIdle();
        EXPECT_EQ(searches(), c.expectedSearches);
        EXPECT_EQ(search->searchBar()->text(), c.expectedField);
        const bool asksForText = c.expectedSearches.empty();
        // Without a text to restore the field takes the keyboard and the list asks for a text.
        EXPECT_EQ(search->searchBar()->isFirstResponder(), asksForText);
        EXPECT_EQ(search->errorLabel()->isHidden(), !asksForText);
        if (asksForText) {
            EXPECT_EQ(search->errorLabel()->text(), "Type something to search for");
        }
    }
}

TEST_F(KPLSearchNewsViewControllerTests, MoreContinuesTheQueryShownNotTheTextEditedSince) {
    serveSearches();
    show(search);
    runUntilIdle();
    submit("derby");
    EXPECT_EQ(KPLSearchNewsViewController::lastSearchedString(), "derby");
    EXPECT_FALSE(search->searchBar()->isFirstResponder());
    // The first page holds 5 articles, so More asks from start=5; the second page adds 2, making
    // the 7 expected below.
    EXPECT_EQ(search->countAllNews(), 5);

    search->searchBar()->simulateTyping("coach");  // edited, not searched
    tapMore();
    EXPECT_EQ(search->countAllNews(), 7);
    // Submitting the edited text begins a new list, so the offset returns to 0 instead of going on
    // from 7.
    submit("coach");
    EXPECT_EQ(searches(), (std::vector<std::string>{"derby from 0", "derby from 5", "coach from 0"}));
    EXPECT_EQ(KPLSearchNewsViewController::lastSearchedString(), "coach");
    // Every search sends the build's category and no section.
    for (const auto& query : articleQueries()) {
        EXPECT_EQ(query.at("s"), "0");
        EXPECT_EQ(query.at("c"), "kpl");
    }
}

TEST_F(KPLSearchNewsViewControllerTests, ANewListWithoutTextSendsNothingButANextPageIsNotAsked) {
    serveSearches();
    show(search);
    runUntilIdle();
    submit("derby");
    search->searchBar()->simulateTyping("");
    // The handler is called directly, since the navigation bar shows no reload button on its
    // right. It asks for a new list while the field is empty.
    search->reloadBarButtonItemPressed(*search->reloadBarButtonItem());
    runUntilIdle();
    EXPECT_EQ(search->errorLabel()->text(), "Type something to search for");
    EXPECT_FALSE(search->groupsOfNews());  // the previous results are not kept
    EXPECT_EQ(articleQueries().size(), 1u);
    // The rule is for new lists only: a next page goes out whatever the field holds.
    search->willLoadContentsForReason(KPLLoadingContentsReasonMore);
    // The load is announced and then started by hand with the reason More. The count goes from 1,
    // the "derby" search, to 2 although the field is still empty.
    search->loadContentsForReason(KPLLoadingContentsReasonMore);
    runUntilIdle();
    EXPECT_EQ(articleQueries().size(), 2u);
}

TEST_F(KPLSearchNewsViewControllerTests, TheFieldShowsItsCancelButtonWhileEditing) {
    show(search);
    runUntilIdle();
    auto field = search->searchBar();
    // Nothing is restored under the default parameters, so the field has the keyboard from the
    // start. The cancel step below would prove nothing without that.
    ASSERT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(field->showsCancelButton());
    field->simulateCancelButton();
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(field->showsCancelButton());
    EXPECT_EQ(search->navigationItem()->titleView(), field);
    EXPECT_EQ(search->navigationItem()->rightBarButtonItem(), nullptr);  // no reload button
}

TEST_F(KPLSearchNewsViewControllerTests, OnlyThePhoneShowsADoneButtonForItsOwner) {
    struct Case {
        ui::UserInterfaceIdiom idiom;
        bool withOwner;
        bool expectDone;
    };
    const Case cases[] = {
        {ui::UserInterfaceIdiom::Phone, true, true},
        {ui::UserInterfaceIdiom::Phone, false, false},
        {ui::UserInterfaceIdiom::Pad, true, false},
    };
    for (const auto& c : cases) {
        // The idiom is set before the controller is created, so the whole life of the screen sees
        // the same device.
        ui::Device::currentDevice()->setUserInterfaceIdiom(c.idiom);
        auto owner = std::make_shared<FinishCounter>();
        search = KPLSearchNewsViewController::init();
        if (c.withOwner) search->setSearchDelegate(owner);
        show(search);
        runUntilIdle();
        auto done = search->navigationItem()->leftBarButtonItem();
        // A Done button needs both a phone and an owner to report to; taking either away leaves
        // the left side of the bar empty.
        ASSERT_EQ(done != nullptr, c.expectDone);
        if (!done) continue;
        EXPECT_EQ(done->systemItem(), ui::BarButtonSystemItem::Done);
        done->press();
        // The owner is new in each round, so exactly one press means exactly one call.
        EXPECT_EQ(owner->finished, 1);
    }
}

TEST_F(KPLSearchNewsViewControllerTests, TheCategoryIsTheOwnersOrTheBuilds) {
    // With restoring on and no text stored, showing the screen is enough to send a request, so no
    // typing is needed to see the category.
    setParameters({{"KPLSearchRestorePrevious", true}});
    serveSearches();
    search->setCategory("juniors");
    show(search);
    runUntilIdle();
    ASSERT_EQ(articleQueries().size(), 1u);
    // The category set on the controller wins over the "kpl" of the build parameters.
    EXPECT_EQ(articleQueries()[0].at("c"), "juniors");
    EXPECT_EQ(search->viewWillAppearAnalyticsEventName(), "Search News");
    EXPECT_EQ(search->title(), "Search");
}

}  // namespace
}  // namespace kpl_search_news_view_controller_tests
