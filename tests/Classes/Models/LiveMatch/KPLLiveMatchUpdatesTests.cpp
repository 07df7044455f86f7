// The update cycle of a live match against canned feed answers.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

#include "Classes/Models/LiveMatch/KPLLiveMatch.h"
#include "Classes/services/KPLParameters.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/net/HTTPRequestOperation.h"
#include "testing/FakeURLProtocol.h"
#include "testing/MainLoop.h"
#include "testing/TestEnvironment.h"
#include "testing/SourcePaths.h"

namespace kpl_live_match_updates_tests {
namespace {

using testing::FakeURLProtocol;
using Lines = KPLLiveMatch::CommentaryEvents;

// Reads the bytes unchanged. A file that cannot be opened fails the test under its name and yields
// an empty string, so the answer built from it then has no body.
std::string fixture(const std::string& name) {
    std::ifstream in(::testing::fixturesDir() + "/live/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Turns the query into a map, so comparisons do not depend on the order of the parameters. A name
// without "=" gets an empty value, a part that cannot be unescaped becomes "?", and a repeated
// name keeps its last value.
std::map<std::string, std::string> queryOf(const net::URLRequest& request) {
    std::map<std::string, std::string> result;
    for (const auto& pair : ns::split(request.url().query().value_or(""), "&")) {
        const auto parts = ns::split(pair, "=");
        result[ns::removingPercentEscapes(parts[0]).value_or("?")] =
            parts.size() > 1 ? ns::removingPercentEscapes(parts[1]).value_or("?") : "";
    }
    return result;
}

// What a handler was called with.
struct Report {
    // One report stands for one call of the handler, so the number of reports shows whether it ran
    // once, twice or not at all.
    bool success = false;
    std::vector<std::string> lines;
    std::optional<ns::Error> error;
};

class KPLLiveMatchUpdatesTests : public testing::TestEnvironment {
protected:
    // The fake protocol is in place before a test can start an update, so requests wait there for
    // an answer. The host is given in mixed case, while the request is expected to go to the
    // lower-case feeds.example.net.
    KPLLiveMatchUpdatesTests() {
        FakeURLProtocol::install();
        KPLParameters::setSharedInstance(
            std::make_shared<KPLParameters>(ns::Value::Dictionary{{"KPLBaseHost", "Example.NET"}}));
        match = KPLLiveMatch::initWithCode("88341");
    }

    // The handler keeps a reference to the vector, which must outlive the update. The lines are
    // stored as codes, so a report stays readable after the match changes.
    KPLLiveMatchUpdatesCompletionHandler recordInto(std::vector<Report>& reports) {
        return [&reports](bool success, const Lines& lines, const std::optional<ns::Error>& error) {
            Report report{success, {}, error};
            for (const auto& line : lines) report.lines.push_back(line->code().value_or("nil"));
            reports.push_back(report);
        };
    }

    // Answers the oldest waiting request and lets the answer be decoded and merged.
    net::URLRequest answer(FakeURLProtocol::Answer reply) {
        // The request starts from the main loop, so nothing is pending until the loop has run.
        runUntilIdle();
        auto pending = FakeURLProtocol::pendingRequests();
        EXPECT_FALSE(pending.empty());
        // EXPECT does not leave the function, so an unused placeholder request is returned instead
        // of reading the front of an empty list.
        if (pending.empty()) return net::URLRequest(*ns::URL::withString("http://none/"));
        auto request = pending.front()->request();
        pending.front()->answer(std::move(reply));
        runUntilIdle();
        return request;
    }
    net::URLRequest answerWithFixture(const std::string& name) {
        return answer(FakeURLProtocol::Answer::text(fixture(name), 200, "application/json"));
    }

    // Brings the match to the state the incremental tests start from: score 1, minute 23, three
    // key events and the dates of the last changes. A failed ASSERT leaves just this helper; the
    // calling test goes on.
    void fullUpdate() {
        std::vector<Report> reports;
        match->downloadUpdatesForIncrement(false, recordInto(reports));
        answerWithFixture("match_initial.json");
        ASSERT_EQ(reports.size(), 1u);
        ASSERT_TRUE(reports[0].success);
    }

    std::shared_ptr<KPLLiveMatch> match;
};

TEST_F(KPLLiveMatchUpdatesTests, AFullUpdateAsksForTheWholeMatch) {
    std::vector<Report> reports;
    match->downloadUpdatesForIncrement(false, recordInto(reports));
    // The flag is set by the call itself, before the loop has run, which is what lets a second
    // call be refused at once.
    EXPECT_TRUE(match->isDownloadingUpdates());
    const auto request = answerWithFixture("match_initial.json");

    EXPECT_EQ(request.url().host(), "feeds.example.net");
    EXPECT_EQ(request.url().path(), "/xml/live/v1");
    // A full update sends no dates; the three data_ parameters of an incremental one are absent
    // here.
    EXPECT_EQ(queryOf(request),
              (std::map<std::string, std::string>{{"type", "live"}, {"output", "json"}, {"id", "88341"}}));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].success);
    EXPECT_EQ(reports[0].lines, (std::vector<std::string>{"az-100", "az-101", "az-102", "az-103", "az-104", "az-105"}));
    EXPECT_FALSE(match->isDownloadingUpdates());
    EXPECT_EQ(match->homeScore(), 1);
    EXPECT_EQ(match->keyEvents().size(), 3u);
}

TEST_F(KPLLiveMatchUpdatesTests, AnIncrementalUpdateSendsTheDatesAsDigitsWhateverTheLocale) {
    fullUpdate();
    // Under this locale a date formatter can write Arabic-Indic digits, which the exact comparison
    // of the query below would reject.
    ns::Locale::setCurrentLocale(ns::Locale("ar_EG"));
    ns::TimeZone::setDefaultTimeZone(ns::TimeZone::utc());
    std::vector<Report> reports;
    match->downloadUpdatesForIncrement(true, recordInto(reports));
    const auto request = answerWithFixture("match_update_1.json");
    // The dates are the ones stored by the full update, written two hours ahead of UTC although
    // the default zone is UTC: 13:22:15 UTC goes out as 15:22:15. The formatting thus depends on
    // neither the locale nor the default time zone.
    EXPECT_EQ(queryOf(request), (std::map<std::string, std::string>{{"type", "live"},
                                                                    {"output", "json"},
                                                                    {"id", "88341"},
                                                                    {"data_cronaca", "2013-05-12 15:22:15"},
                                                                    {"data_live", "2013-05-12 15:22:20"},
                                                                    {"data_formazioni", "2013-05-12 14:30:00"}}));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].success);

