// One match followed live over HTTP against the loopback feed server: a full download, two
// incremental updates and a correction that makes the match download everything again.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <mutex>

#include "Classes/Models/LiveMatch/KPLLiveMatch.h"
#include "Classes/services/KPLParameters.h"
#include "Classes/services/KPLTeam.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/net/HTTPURLProtocol.h"
#include "testing/LoopbackFeedServer.h"
#include "testing/MainLoop.h"
#include "testing/TestEnvironment.h"
#include "testing/SourcePaths.h"

namespace kpl_live_match_followed_live_tests {
namespace {

using Lines = KPLLiveMatch::CommentaryEvents;

// The feed's handler calls this for each request, so a fixture is read afresh every time. A
// missing file fails the test and gives an empty text.
std::string fixture(const std::string& name) {
    std::ifstream in(::testing::fixturesDir() + "/live/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Puts each key event and its lines into one string, in the order held, such as
// "ev-2:az-105,az-104", so that one comparison covers both grouping and order. A missing code
// reads "nil".
std::vector<std::string> shape(const KPLLiveMatch::KeyEvents& keyEvents) {
    std::vector<std::string> result;
    for (const auto& keyEvent : keyEvents) {
        std::string text = keyEvent->code().value_or("nil") + ":";
        for (std::size_t i = 0; i < keyEvent->commentaryEvents().size(); ++i) {
            text += (i ? "," : "") + keyEvent->commentaryEvents()[i]->code().value_or("nil");
        }
        result.push_back(text);
    }
    return result;
}

// Walks the lines in ascending order and stops at the first with this code; null when there is
// none.
std::shared_ptr<KPLLiveMatchCommentaryEvent> lineWithCode(const KPLLiveMatch& match, const std::string& code) {
    std::shared_ptr<KPLLiveMatchCommentaryEvent> found;
    match.enumerateAscendingCommentaryEventsUsingBlock([&](const auto& line, bool& stop) {
        if (line->code() == code) {
            found = line;
            stop = true;
        }
    });
    return found;
}

// Keeps one match, the loopback server that plays its feed, and the names of the fixtures the
// server answers with. A test calls serve to choose the feed's state, then update to let the match
// fetch it.
class KPLLiveMatchFollowedLiveTests : public testing::TestEnvironment {
protected:
    static constexpr const char* kFeedPath = "/xml/live/v1/";

    KPLLiveMatchFollowedLiveTests() {
        // With this base host the match asks feeds.example.net, which the mapping below turns into
        // the loopback server and its port.
        KPLParameters::setSharedInstance(
            std::make_shared<KPLParameters>(ns::Value::Dictionary{{"KPLBaseHost", "example.net"}}));
        net::HTTPURLProtocol::addHostMapping({"feeds.example.net", 80, "127.0.0.1", server.port()});
        // The feed answers a request with dates with what changed since then, any other with the
        // whole match; each state of the match is one fixture.
        server.routeHandler(kFeedPath, [this](const testing::LoopbackFeedServer::RecordedRequest& request) {
            // Pairs with the lock in serve, so a request cannot see the full state of one step
            // beside the incremental state of another.
            std::lock_guard lock(mutex);
            const bool incremental =
                ns::contains(request.query, "data_cronaca=") || ns::contains(request.query, "data_live=");
            testing::LoopbackFeedServer::Answer answer;
            answer.contentType = "application/json";
            answer.body = fixture(incremental ? incrementalState : fullState);
            return answer;
        });
    }

    // Takes effect from the next request, so it has to come before the update that should see it.
    // Both states are set because one update may ask for both, as the correction does.
    void serve(std::string full, std::string incremental) {
        std::lock_guard lock(mutex);
        fullState = std::move(full);
        incrementalState = std::move(incremental);
    }

    // The lines are the codes of those handed to the handler, in its order, not all the lines the
    // match holds.
    struct Report {
        bool success = false;
        std::vector<std::string> lines;
    };
    // Runs one update to its end and answers what its handler got (each handler call once).
    Report update(bool increment) {
        std::vector<Report> reports;
        match->downloadUpdatesForIncrement(increment, [&](bool success, const Lines& lines, const auto&) {
            Report report{success, {}};
            for (const auto& line : lines) report.lines.push_back(*line->code());
            reports.push_back(report);
        });
        EXPECT_TRUE(testing::runMainLoopUntil([&] { return !reports.empty(); }));
        // Runs what is still waiting on the main loop, so that a second call of the handler would
        // show up in the count below.
        runUntilIdle();
        EXPECT_EQ(reports.size(), 1u);
        // When the handler was never called, this is a failed report, which stops the test at its
        // next check of success.
        return reports.empty() ? Report{} : reports.front();
    }

    testing::LoopbackFeedServer server;
    std::mutex mutex;
    // Fixture file names, guarded by the mutex.
    std::string fullState, incrementalState;
    // The same object goes through every step, since an incremental update builds on what the
    // earlier ones left in it.
    std::shared_ptr<KPLLiveMatch> match = KPLLiveMatch::initWithCode("88341");
};

// The four steps depend on their order: each expects the scores, lines and squads that the step
// before left behind.
TEST_F(KPLLiveMatchFollowedLiveTests, FromTheFirstDownloadThroughUpdatesAndACorrection) {
    auto home = KPLTeam::teamNamed("Borgo Lerici");
    auto away = KPLTeam::teamNamed("Valmonte");

    // 1. The whole match, as the screen asks for it when it first shows.
    serve("match_initial.json", "match_initial.json");
    // No increment is asked for, so the request carries no dates and gets the whole match.
    auto report = update(false);
    ASSERT_TRUE(report.success);
    EXPECT_EQ(report.lines.size(), 6u);
    EXPECT_EQ(match->homeScore(), 1);
    EXPECT_EQ(match->awayScore(), 0);
    EXPECT_EQ(match->formattedTime(), "23\u2032");
    // Key events stand newest first, and so do the lines in each. The groups hold 2, 3 and 1
    // lines, the six reported above.
    EXPECT_EQ(shape(match->keyEvents()),
              (std::vector<std::string>{"ev-2:az-105,az-104", "ev-1:az-103,az-102,az-101", "-1:az-100"}));

    // 2. What changed: the equaliser, new lines, a held line repeated with another text; the teams
    //    come without their players.
    serve("match_initial.json", "match_update_1.json");
    report = update(true);
    ASSERT_TRUE(report.success);
    // The report has the three new lines and az-105, which was held already but came with another
    // text. It runs in ascending order, the reverse of the key events.
    EXPECT_EQ(report.lines, (std::vector<std::string>{"az-105", "az-106", "az-107", "az-108"}));
    EXPECT_EQ(match->homeScore(), 1);
    EXPECT_EQ(match->awayScore(), 1);
    EXPECT_EQ(match->formattedTime(), "34\u2032");
    // Besides the new ev-3 on top, az-106 joins ev-2, a key event held since step 1.
    EXPECT_EQ(shape(match->keyEvents()), (std::vector<std::string>{"ev-3:az-108,az-107", "ev-2:az-106,az-105,az-104",
                                                                   "ev-1:az-103,az-102,az-101", "-1:az-100"}));
    EXPECT_EQ(lineWithCode(*match, "az-105")->text(), "Valmonte push forward looking for an equaliser.");
    ASSERT_TRUE(match->homeLineup());
    EXPECT_EQ(match->homeLineup()->players().size(), 14u) << "an answer without players keeps the squad";
    // The substitution names players of the squad held, since the answer had none.
    const auto substitution = lineWithCode(*match, "az-108");
    ASSERT_EQ(substitution->players().size(), 2u);
    EXPECT_EQ(substitution->players()[0]->name(), "Renato Fusco");
    EXPECT_EQ(substitution->players()[1]->name(), "Giorgio Landi");

    // 3. A key event whose line is not written yet, and no scores or state.
    serve("match_initial.json", "match_update_2.json");
    report = update(true);
    ASSERT_TRUE(report.success);
    // The new key event does not count as a line: the report stays empty although ev-4 is added
    // below.
    EXPECT_TRUE(report.lines.empty());
    // The scores are those of step 2, because this answer has none, while the time does move on.
    EXPECT_EQ(match->homeScore(), 1);
    EXPECT_EQ(match->awayScore(), 1);
    EXPECT_EQ(match->formattedTime(), "41\u2032");
    EXPECT_TRUE(match->isCommentaryLive());
    EXPECT_EQ(match->keyEvents().front()->code(), "ev-4");
    EXPECT_EQ(match->homeLineup()->players().size(), 14u);
    EXPECT_EQ(match->homeLineup()->coachName(), "Franco Bellandi");

    // 4. An answer announcing a correction: nothing of it is merged, the whole match comes again.
    serve("match_corrected_full.json", "match_correction.json");
    // Counted before the update, so that the two requests expected below are those of this step
    // alone: the incremental one that brings the correction, then the full one.
    const int requestsBefore = server.hitCount(kFeedPath);
    report = update(true);
    ASSERT_TRUE(report.success);
    EXPECT_EQ(server.hitCount(kFeedPath), requestsBefore + 2);
    const auto requests = server.requestsForPath(kFeedPath);
    EXPECT_TRUE(ns::contains(requests[requests.size() - 2].query, "data_cronaca="));
    // The last request has no dates at all, which is what makes the feed answer with the whole
    // match.
    EXPECT_FALSE(ns::contains(requests.back().query, "data_"));
    // After a full download every line is reported, az-100 to az-110, not just the two new ones.
    EXPECT_EQ(report.lines.size(), 11u);

    EXPECT_EQ(match->homeScore(), 1);
    EXPECT_EQ(match->awayScore(), 1);
    EXPECT_EQ(match->formattedTime(), "45\u2032+2");
    EXPECT_EQ(match->statusDescription(), "Half time");
    // The ev-4 of step 3 has its line now, az-109, and ev-5 is new.
    EXPECT_EQ(shape(match->keyEvents()),
              (std::vector<std::string>{"ev-5:az-110", "ev-4:az-109", "ev-3:az-108,az-107", "ev-2:az-106,az-105,az-104",
                                        "ev-1:az-103,az-102,az-101", "-1:az-100"}));
    const auto equaliser = lineWithCode(*match, "az-107");
    EXPECT_EQ(equaliser->text(), "Goal! Ottaviani equalises with a low shot from the edge of the box.");
    ASSERT_EQ(equaliser->players().size(), 1u);
    EXPECT_EQ(equaliser->players()[0]->name(), "Kevin Ottaviani");
    // The wording differs from that of step 2, so the full answer replaced a line already held.
    EXPECT_EQ(lineWithCode(*match, "az-105")->text(), "Valmonte pushing forward in search of the equaliser.");
    // Index 2 in the newest-first list is ev-3, the key event of the equaliser.
    EXPECT_EQ(match->keyEvents()[2]->text(), "Goal! Valmonte 1-1 (Ottaviani)");

    // The scorers as the scoreboard reads them.
    const auto* awayGoals = match->ascendingCommentaryEventsOfType(KPLLiveMatchCommentaryEventTypeGoal, away.get());
    // The query answers with a pointer to a list, so it is checked before the list is read.
    ASSERT_TRUE(awayGoals);
    ASSERT_EQ(awayGoals->size(), 1u);
    // This compares pointers: the list by type and team holds the very line found by its code, not
    // a copy.
    EXPECT_EQ((*awayGoals)[0], equaliser);
    const auto* homeGoals = match->ascendingCommentaryEventsOfType(KPLLiveMatchCommentaryEventTypeGoal, home.get());
    ASSERT_TRUE(homeGoals);
    ASSERT_EQ(homeGoals->size(), 1u);
    EXPECT_EQ((*homeGoals)[0]->code(), "az-104");
    const auto* cards = match->ascendingCommentaryEventsOfType(KPLLiveMatchCommentaryEventTypeYellowCard, away.get());
    ASSERT_TRUE(cards);
    EXPECT_EQ(cards->size(), 2u);
    // The second download that the correction caused must be over too, not only the first.
    EXPECT_FALSE(match->isDownloadingUpdates());
}

}  // namespace
}  // namespace kpl_live_match_followed_live_tests
