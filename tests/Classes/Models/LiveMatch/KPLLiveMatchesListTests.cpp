/*
 * Checks how a list of live matches is requested, read, merged page by page and divided into
 * selections. The request tests look at the built URL alone. The download tests put a fake
 * protocol in place of the network: a download starts, the test answers the waiting request, and
 * running the main loop lets the answer be decoded and merged before the handler's report is
 * checked. The list stays filled between pages, so a test that needs a fresh start empties it
 * first. Stopping and restarting has its own test, because a late result must not touch the newer
 * download.
 */
#include "Classes/Models/LiveMatch/KPLLiveMatchesList.h"

#include <gtest/gtest.h>

#include <map>

#include "Classes/Models/LiveMatch/KPLLiveMatch.h"
#include "Classes/services/KPLParameters.h"
#include "Classes/services/KPLTeam.h"
#include "platform/foundation/StringUtilities.h"
#include "testing/FakeURLProtocol.h"
#include "testing/MainLoop.h"
#include "testing/TestEnvironment.h"

namespace kpl_live_matches_list_tests {
namespace {

// Reads the query as a map, so the parameters are compared as a set without regard to their order.
// A name without "=" maps to an empty value and a part that cannot be unescaped to "?".
std::map<std::string, std::string> queryOf(const net::URLRequest& request) {
    std::map<std::string, std::string> result;
    for (const auto& pair : ns::split(request.url().query().value_or(""), "&")) {
        const auto parts = ns::split(pair, "=");
        result[ns::removingPercentEscapes(parts[0]).value_or("?")] =
            parts.size() > 1 ? ns::removingPercentEscapes(parts[1]).value_or("?") : "";
    }
    return result;
}

// Needs no fake protocol, because its test builds requests without sending them.
class KPLLiveMatchesListTests : public testing::TestEnvironment {};

TEST_F(KPLLiveMatchesListTests, TheRequestOfAPage) {
    // The query is compared as a whole, so a parameter too many fails a case just like a missing
    // one. That is how the absence of ids is checked.
    struct Case {
        const char* name;
        ns::Value::Dictionary parameters;
        bool onlyLive;
        std::map<std::string, std::string> query;
    };
    // The team code is sent as ids when the filter is the boolean true and the code is a text that
    // is not empty. The word "YES", or the number 1 with a numeric code, leaves ids out.
    // Independently of this, d=1 appears in the rows that ask for live matches only.
    const std::vector<Case> cases = {
        {"filtered by the build's team", {{"KPLLiveMatchesFilteredByAppTeam", true}, {"KPLAppTeamCode", "12"}}, true,
         {{"type", "lista"}, {"start", "0"}, {"step", "20"}, {"output", "json"}, {"d", "1"}, {"ids", "12"}}},
        {"empty team code", {{"KPLLiveMatchesFilteredByAppTeam", true}, {"KPLAppTeamCode", ""}}, true,
         {{"type", "lista"}, {"start", "0"}, {"step", "20"}, {"output", "json"}, {"d", "1"}}},
        {"filter switched on by a word only", {{"KPLLiveMatchesFilteredByAppTeam", "YES"}, {"KPLAppTeamCode", "12"}}, false,
         {{"type", "lista"}, {"start", "0"}, {"step", "20"}, {"output", "json"}}},
        {"team code of another kind", {{"KPLLiveMatchesFilteredByAppTeam", 1}, {"KPLAppTeamCode", 12}}, false,
         {{"type", "lista"}, {"start", "0"}, {"step", "20"}, {"output", "json"}}},
    };
    for (const auto& c : cases) {
        // A copy is needed, since the cases are constant and the host is added to the parameters
        // here.
        auto parameters = c.parameters;
        parameters["KPLBaseHost"] = "example.net";
        KPLParameters::setSharedInstance(std::make_shared<KPLParameters>(parameters));
        // Index 0 and page size 20 are what the expected queries show as start and step.
        const auto request = KPLLiveMatchesList::downloadURLRequestForMatchesFromIndex(0, 20, c.onlyLive);
        ASSERT_TRUE(request) << c.name;
        EXPECT_EQ(request->url().path(), "/xml/live/v1") << c.name;
        EXPECT_EQ(request->httpMethod(), "GET") << c.name;
        EXPECT_EQ(queryOf(*request), c.query) << c.name;
    }
}

using testing::FakeURLProtocol;

// One list answer whose entries hold the given "live" values (JSON texts).
std::string listAnswer(const std::vector<std::string>& lives) {
    std::string body = R"({"vqs":{"multilive":[)";
    // The values are pasted in as raw JSON, so a caller can pass something other than an object,
    // such as [], to test odd entries. The values 1 and 2 give
    // {"vqs":{"multilive":[{"live":1},{"live":2}]}}.
    for (std::size_t i = 0; i < lives.size(); ++i) body += (i ? "," : "") + std::string(R"({"live":)") + lives[i] + "}";
    return body + "]}}";
}

// The count starts at -1 so that an unfilled report differs from a failed download, which reports
// 0.
struct Report {
    bool success = false;
    std::int64_t count = -1;
    std::optional<ns::Error> error;
};

class KPLLiveMatchesListDownloadTests : public testing::TestEnvironment {
protected:
    // Installs the fake protocol before a download can start. The parameters hold just the host,
    // so no team filter applies to these downloads.
    KPLLiveMatchesListDownloadTests() {
        FakeURLProtocol::install();
        KPLParameters::setSharedInstance(
            std::make_shared<KPLParameters>(ns::Value::Dictionary{{"KPLBaseHost", "example.net"}}));
        list = std::make_shared<KPLLiveMatchesList>();
    }