    // After `clean` the next update asks for everything again; a correction date where the match
    // holds none makes it a full one.
    match->clean();
    reports.clear();
    // An incremental update is asked for, but without stored dates there is nothing to send, so
    // its query equals that of a full one.
    match->downloadUpdatesForIncrement(true, recordInto(reports));
    const auto cleaned = answerWithFixture("match_update_1.json");
    EXPECT_EQ(queryOf(cleaned).count("data_cronaca"), 0u);
    EXPECT_EQ(queryOf(cleaned).count("data_live"), 0u);
    EXPECT_EQ(queryOf(cleaned).count("data_formazioni"), 0u);
    EXPECT_TRUE(reports.empty());
    // The follow-up request is already waiting. Its answer completes the handler given to the
    // incremental call, which therefore runs once for two requests.
    answerWithFixture("match_initial.json");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].success);
    EXPECT_EQ(match->keyEvents().size(), 3u);
}

TEST_F(KPLLiveMatchUpdatesTests, ASecondCallWhileOneRunsIsIgnored) {
    std::vector<Report> first, second;
    match->downloadUpdatesForIncrement(false, recordInto(first));
    // The second call is dropped, not queued: its handler never runs and one request goes out in
    // total.
    match->downloadUpdatesForIncrement(true, recordInto(second));
    answerWithFixture("match_initial.json");
    EXPECT_EQ(FakeURLProtocol::totalRequestCount(), 1);
    EXPECT_EQ(first.size(), 1u);
    EXPECT_TRUE(second.empty());
}

TEST_F(KPLLiveMatchUpdatesTests, ALaterCorrectionDateDownloadsEverythingAgain) {
    fullUpdate();
    std::vector<Report> reports;
    match->downloadUpdatesForIncrement(true, recordInto(reports));
    answerWithFixture("match_correction.json");
    EXPECT_TRUE(reports.empty()) << "the handler waits for the full update";
    EXPECT_TRUE(match->isDownloadingUpdates());
    EXPECT_EQ(match->currentTime(), 23) << "nothing of the correcting answer is merged";
    // 390056400 counts seconds from the start of 2001 and is 13:00 UTC on 2013-05-12; 22 * 60 + 15
    // adds 1335 seconds, giving 13:22:15. Had the date moved on, a failing follow-up would leave
    // later increments asking from too late a point.
    EXPECT_EQ(match->lastCommentaryModificationDate(), ns::Date(390056400 + 22 * 60 + 15)) << "nor its dates";

    const auto full = answerWithFixture("match_corrected_full.json");
    EXPECT_EQ(queryOf(full).count("data_cronaca"), 0u);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].success);
    EXPECT_EQ(reports[0].lines.size(), 11u);
    // The three requests are the initial full update, the increment that brought the later
    // correction date, and the full update that followed it.
    EXPECT_EQ(FakeURLProtocol::totalRequestCount(), 3);
    EXPECT_EQ(match->formattedTime(), "45\u2032+2");
    EXPECT_FALSE(match->isDownloadingUpdates());
}

