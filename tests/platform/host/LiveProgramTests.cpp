// A live match end to end, in-process: the program launched on the demo feeds of the loopback
// server (a match day that moves on with the program's clock), driven by script commands, checked
// on the printed screen.
#include <gtest/gtest.h>

#include "platform/foundation/StringUtilities.h"
#include "tests/platform/host/ProgramTestFixture.h"

namespace live_program_tests {
namespace {

class LiveProgramTests : public ProgramTestFixture {
protected:
    // The "data_cronaca" of each match request for the match: empty for a whole download.
    std::vector<std::string> matchRequests(const std::string& code) const {
        std::vector<std::string> out;
        for (const auto& s : server_->served()) {
            if (s.request.path != "/xml/live/v1/" || s.request.queryValue("type") != "live" || s.request.queryValue("id") != code) continue;
            out.push_back(s.request.queryValue("data_cronaca").value_or(""));
        }
        return out;
    }
};

TEST_F(LiveProgramTests, ACommentaryLineIsCopiedFromItsMenu) {
    launch();
    run("tab Results");
    run("tap Live");
    run("tap Vigor Lucca");
    run("pasteboard");
    EXPECT_EQ(session_->takeMessages(), std::vector<std::string>{"the pasteboard is empty"});

    std::string screen = run("hold 0 0");
    EXPECT_TRUE(ns::contains(screen, "\nmenu: [Copy]\n")) << screen;
    screen = run("tap Copy");
    EXPECT_FALSE(ns::contains(screen, "menu:")) << screen;
    run("pasteboard");
    // The line as text: its minute, then what happened.
    EXPECT_EQ(session_->takeMessages(),
              std::vector<std::string>{"pasteboard: \"58′ Stefano Bruni runs down the wing, his cross is blocked.\""});
}

TEST_F(LiveProgramTests, AMatchFollowedLiveUpdatesItselfAndItsListMarksWhatChangedUnseen) {
    launch();
    run("tab Results");
    std::string screen = run("tap Live");
    EXPECT_TRUE(ns::contains(screen, "\"Vigor Lucca\" \"1 - 0\" \"Real Aquila\"")) << screen;

    // The whole match, under its floating scoreboard.
    screen = run("tap Vigor Lucca");
    EXPECT_TRUE(ns::contains(screen, "< \"Live\" title \"Last Download\"")) << screen;
    EXPECT_TRUE(ns::contains(screen, "\"Vigor Lucca\" \"1 - 0\" \"Real Aquila\" [image real_aquila.png] \"63′\"\n")) << screen;
    EXPECT_TRUE(ns::contains(screen, "home scorers \"Fabio Parisi 15′\"")) << screen;
    EXPECT_TRUE(ns::contains(screen, "footer \"Second half ‣")) << screen;
    EXPECT_FALSE(ns::contains(screen, "[highlighted]")) << "a first appearance highlights nothing: " << screen;
    EXPECT_EQ(matchRequests("9001"), (std::vector<std::string>{""}));

    // A minute later the refresh asks for what changed: a goal, its key event, the new score.
    screen = run("wait 60");
    EXPECT_TRUE(ns::contains(screen, "\"Vigor Lucca\" \"2 - 0\" \"Real Aquila\" [image real_aquila.png] \"64′\" [highlighted]")) << screen;
    EXPECT_TRUE(ns::contains(screen, "home scorers \"Fabio Parisi 15′\" \"Simone Ferri 63′\"")) << screen;
    EXPECT_TRUE(ns::contains(screen, "\"Goal! Simone Ferri scores for Vigor Lucca.\" [image KPLLiveMatchCommentaryEventTypeGoal] [highlighted]"))
        << screen;
    EXPECT_TRUE(ns::contains(screen, "footer \"Goal: Vigor Lucca (Ferri) ‣")) << screen;
    EXPECT_TRUE(ns::contains(screen, "\"Stefano Bruni runs down the wing, his cross is blocked.\"\n")) << "held rows stay plain: " << screen;
    auto requests = matchRequests("9001");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_FALSE(requests[1].empty()) << "the reload is incremental";

    // The information one tap away.
    screen = run("tap MORE INFOS");
    EXPECT_TRUE(ns::contains(screen, "row 0 0 \"Referee\" \"Paolo Valeri\"")) << screen;
    EXPECT_TRUE(ns::contains(screen, "\"Stadium\" \"Stadio Comunale Lucca\"")) << screen;
    run("back");

    // The correction of the goal's scorer: the match is downloaded whole again.
    screen = run("wait 60");
    requests = matchRequests("9001");
    ASSERT_GE(requests.size(), 4u);
    EXPECT_FALSE(requests[2].empty());
    EXPECT_TRUE(requests.back().empty()) << "a later correction downloads everything";
    EXPECT_TRUE(ns::contains(screen, "home scorers \"Fabio Parisi 15′\" \"Lorenzo Orlandi 63′\"")) << screen;
    EXPECT_TRUE(ns::contains(screen, "\"Goal! Lorenzo Orlandi scores for Vigor Lucca.\"")) << screen;
    EXPECT_FALSE(ns::contains(screen, "Simone Ferri")) << screen;

    // The line-ups one tap away too, each team with its coach.
    screen = run("tap LINEUPS");
    EXPECT_TRUE(ns::contains(screen, "header \"Vigor Lucca\" [image vigor_lucca.png] \"4-4-2\" \"Gianni Moretti\"")) << screen;
    run("back");

    // Back on the list, the goal the person watched on the match screen is not marked again; a
    // match that changed unseen meanwhile is.
    screen = run("back");
    EXPECT_TRUE(ns::contains(screen, "\"Vigor Lucca\" \"2 - 0\" \"Real Aquila\" [image vigor_lucca.png] [image real_aquila.png] \"65′\" \"Second half\"\n"))
        << screen;
    EXPECT_TRUE(ns::contains(screen, "\"Borgo Calcio\" \"1 - 1\" \"Pro Vesuvio\" [image borgo_calcio.png] [image pro_vesuvio.png] \"14′\" \"First half\" (changed)"))
        << screen;

    // The match opened last is opened again when the program starts anew.
    screen = run("row 0 0");
    ASSERT_TRUE(ns::contains(screen, "scoreboard [image vigor_lucca.png] \"Vigor Lucca\"")) << screen;
    launch();
    screen = session_->screen();
    EXPECT_TRUE(ns::contains(screen, "scoreboard [image vigor_lucca.png] \"Vigor Lucca\"")) << screen;
    EXPECT_TRUE(ns::contains(screen, "< \"Live\"")) << "pushed over the list: " << screen;
}

TEST_F(LiveProgramTests, AMatchWhoseUpdateTheServerBrokeOffUpdatesItselfAtTheNextInterval) {
    launch();
    run("tab Results");
    run("tap Live");
    std::string screen = run("tap Vigor Lucca");
    EXPECT_TRUE(ns::contains(screen, "\"Vigor Lucca\" \"1 - 0\" \"Real Aquila\"")) << screen;

    // The server breaks the next update off halfway; the device's network stays up.
    host::LoopbackHTTPServer::Answer cut;
    cut.body = std::string(400, ' ');
    cut.truncateAfter = 10;
    server_->answerPathWith("/xml/live/v1/", {{"type", "live"}, {"id", "9001"}}, cut);
    screen = run("wait 60");
    ASSERT_EQ(matchRequests("9001").size(), 2u);
    EXPECT_TRUE(ns::contains(screen, "\"Vigor Lucca\" \"1 - 0\" \"Real Aquila\"")) << screen;

    server_->answerFeedsAgain();
    screen = run("wait 60");
    EXPECT_GT(matchRequests("9001").size(), 2u) << "the refresh was armed again";
    EXPECT_TRUE(ns::contains(screen, "\"Vigor Lucca\" \"2 - 0\" \"Real Aquila\"")) << screen;
}

// A match followed for hours at the fastest refresh: the demo server as the program starts it keeps
// nothing of the requests it answers, so the program's memory does not grow with each refresh (it
// held every request with its headers, a quarter of a megabyte more every six hours). The requests
// went on all along: a record started later sees them.
TEST_F(LiveProgramTests, TheDemoServerAsTheProgramStartsItKeepsNothingOfALongLiveSession) {
    startServer(Started::asTheProgram);
    launch();
    run("setting KPLSettingsPreferenceLiveMatchAutoRefreshFrequency 3");
    run("tab Results");
    run("tap Live");
    std::string screen = run("row 0 0");
    ASSERT_TRUE(ns::contains(screen, "scoreboard [image vigor_lucca.png] \"Vigor Lucca\"")) << screen;
    run("wait 1200");
    EXPECT_EQ(server_->served().size(), 0u);

    server_->recordRequests();
    run("wait 300");
    EXPECT_EQ(matchRequests("9001").size(), 10u) << "every 30 seconds";
}

// The results tab counts the matches in progress, as the notification box's request finds them on
// return from the background: all five at the start, one fewer once a match reaches full time, and
// none once the match day is over, while the live list still shows the day's matches.
struct LiveCountCase {
    const char* name;
    std::vector<std::string> before;  // the script's lines before the background
    const char* tab;                   // the results tab in the tab bar
    const char* segment;               // the live segment in the results' navigation bar
};
void PrintTo(const LiveCountCase& c, std::ostream* out) { *out << c.name; }

const LiveCountCase kLiveCountCases[] = {
    {"InProgress", {}, "| \"Results\" (5 Live) |", "[\"Live (5)\"]"},
    {"OneAtFullTime", {"wait 1500"}, "| \"Results\" (4 Live) |", "[\"Live (4)\"]"},
    {"MatchDayOver", {"wait 21600", "wait 21600"}, "| \"Results\" |", "[\"Live\"]"},
};

class LiveCountAfterTheBackground : public LiveProgramTests, public testing::WithParamInterface<LiveCountCase> {};

TEST_P(LiveCountAfterTheBackground, CountsTheMatchesInProgress) {
    const LiveCountCase& c = GetParam();
    launch();
    for (const auto& line : c.before) run(line);
    run("background 60");
    std::string screen = run("foreground");
    EXPECT_FALSE(served("/xml/live/v1/", "d").empty()) << "the notification box asked";
    EXPECT_TRUE(ns::contains(screen, c.tab)) << screen;
    screen = run("tab Results");
    EXPECT_TRUE(ns::contains(screen, c.segment)) << screen;
    screen = run("tap Live");
    EXPECT_EQ(occurrences(screen, "\n  row 0 "), 5) << "the list's matches stay: " << screen;
}

INSTANTIATE_TEST_SUITE_P(Clock, LiveCountAfterTheBackground, testing::ValuesIn(kLiveCountCases),
                         [](const testing::TestParamInfo<LiveCountCase>& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace live_program_tests