    // The handler writes through a reference, so the vector has to live until the download has
    // reported or been stopped.
    KPLLiveMatchesListDownloadCompletionHandler recordInto(std::vector<Report>& reports) {
        return [&reports](bool success, std::int64_t count, const std::optional<ns::Error>& error) {
            reports.push_back({success, count, error});
        };
    }

    // Downloads one page answered with the body and answers what the handler got.
    std::vector<Report> page(const std::string& body, std::int64_t from = 0) {
        // The handler refers to this local vector. That works because the answer is given and the
        // loop run to rest before the function returns.
        std::vector<Report> reports;
        list->downloadLiveMatchesFromIndex(from, 20, recordInto(reports));
        answerOldest(FakeURLProtocol::Answer::text(body, 200, "application/json"));
        return reports;
    }

    // Runs the loop twice: first so that the request becomes pending, then so that the answer is
    // decoded and merged. A failed ASSERT leaves just this helper, not the test that called it.
    void answerOldest(FakeURLProtocol::Answer answer) {
        runUntilIdle();
        auto pending = FakeURLProtocol::pendingRequests();
        ASSERT_FALSE(pending.empty());
        pending.front()->answer(std::move(answer));
        runUntilIdle();
    }

    // Makes null and empty look alike, so tests of a missing selection compare the pointer
    // instead.
    std::vector<std::string> codes(const KPLLiveMatchesList::LiveMatches* matches) {
        std::vector<std::string> result;
        if (matches) {
            for (const auto& match : *matches) result.push_back(match->code().value_or("nil"));
        }
        return result;
    }