TEST_F(KPLLiveMatchUpdatesTests, FailuresReachTheHandlerAndKeepTheMatch) {
    fullUpdate();
    // The first three cases carry an error, the last one does not: readable JSON without a match
    // fails with success false and no error. A handler has to look at the flag and cannot take a
    // missing error for success.
    const struct {
        const char* name;
        FakeURLProtocol::Answer answer;
        std::optional<std::pair<std::string, std::int64_t>> error;
    } cases[] = {
        {"server error", FakeURLProtocol::Answer::text("busy", 503),
         std::pair<std::string, std::int64_t>{"HTTPClientErrorDomain", -1011}},
        {"no connection", FakeURLProtocol::Answer::failure(ns::kURLErrorNotConnectedToInternet),
         std::pair<std::string, std::int64_t>{ns::kURLErrorDomain, ns::kURLErrorNotConnectedToInternet}},
        {"not JSON", FakeURLProtocol::Answer::text("<html>maintenance</html>"),
         std::pair<std::string, std::int64_t>{ns::kCocoaErrorDomain, 3840}},
        {"JSON without a match", FakeURLProtocol::Answer::text(R"({"vqs": {"multilive": []}})"), std::nullopt},
    };
    // The cases run one after another on the same match, so each also shows that the failure
    // before it left the match able to update again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Report> reports;
        match->downloadUpdatesForIncrement(true, recordInto(reports));
        answer(c.answer);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_FALSE(reports[0].success);
        EXPECT_TRUE(reports[0].lines.empty());
        // Stops the test before the error is dereferenced below.
        ASSERT_EQ(reports[0].error.has_value(), c.error.has_value());
        if (c.error) {
            EXPECT_EQ(reports[0].error->domain(), c.error->first);
            EXPECT_EQ(reports[0].error->code(), c.error->second);
        }
        EXPECT_FALSE(match->isDownloadingUpdates());
        EXPECT_EQ(match->homeScore(), 1);
        EXPECT_EQ(match->keyEvents().size(), 3u);
        // The kept date means that the next increment asks again from the same point and skips
        // nothing.
        EXPECT_EQ(match->lastCommentaryModificationDate(), ns::Date(390056400 + 22 * 60 + 15));
    }
}

TEST_F(KPLLiveMatchUpdatesTests, AStoppedUpdateNeverReportsIntoTheNextOne) {
    std::vector<Report> stopped, next;
    match->downloadUpdatesForIncrement(false, recordInto(stopped));
    // Lets the request really start, so that stopping has a running request to cancel.
    runUntilIdle();
    match->stopDownloadingUpdates();
    EXPECT_FALSE(match->isDownloadingUpdates());

    // The next update starts before the stopped request has reported its cancellation.
    match->downloadUpdatesForIncrement(false, recordInto(next));
    // Delivers the cancellation of the first request while the second is running. It must neither
    // call a handler nor clear the second update's downloading flag.
    runUntilIdle();
    EXPECT_TRUE(stopped.empty());
    EXPECT_TRUE(next.empty()) << "the late -999 of the stopped request was taken for the running one";
    EXPECT_TRUE(match->isDownloadingUpdates());

    answerWithFixture("match_initial.json");
    EXPECT_TRUE(stopped.empty());
    ASSERT_EQ(next.size(), 1u);
    EXPECT_TRUE(next[0].success);
}

TEST_F(KPLLiveMatchUpdatesTests, StoppingAfterTheAnswerDropsItsDecoding) {
    std::vector<Report> reports;
    match->downloadUpdatesForIncrement(false, recordInto(reports));
    runUntilIdle();
    // Answers directly and not through the helper, which would run the loop until the answer was
    // merged and leave nothing to stop.
    FakeURLProtocol::pendingRequests().front()->answer(FakeURLProtocol::Answer::text(fixture("match_initial.json")));
    // Let the answer arrive (and its decoding start, or not), then stop.
    testing::runMainLoopUntil([] { return FakeURLProtocol::loadsInProgress() == 0; });
    match->stopDownloadingUpdates();
    EXPECT_FALSE(match->isDownloadingUpdates());
    // Gives a decoding that had already begun the time to finish; its result must be thrown away,
    // leaving no report and no key events.
    runUntilIdle();
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(match->keyEvents().empty());
}

}  // namespace
}  // namespace kpl_live_match_updates_tests
