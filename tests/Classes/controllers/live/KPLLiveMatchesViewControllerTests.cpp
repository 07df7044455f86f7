// The live matches list screen in a live-only results container, against the fake URL protocol:
// what each load asks for and which rows it highlights, the "more" row, the saved files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "Classes/Models/LiveMatch/KPLLiveMatch.h"
#include "Classes/controllers/base/KPLNavigationController.h"
#include "Classes/controllers/live/KPLLiveMatchesViewController.h"
#include "Classes/controllers/results/KPLResultsViewController.h"
#include "Classes/services/KPLParameters.h"
#include "Classes/services/KPLTeam.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/URLError.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScreenPrinter.h"
#include "platform/ui/Window.h"
#include "testing/FakeURLProtocol.h"
#include "testing/TestEnvironment.h"

namespace kpl_live_matches_view_controller_tests {
namespace {

using testing::FakeURLProtocol;

struct Match {
    std::string id;
    bool live;
    int home = -1;  // -1: no score in the feed
    int away = -1;
};

std::string listAnswer(const std::vector<Match>& matches) {
    std::string body = R"({"vqs":{"multilive":[)";
    for (std::size_t i = 0; i < matches.size(); ++i) {
        const auto& m = matches[i];
        auto side = [](const std::string& team, int score) {
            return R"({"squadra":")" + team + "\"" + (score >= 0 ? R"(,"reti":)" + std::to_string(score) : "") + "}";
        };
        body += (i ? "," : "") + std::string(R"({"live":{"id":")") + m.id + R"(","diretta":")" + (m.live ? "1" : "0") +
                R"(","squadra1":)" + side("Home " + m.id, m.home) + R"(,"squadra2":)" + side("Away " + m.id, m.away) + "}}";
    }
    return body + "]}}";
}

// Twenty-five matches: three followed live, the rest idle.
std::vector<Match> fullDay() {
    std::vector<Match> day = {{"a", true, 1, 0}, {"b", true, 0, 0}, {"c", true, 2, 2}};
    for (int i = 0; i < 22; ++i) day.push_back({"i" + std::to_string(i), false, 1, 1});
    return day;
}

std::map<std::string, std::string> queryOf(const net::URLRequest& request) {
    std::map<std::string, std::string> result;
    for (const auto& pair : ns::split(request.url().query().value_or(""), "&")) {
        const auto parts = ns::split(pair, "=");
        result[parts[0]] = parts.size() > 1 ? parts[1] : "";
    }
    return result;
}

class KPLLiveMatchesViewControllerTests : public testing::TestEnvironment {
protected:
    void SetUp() override {
        KPLParameters::setSharedInstance(std::make_shared<KPLParameters>(ns::Value::Dictionary{
            {"KPLBaseHost", "kpl-demo.example"}, {"KPLAdvertisingSupported", false}, {"KPLClassificationSupported", false},
            {"KPLCalendarSupported", false}}));
        FakeURLProtocol::install();
        // Every list request waits for the test.
        FakeURLProtocol::respondWith([](const net::URLRequest&) -> std::optional<FakeURLProtocol::Answer> { return std::nullopt; });
        ui::Application::sharedApplication()->launch();
    }

    void show() {
        container = std::make_shared<KPLResultsViewController>("", "KP&L");
        navigation = KPLNavigationController::initWithRootViewController(container);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        runUntilIdle();
        screen = std::dynamic_pointer_cast<KPLLiveMatchesViewController>(container->liveMatchesViewController());
        ASSERT_TRUE(screen);
    }

    // The (start, step) of the list requests still waiting.
    std::vector<std::pair<std::string, std::string>> waiting() {
        runUntilIdle();
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& p : FakeURLProtocol::pendingRequests()) {
            if (!p->isWaiting()) continue;
            auto q = queryOf(p->request());
            out.emplace_back(q["start"], q["step"]);
        }
        return out;
    }

    void answer(const std::vector<Match>& matches) {
        runUntilIdle();
        auto pending = FakeURLProtocol::pendingRequests();
        for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
            if (!(*it)->isWaiting()) continue;
            (*it)->answer(FakeURLProtocol::Answer::text(listAnswer(matches), 200, "application/json"));
            break;
        }
        runUntilIdle();
    }

    // The codes of the highlighted rows.
    std::vector<std::string> changed() {
        std::vector<std::string> codes;
        if (screen->changedCommentaryLiveMatches()) {
            for (const auto& m : *screen->changedCommentaryLiveMatches()) codes.push_back(m->code().value_or("?"));
        }
        return codes;
    }

    static std::string printed() { return ui::ScreenPrinter::print(); }

    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(cg::Rect(0, 0, 320, 480));
    std::shared_ptr<KPLResultsViewController> container;
    std::shared_ptr<KPLNavigationController> navigation;
    std::shared_ptr<KPLLiveMatchesViewController> screen;
};