    std::shared_ptr<KPLLiveMatchesList> list;
};

TEST_F(KPLLiveMatchesListDownloadTests, EachEntryBecomesAMatch) {
    // Unix seconds of 2013-05-12 13:00 UTC.
    const double kickOff = 1368363600;
    // The live text becomes the single entry of a list answer, and check then looks at the match
    // made from it.
    struct Case {
        const char* name;
        std::string live;
        std::function<void(const KPLLiveMatch&)> check;
    };
    // How strict the reading is depends on the field. The minute is taken as 45 or as "45" and the
    // commentary flag as true or "1", but the state counts only as the text "1"; the number 1
    // leaves it unknown.
    const std::vector<Case> cases = {
        {"minute as a number", R"({"id":"a","tempo_attuale":{"minuto2":45,"tempo":"1T"}})",
         [](const KPLLiveMatch& m) {
             EXPECT_EQ(m.currentTime(), 45);
             EXPECT_EQ(m.statusDescription(), "1T");
         }},
        {"minute as text", R"({"id":"a","tempo_attuale":{"minuto2":"45","recupero":"2"}})",
         [](const KPLLiveMatch& m) {
             EXPECT_EQ(m.currentTime(), 45);
             EXPECT_EQ(m.additionalTime(), 2);
         }},
        {"empty minute", R"({"id":"a","tempo_attuale":{"minuto2":""}})",
         [](const KPLLiveMatch& m) { EXPECT_EQ(m.currentTime(), KPLLiveMatchUndefinedTime); }},
        {"no time object", R"({"id":"a"})",
         [](const KPLLiveMatch& m) {
             // A missing time object leaves the same placeholder as an empty minute, so neither
             // reads as minute 0.
             EXPECT_EQ(m.currentTime(), KPLLiveMatchUndefinedTime);
             EXPECT_FALSE(m.statusDescription());
         }},
        {"teams and scores", R"({"id":"a","squadra2":{"squadra":"Torino","reti":"2"},"squadra1":7})",
         [](const KPLLiveMatch& m) {
             // Here squadra1 is the number 7 and not an object, so the home side stays unset
             // without keeping the away side from being read.
             EXPECT_FALSE(m.homeTeam());
             EXPECT_EQ(m.homeScore(), KPLLiveMatchUndefinedScore);
             ASSERT_TRUE(m.awayTeam());
             EXPECT_EQ(m.awayTeam()->name(), "Torino");
             EXPECT_EQ(m.awayScore(), 2);
         }},
        {"score of another kind", R"({"id":"a","squadra1":{"squadra":"Roma","reti":[1]}})",
         [](const KPLLiveMatch& m) { EXPECT_EQ(m.homeScore(), KPLLiveMatchUndefinedScore); }},
        {"commentary flag as text 1", R"({"id":"a","diretta":"1"})",
         [](const KPLLiveMatch& m) { EXPECT_TRUE(m.isCommentaryLive()); }},
        {"commentary flag true", R"({"id":"a","diretta":true})",
         [](const KPLLiveMatch& m) { EXPECT_TRUE(m.isCommentaryLive()); }},
        {"commentary flag as text 0", R"({"id":"a","diretta":"0"})",
         [](const KPLLiveMatch& m) { EXPECT_FALSE(m.isCommentaryLive()); }},
        {"state as text and as number", R"({"id":"a","idstato":"1"})",
         [](const KPLLiveMatch& m) { EXPECT_EQ(m.state(), KPLLiveMatchStateFeedOne); }},
        {"state as a number", R"({"id":"a","idstato":1})",
         [](const KPLLiveMatch& m) { EXPECT_EQ(m.state(), KPLLiveMatchStateUnknown); }},
        {"dates with colons", R"({"id":"a","data_partita":"2013-05-12T15:00:00+02:00"})",
         [kickOff](const KPLLiveMatch& m) {
             // 15:00 at +02:00 is 13:00 UTC, the value of kickOff. The next case writes the same
             // moment without colons and must give the same number.
             ASSERT_TRUE(m.date());
             EXPECT_EQ(m.date()->timeIntervalSince1970(), kickOff);
         }},
        {"dates without colons", R"({"id":"a","data_partita":"2013-05-12T150000+0200","data_ultima_modifica":"nope"})",
         [kickOff](const KPLLiveMatch& m) {
             ASSERT_TRUE(m.date());
             EXPECT_EQ(m.date()->timeIntervalSince1970(), kickOff);
             // An unreadable date leaves just this field empty; the match date in the same entry
             // was still read.
             EXPECT_FALSE(m.modificationDate());
         }},
        {"texts", R"({"id":"a","arbitro":"Rossi","stadio":7,"torneo":"Serie A","titolo":"Roma - Torino"})",
         [](const KPLLiveMatch& m) {
             EXPECT_EQ(m.refereeName(), "Rossi");
             // The number 7 is not turned into the text "7"; a text field takes a JSON string or
             // stays empty.
             EXPECT_FALSE(m.stadiumName());
             EXPECT_EQ(m.tournamentName(), "Serie A");
             EXPECT_EQ(m.caption(), "Roma - Torino");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The entries share the id "a", so without emptying the list the second case would be
        // dropped as a duplicate and the check would run on the first case's match.
        list->removeAllLiveMatches();
        const auto reports = page(listAnswer({c.live}));
        ASSERT_EQ(reports.size(), 1u);
        ASSERT_TRUE(reports[0].success);
        ASSERT_EQ(list->liveMatches().size(), 1u);
        c.check(*list->liveMatches()[0]);
    }
}

TEST_F(KPLLiveMatchesListDownloadTests, PagesAppendOnlyMatchesNotHeld) {
    // Five entries: the match "1", a repeat of it, one without an id, one whose id is the number
    // 7, and an array. The third and fourth both end up with the placeholder code "-1", so the
    // fourth is dropped as a repeat of the third. That leaves two matches but a count of 4, as the
    // array is not counted.
    auto reports = page(listAnswer({R"({"id":"1","squadra1":{"squadra":"Roma","reti":0}})", R"({"id":"1"})",
                                    R"({"titolo":"no code"})", R"({"id":7})", "[]"}) +
                        "");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].success);
    // Dropped duplicates count; an entry whose "live" is not an object does not.
    EXPECT_EQ(reports[0].count, 4);
    EXPECT_EQ(codes(list->liveMatchesOfType(KPLLiveMatchesTypeAll)), (std::vector<std::string>{"1", "-1"}));
    // The caption shows that the earlier of the two entries with the code "-1" was kept.
    EXPECT_EQ(list->liveMatches()[1]->caption(), "no code");

    // A later page repeating a held match adds nothing for it and leaves its score.
    reports = page(listAnswer({R"({"id":"1","squadra1":{"squadra":"Roma","reti":3}})", R"({"id":"2"})"}), 2);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].count, 2);
    EXPECT_EQ(codes(list->liveMatchesOfType(KPLLiveMatchesTypeAll)), (std::vector<std::string>{"1", "-1", "2"}));
    // The held match wins over the repeated one: the score stays 0 and does not become 3. Newer
    // scores arrive by this path only after the list has been emptied.
    EXPECT_EQ(list->liveMatches()[0]->homeScore(), 0);
}

TEST_F(KPLLiveMatchesListDownloadTests, AnswersThatFailKeepTheMatchesHeld) {
    // Puts in a match that has to outlast the answers below; without it, keeping the list would
    // look the same as clearing it.
    page(listAnswer({R"({"id":"1"})"}));
    struct Case {
        const char* name;
        FakeURLProtocol::Answer answer;
        bool success;
        bool error;
    };
    // Three outcomes are told apart. An empty list is a success with nothing in it, readable JSON
    // without a usable list fails without an error, and unreadable JSON, a server error or a lost
    // connection fails with one.
    const std::vector<Case> cases = {
        {"empty list", FakeURLProtocol::Answer::text(R"({"vqs":{"multilive":[]}})"), true, false},
        {"no list", FakeURLProtocol::Answer::text(R"({"vqs":{}})"), false, false},
        {"list of another kind", FakeURLProtocol::Answer::text(R"({"vqs":{"multilive":{}}})"), false, false},
        {"JSON of another kind", FakeURLProtocol::Answer::text("[1,2]"), false, false},
        {"not JSON", FakeURLProtocol::Answer::text("<html>"), false, true},
        {"truncated", FakeURLProtocol::Answer::text(R"({"vqs":{"multilive":[{"live":)"), false, true},
        {"server error", FakeURLProtocol::Answer::text("oops", 500), false, true},
        {"no connection", FakeURLProtocol::Answer::failure(ns::kURLErrorNotConnectedToInternet), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Report> reports;
        list->downloadLiveMatchesFromIndex(1, 20, recordInto(reports));
        answerOldest(c.answer);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].success, c.success);
        EXPECT_EQ(reports[0].count, 0);
        EXPECT_EQ(reports[0].error.has_value(), c.error);
        // A failure must clear the flag, or the next case's download would be ignored and leave no
        // request to answer.
        EXPECT_FALSE(list->isDownloadingMatches());
        EXPECT_EQ(codes(&list->liveMatches()), (std::vector<std::string>{"1"}));
    }
}