TEST_F(KPLLiveMatchesViewControllerTests, EachReasonAsksForItsPageAndHighlightsTheChangedMatches) {
    ns::UserDefaults::standardUserDefaults()->setInteger(KPLLiveMatchAutoRefreshFrequency60Seconds,
                                                         KPLSettingsPreferenceLiveMatchAutoRefreshFrequency);
    show();
    // First appearance, no scores saved before: every match in progress is new.
    EXPECT_EQ(waiting(), (std::vector<std::pair<std::string, std::string>>{{"0", "20"}}));
    EXPECT_TRUE(ns::contains(printed(), "Loading")) << printed();
    answer(fullDay());
    EXPECT_EQ(changed(), (std::vector<std::string>{"a", "b", "c"}));
    std::string screenText = printed();
    EXPECT_TRUE(ns::contains(screenText, "\"Home a\" \"1 - 0\" \"Away a\"")) << screenText;
    EXPECT_TRUE(ns::contains(screenText, "(changed)")) << screenText;
    EXPECT_TRUE(screen->couldDownloadMoreLiveMatches());

    // The automatic refresh asks again for all 25 shown; one changed score, one match newly live.
    auto day = fullDay();
    day[1].away = 1;
    day[3].live = true;
    advance(60);
    runUntilIdle();
    EXPECT_EQ(waiting(), (std::vector<std::pair<std::string, std::string>>{{"0", "25"}}));
    // While it loads, the old rows stay under a loading header.
    EXPECT_EQ(screen->presentationLiveMatchesList()->countMatchesOfType(KPLLiveMatchesTypeAll), 25);
    EXPECT_EQ(screen->tableHeaderLabel()->text(), "Loading...");
    answer(day);
    EXPECT_EQ(changed(), (std::vector<std::string>{"b", "i0"}));

    // The reload button asks for a first page only; nothing changed, nothing highlighted.
    container->reloadButtonPressed();
    runUntilIdle();
    EXPECT_EQ(waiting(), (std::vector<std::pair<std::string, std::string>>{{"0", "20"}}));
    answer(day);
    EXPECT_EQ(changed(), std::vector<std::string>{});

    // The network back: a first page again.
    screen->willLoadContentsForReason(KPLLoadingContentsReasonNetwork);
    screen->loadContentsForReason(KPLLoadingContentsReasonNetwork);
    EXPECT_EQ(waiting(), (std::vector<std::pair<std::string, std::string>>{{"0", "20"}}));
    answer(std::vector<Match>(day.begin(), day.begin() + 20));
    EXPECT_EQ(screen->liveMatchesList()->countMatchesOfType(KPLLiveMatchesTypeAll), 20);

    // The "more" row follows the idle matches and asks for the page after those held.
    auto more = screen->moreCellIndexPath();
    EXPECT_EQ(more.section, 1);
    EXPECT_EQ(more.row, 16);
    screen->tableViewDidSelectRowAtIndexPath(*screen->tableView(), more);
    EXPECT_EQ(waiting(), (std::vector<std::pair<std::string, std::string>>{{"20", "20"}}));
    // Tapped again while it loads: nothing more is asked.
    screen->tableViewDidSelectRowAtIndexPath(*screen->tableView(), more);
    EXPECT_EQ(waiting().size(), 1u);
    answer(std::vector<Match>(day.begin() + 20, day.end()));
    EXPECT_EQ(screen->liveMatchesList()->countMatchesOfType(KPLLiveMatchesTypeAll), 25);
    EXPECT_FALSE(screen->couldDownloadMoreLiveMatches());
    EXPECT_EQ(screen->moreCellIndexPath().section, -1);

    // Back from the background with matches in progress: a reload at once, compared with the
    // scores saved at the last load.
    screen->previousCommentaryLiveMatchesCacheSaveQueue()->waitUntilAllOperationsAreFinished();
    ui::Application::sharedApplication()->enterBackground();
    advance(10);
    ui::Application::sharedApplication()->enterForeground();
    runUntilIdle();
    EXPECT_EQ(waiting(), (std::vector<std::pair<std::string, std::string>>{{"0", "25"}}));
    day[0].home = 2;
    answer(day);
    EXPECT_EQ(changed(), std::vector<std::string>{"a"});
}

// A stopped download never reports into the next one: one request at a time, and the screen ends
// its load with the last answer.
TEST_F(KPLLiveMatchesViewControllerTests, AReloadStopsTheRunningDownload) {
    show();
    container->reloadButtonPressed();
    runUntilIdle();
    EXPECT_EQ(waiting().size(), 1u);
    EXPECT_EQ(FakeURLProtocol::totalRequestCount(), 2);
    EXPECT_EQ(FakeURLProtocol::stoppedLoadCount(), 1);
    EXPECT_EQ(FakeURLProtocol::loadsInProgress(), 1);
    answer(fullDay());
    EXPECT_FALSE(ns::contains(printed(), "Loading")) << printed();
    EXPECT_EQ(screen->liveMatchesList()->countMatchesOfType(KPLLiveMatchesTypeAll), 25);
    // A cancelled request shows no error either.
    EXPECT_FALSE(screen->errorLabel() && !screen->errorLabel()->isHidden());
}