TEST_F(KPLLiveMatchesListDownloadTests, OneDownloadAtATime) {
    std::vector<Report> first, second;
    list->downloadLiveMatchesFromIndex(0, 20, recordInto(first));
    // The second call is ignored while the first one runs: it sends no request and its handler is
    // not called later either.
    list->downloadLiveMatchesFromIndex(0, 20, recordInto(second));
    runUntilIdle();
    EXPECT_EQ(FakeURLProtocol::totalRequestCount(), 1);
    answerOldest(FakeURLProtocol::Answer::text(listAnswer({R"({"id":"1"})"})));
    EXPECT_EQ(first.size(), 1u);
    EXPECT_TRUE(second.empty());
}

TEST_F(KPLLiveMatchesListDownloadTests, AStoppedDownloadNeverReportsIntoTheNextOne) {
    // Stopped while the request runs: its cancellation arrives after the next download started.
    std::vector<Report> stopped, next;
    list->downloadLiveMatchesFromIndex(0, 20, recordInto(stopped));
    // Starts the request, so that the stop below cancels one that is really running.
    runUntilIdle();
    list->stopDownloadingMatches();
    list->downloadLiveMatchesFromIndex(0, 20, recordInto(next));
    runUntilIdle();
    // The late cancellation has been delivered by now. It must not clear the flag, which belongs
    // to the second download.
    EXPECT_TRUE(list->isDownloadingMatches());
    EXPECT_TRUE(next.empty());
    answerOldest(FakeURLProtocol::Answer::text(listAnswer({R"({"id":"1"})"})));
    EXPECT_TRUE(stopped.empty());
    ASSERT_EQ(next.size(), 1u);
    EXPECT_TRUE(next[0].success);
    EXPECT_FALSE(list->isDownloadingMatches());

    // Stopped once the answer is in and being decoded: the decoding is dropped and the next
    // download's answer is the one merged.
    list->removeAllLiveMatches();
    std::vector<Report> decoding, after;
    list->downloadLiveMatchesFromIndex(0, 20, recordInto(decoding));
    runUntilIdle();
    // Answered directly, because the helper would run the loop until "old" was merged.
    FakeURLProtocol::pendingRequests().front()->answer(FakeURLProtocol::Answer::text(listAnswer({R"({"id":"old"})"})));
    // Runs the loop just until the load has ended, so that the stop falls between the arrival of
    // the answer and the merging of its match.
    ASSERT_TRUE(testing::runMainLoopUntil([] { return FakeURLProtocol::loadsInProgress() == 0; }));
    list->stopDownloadingMatches();
    list->downloadLiveMatchesFromIndex(0, 20, recordInto(after));
    answerOldest(FakeURLProtocol::Answer::text(listAnswer({R"({"id":"new"})"})));
    EXPECT_TRUE(decoding.empty());
    ASSERT_EQ(after.size(), 1u);
    // The list was emptied before, so "old" would show up here if the dropped decoding had still
    // been merged.
    EXPECT_EQ(codes(&list->liveMatches()), (std::vector<std::string>{"new"}));
    EXPECT_FALSE(list->isDownloadingMatches());
}

TEST_F(KPLLiveMatchesListDownloadTests, SelectionsFollowTheList) {
    // Match 1 is live between Roma and Lazio, match 2 is Lazio against Milan and not live, match 3
    // is live and has no teams. The selections by type and by team therefore overlap without being
    // equal. The live flag is given once as a number and once as text.
    page(listAnswer({R"({"id":"1","diretta":1,"squadra1":{"squadra":"Roma"},"squadra2":{"squadra":"Lazio"}})",
                     R"({"id":"2","squadra1":{"squadra":"Lazio"},"squadra2":{"squadra":"Milan"}})",
                     R"({"id":"3","diretta":"1"})"}));
    // The type none has no selection at all, so the answer is a null pointer, while its count is
    // still a plain 0.
    EXPECT_EQ(list->liveMatchesOfType(KPLLiveMatchesTypeNone), nullptr);
    EXPECT_EQ(list->countMatchesOfType(KPLLiveMatchesTypeNone), 0);
    EXPECT_EQ(codes(list->liveMatchesOfType(KPLLiveMatchesTypeCommentaryLive)), (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(codes(list->liveMatchesOfType(KPLLiveMatchesTypeIdle)), (std::vector<std::string>{"2"}));
    EXPECT_EQ(list->countMatchesOfType(KPLLiveMatchesTypeAll), 3);
    // No team gives null instead of an empty selection, so the result has to be tested before it
    // is used.
    EXPECT_EQ(list->liveMatchesContainingTeam(nullptr), nullptr);
    // The team is found despite the capitals, and it matches both as the away side of match 1 and
    // as the home side of match 2.
    auto lazio = KPLTeam::teamNamed("LAZIO");
    EXPECT_EQ(codes(list->liveMatchesContainingTeam(lazio.get())), (std::vector<std::string>{"1", "2"}));
    auto juve = KPLTeam::teamNamed("Juventus");
    EXPECT_TRUE(codes(list->liveMatchesContainingTeam(juve.get())).empty());

    // A copy taken before a reload keeps what it showed while the list is emptied and refilled.
    auto shown = list->copy();
    EXPECT_FALSE(shown->isDownloadingMatches());
    list->removeAllLiveMatches();
    // Both selections were asked for before the list was emptied, so an answer kept from then
    // would still show the old matches here.
    EXPECT_TRUE(codes(list->liveMatchesOfType(KPLLiveMatchesTypeCommentaryLive)).empty());
    EXPECT_TRUE(codes(list->liveMatchesContainingTeam(lazio.get())).empty());
    page(listAnswer({R"({"id":"9","diretta":1})"}));
    // After the refill the selection holds the new match 9, while the copy below still answers
    // with 1 and 3. The two lists must not share their matches array or their selections.
    EXPECT_EQ(codes(list->liveMatchesOfType(KPLLiveMatchesTypeCommentaryLive)), (std::vector<std::string>{"9"}));
    EXPECT_EQ(codes(shown->liveMatchesOfType(KPLLiveMatchesTypeCommentaryLive)), (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(codes(shown->liveMatchesOfType(KPLLiveMatchesTypeAll)), (std::vector<std::string>{"1", "2", "3"}));

    // Only the idle and the live selection have a cache key. The type for the whole list has none,
    // so code that asks for a key must be ready to get no value.
    EXPECT_EQ(KPLLiveMatchesList::allPossibleCacheKeys(),
              (std::vector<std::string>{"KPLLiveMatchesTypeIdle", "KPLLiveMatchesTypeCommentaryLive"}));
    EXPECT_FALSE(KPLLiveMatchesList::cacheKeyForType(KPLLiveMatchesTypeAll));
}

}  // namespace
}  // namespace kpl_live_matches_list_tests