// A reload compares with the list's own in-progress match objects, which the match screen updates
// in place: a score the person already watched change there is not marked again, a score that
// changed unseen is.
TEST_F(KPLLiveMatchesViewControllerTests, AScoreWatchedOnTheMatchScreenIsNotMarkedAgain) {
    show();
    answer(fullDay());
    screen->liveMatchesList()->liveMatchesOfType(KPLLiveMatchesTypeCommentaryLive)->front()->setHomeScore(2);
    container->reloadButtonPressed();
    auto day = fullDay();
    day[0].home = 2;
    day[1].away = 1;
    answer(day);
    EXPECT_EQ(changed(), std::vector<std::string>{"b"});
}

// A match the feed gave no score shows none, never its sentinel.
TEST_F(KPLLiveMatchesViewControllerTests, AMatchWithoutScoreShowsNone) {
    show();
    answer({{"x", false}, {"y", true, -1, 2}});
    const std::string text = printed();
    EXPECT_TRUE(ns::contains(text, "\"Home x\" \"Away x\"")) << text;
    EXPECT_TRUE(ns::contains(text, "\"Home y\" \"Away y\"")) << text;
    EXPECT_FALSE(ns::contains(text, "-12")) << text;
}

// The saved files: written atomically from what the screen had when it saved, and read as none
// when they cannot be read.
TEST_F(KPLLiveMatchesViewControllerTests, SavedFilesAreSnapshotsAndACorruptOneIsIgnored) {
    auto scores = KPLLiveMatchesViewController::previousInProgressLiveMatchesCacheURL();
    auto pushed = KPLLiveMatchesViewController::lastPushedLiveMatchFileURL();
    ASSERT_TRUE(scores && pushed);
    std::filesystem::create_directories(std::filesystem::path(scores->path()).parent_path());
    std::ofstream(scores->path()) << "not an archive";
    std::ofstream(pushed->path()) << "bplist00 broken";
    show();
    EXPECT_FALSE(screen->lastPushedLiveMatch());
    answer(fullDay());
    // Unreadable scores count as none: every match in progress is highlighted.
    EXPECT_EQ(changed(), (std::vector<std::string>{"a", "b", "c"}));
    screen->previousCommentaryLiveMatchesCacheSaveQueue()->waitUntilAllOperationsAreFinished();
    auto saved = screen->loadPreviousInProgressLiveMatchesCache();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->size(), 3u);

    // The match is archived as it is when saved, even when it changes before the write.
    auto match = KPLLiveMatch::initWithCode("m1");
    match->setHomeScore(1);
    match->setAwayScore(0);
    screen->saveLastPushedLiveMatch(match);
    match->setHomeScore(5);
    screen->lastPushedLiveMatchSaveQueue()->waitUntilAllOperationsAreFinished();
    auto restored = screen->loadLastPushedLiveMatch();
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->code(), "m1");
    EXPECT_EQ(restored->homeScore(), 1);
    // Nil deletes the file.
    screen->saveLastPushedLiveMatch(nullptr);
    screen->lastPushedLiveMatchSaveQueue()->waitUntilAllOperationsAreFinished();
    EXPECT_FALSE(std::filesystem::exists(pushed->path()));
}

TEST_F(KPLLiveMatchesViewControllerTests, ChangedMatchesBetweenTwoLoads) {
    auto match = [](const char* code, int home, int away) {
        auto m = KPLLiveMatch::initWithCode(code);
        m->setHomeScore(home);
        m->setAwayScore(away);
        return m;
    };
    using Matches = KPLLiveMatchesViewController::LiveMatches;
    const Matches previous = {match("a", 1, 0), match("b", 0, 0)};
    const Matches current = {match("a", 1, 0), match("b", 0, 1), match("c", 0, 0)};
    auto codes = [](const std::optional<Matches>& matches) {
        std::vector<std::string> out;
        if (!matches) return std::vector<std::string>{"nil"};
        for (const auto& m : *matches) out.push_back(*m->code());
        return out;
    };
    const Matches none;
    EXPECT_EQ(codes(KPLLiveMatchesViewController::changedCommentaryLiveMatchesFromMatches(nullptr, current)),
              (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(codes(KPLLiveMatchesViewController::changedCommentaryLiveMatchesFromMatches(&none, current)),
              (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(codes(KPLLiveMatchesViewController::changedCommentaryLiveMatchesFromMatches(&previous, current)),
              (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(codes(KPLLiveMatchesViewController::changedCommentaryLiveMatchesFromMatches(&previous, none)),
              std::vector<std::string>{"nil"});
}

}  // namespace
}  // namespace kpl_live_matches_view_controller_tests
