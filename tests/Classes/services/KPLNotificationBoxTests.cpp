/*
 * A notification box asks two addresses for news, and these tests answer for the server through
 * FakeURLProtocol. Kinds are bits that can be added: 1 for photo albums, 2 for magazine issues, 4
 * for live matches. Decoded identifiers are added to an unread set per kind, which is saved and
 * loaded by the next box; live matches also have a saved set of those already read. The last check
 * date moves only when the update request succeeds. Answers take effect while the main loop runs,
 * so a test starts a fetch, runs the loop and then looks.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Classes/services/KPLNotificationBox.h"
#include "Classes/services/KPLParameters.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/foundation/UserDefaults.h"
#include "testing/FakeURLProtocol.h"
#include "testing/MainLoop.h"
#include "testing/TestEnvironment.h"
#include "testing/SourcePaths.h"

namespace kpl_notification_box_tests {
namespace {

using Set = KPLNotificationBox::IdentifierSet;
using testing::FakeURLProtocol;

constexpr const char* kUpdatePrefix = "http://feeds.example.org/xml/update/";
constexpr const char* kLivePrefix = "http://feeds.example.org/xml/live/v1/";

// A file that cannot be opened gives an empty string, which the decoders treat as no answer at
// all. Binary mode keeps the bytes as they are on disk.
std::string fixture(const std::string& name) {
    std::ifstream file(::testing::fixturesDir() + "/notificationbox/" + name, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The bytes are copied unchanged, so text that is not valid UTF-8 reaches the decoders as written.
ns::Data data(const std::string& text) { return ns::Data(text.begin(), text.end()); }

class KPLNotificationBoxTests : public testing::TestEnvironment {
protected:
    // The member box is already built when this body runs, so it was created before these
    // parameters were set. A test that depends on what a box loads under given parameters makes a
    // new one.
    KPLNotificationBoxTests() {
        setParameters({{"KPLBaseHost", "Example.org"}, {"KPLPhotogallerySupported", true}});
        FakeURLProtocol::install();
        updates_ = ns::NotificationCenter::defaultCenter()->addObserver(
            KPLNotificationBoxUpdatedNotification, nullptr, [this](const ns::Notification&) { ++updateCount; });
    }
    // The parameters are shared by the whole process, so they are taken away again after each
    // test.
    ~KPLNotificationBoxTests() override { KPLParameters::setSharedInstance(nullptr); }

    void setParameters(ns::Value::Dictionary parameters) {
        KPLParameters::setSharedInstance(std::make_shared<KPLParameters>(std::move(parameters)));
    }
    static void setPreference(const char* key, bool on) { ns::UserDefaults::standardUserDefaults()->setBool(on, key); }
    static void answer(const char* prefix, FakeURLProtocol::Answer answer) { FakeURLProtocol::respondToPrefix(prefix, answer); }
    // One update answer holds both albums and issues, so it serves kinds 1 and 2 together.
    static void answerAll() {
        answer(kUpdatePrefix, FakeURLProtocol::Answer::text(fixture("update_albums_and_issues.xml"), 200, "text/xml"));
        answer(kLivePrefix, FakeURLProtocol::Answer::text(fixture("live_three_matches.json"), 200, "application/json"));
    }
    // An absent set is turned into an empty one here. A test that needs to tell them apart must
    // ask the box itself.
    static Set unread(const KPLNotificationBox& box, unsigned kind) { return box.unreadNotificationsOfKind(kind).value_or(Set{}); }

    std::shared_ptr<KPLNotificationBox> box = std::make_shared<KPLNotificationBox>();
    int updateCount = 0;
    const ns::Date since = ns::Date::withTimeIntervalSince1970(1382000000);

private:
    // Declared last, so it is destroyed first, before the counter that its callback increments.
    ns::ObserverToken updates_;
};

TEST_F(KPLNotificationBoxTests, SupportedKindsFollowParametersAndPreferences) {
    struct Case {
        ns::Value::Dictionary parameters;
        std::vector<std::pair<const char*, bool>> preferences;
        unsigned expected;
    };
    // Without parameters the result is 6, that is 2 + 4: magazines and live matches are on by
    // default, while photos need their parameter. In the third row the parameters switch off 2 and
    // 4, leaving 1. In the last row all three are built in, but the preferences switch off 1 and
    // 4, leaving 2.
    const Case cases[] = {
        {{}, {}, 6},
        {{{"KPLPhotogallerySupported", true}}, {}, 7},
        {{{"KPLPhotogallerySupported", true}, {"KPLMagazineSupported", false}, {"KPLLiveMatchesSupported", false}}, {}, 1},
        {{{"KPLPhotogallerySupported", true}},
         {{"KPLPreferencePhotoNotificationsEnabled", false}, {"KPLSettingsPreferenceLiveMatchNotificationsEnabled", false}},
         2},
    };
    for (const Case& c : cases) {
        // The reset comes first because it replaces shared objects; parameters and preferences set
        // before it could be lost, and those of the previous row could leak into this one.
        ns::resetSharedInstances();
        setParameters(c.parameters);
        for (const auto& [key, on] : c.preferences) setPreference(key, on);
        EXPECT_EQ(KPLNotificationBox::supportedNotificationKinds(), c.expected);
        // All kinds together make 7, so supported and unsupported must complement each other: 6
        // leaves 1.
        EXPECT_EQ(KPLNotificationBox::unsupportedNotificationKinds(), 7 - c.expected);
    }
    // An absent preference counts as YES and is written as YES; a kind the build lacks never reads it.
    ns::resetSharedInstances();
    setParameters({});
    const auto defaults = ns::UserDefaults::standardUserDefaults();
    // Both keys are removed to make them absent. With empty parameters magazines are supported and
    // photos are not, so only the magazine key may be written back.
    for (const char* key : {"KPLPreferencePhotoNotificationsEnabled", "KPLPreferenceMagazineNotificationsEnabled"}) {
        defaults->removeObjectForKey(key);
    }
    (void)KPLNotificationBox::supportedNotificationKinds();
    EXPECT_EQ(defaults->objectForKey("KPLPreferenceMagazineNotificationsEnabled"), ns::Value(true));
    EXPECT_TRUE(defaults->objectForKey("KPLPreferencePhotoNotificationsEnabled").isNull());
}

TEST_F(KPLNotificationBoxTests, RequestsCarryTheKindsDateAndTags) {
    struct Case {
        unsigned kinds;
        std::optional<std::vector<std::string>> tags;
        std::optional<ns::Date> since;
        std::vector<unsigned> requestKinds;
        std::string updateURL;
    };
    const ns::Date date = ns::Date::withTimeIntervalSince1970(1382270400.4);
    // Kinds 5 split into a live request for 4 and an update request for 1, while 3 fits in one
    // update request. Kind 4 alone still brings an update request with kinds 0 and no t. Tags are
    // joined with a bar and then escaped, the date is sent in whole seconds, and a date of 0 is
    // left out, as are absent or empty tags.
    const Case cases[] = {
        {5, std::vector<std::string>{"serie a", "b|c"}, date, {4, 1},
         "http://feeds.example.org/xml/update/?taga=serie%20a%7Cb%7Cc&date=1382270400&t=1"},
        {3, std::nullopt, date, {3}, "http://feeds.example.org/xml/update/?date=1382270400&t=3"},
        {2, std::vector<std::string>{}, std::nullopt, {2}, "http://feeds.example.org/xml/update/?t=2"},
        {4, std::nullopt, ns::Date::withTimeIntervalSince1970(0), {4, 0}, "http://feeds.example.org/xml/update/"},
    };
    for (const Case& c : cases) {
        // The update request is last in the list, and the live request, when there is one, is
        // first. The checks below rely on that order.
        const auto requests = KPLNotificationBox::notificationDownloadURLRequestsForNotificationsOfKinds(c.kinds, c.tags, c.since);
        std::vector<unsigned> kinds;
        for (const auto& request : requests) kinds.push_back(request->kinds());
        EXPECT_EQ(kinds, c.requestKinds) << c.updateURL;
        ASSERT_TRUE(requests.back()->request().has_value()) << c.updateURL;
        EXPECT_EQ(requests.back()->request()->url().absoluteString(), c.updateURL);
        EXPECT_EQ(requests.back()->request()->httpMethod(), "GET");
        if (c.kinds & 4) {
            const std::string live = requests.front()->request()->url().absoluteString();
            // Searching backwards from position 0 can match only at the start, so this tests for
            // the prefix.
            EXPECT_EQ(live.rfind(kLivePrefix, 0), 0u) << live;
            EXPECT_NE(live.find("d=1"), std::string::npos) << live;
            EXPECT_NE(live.find("step=20"), std::string::npos) << live;
        }
    }
}

TEST_F(KPLNotificationBoxTests, DecodersReadIdentifiersAndSurviveBadAnswers) {
    struct Case {
        unsigned kind;
        std::string body;
        std::optional<Set> expected;
    };
    // An empty body gives no set, while an unreadable one gives an empty set, and a truncated
    // answer keeps the identifiers read before the break. The literal with 70 and 2 is split in
    // two, because the digit would otherwise be taken as part of the hexadecimal escape. A
    // complete two-byte letter is kept, but half of one makes its identifier drop out.
    const Case cases[] = {
        {1, fixture("update_albums_and_issues.xml"), Set{"501", "502"}},
        {2, fixture("update_albums_and_issues.xml"), Set{"m-2013-42"}},
        {1, fixture("update_truncated.xml"), Set{"601"}},
        {1, "not xml at all", Set{}},
        {1, "", std::nullopt},
        // An identifier that is not text goes with the answer's other bad entries; the rest stay.
        {1, "<vqs><albums><album><id>701</id></album><album><id>70\xff" "2</id></album><album><id>703</id></album></albums></vqs>",
         Set{"701", "703"}},
        {1, "<vqs><albums><album><id>\xc3\xa9t\xc3\xa9</id></album><album><id>70\xc3</id></album></albums></vqs>", Set{"\xc3\xa9t\xc3\xa9"}},
        {2, "<vqs><magazines><magazine><id>m-1\xfe</id></magazine><magazine><id>m-2</id></magazine></magazines></vqs>", Set{"m-2"}},
        {4, "{\"vqs\": {\"multilive\": [{\"live\": {\"id\": \"90\xff\"}}, {\"live\": {\"id\": \"9004\"}}]}}", Set{"9004"}},
        {4, fixture("live_three_matches.json"), Set{"9001", "9002", "9003"}},
        {4, fixture("live_odd_entries.json"), Set{"9005", "9009"}},
        {4, fixture("live_error_page.html"), Set{}},
        {4, "", std::nullopt},
    };
    for (const Case& c : cases) {
        // It starts without a value, and the default branch below stands for kind 4.
        std::optional<Set> decoded;
        switch (c.kind) {
        case 1: decoded = KPLNotificationBox::decodePhotoNotificationsFromData(data(c.body)); break;
        case 2: decoded = KPLNotificationBox::decodeMagazineNotificationsFromData(data(c.body)); break;
        default: decoded = KPLNotificationBox::decodeLiveMatchNotificationsFromData(data(c.body)); break;
        }
        EXPECT_EQ(decoded, c.expected) << c.kind << ": " << c.body.substr(0, 40);
    }
}

TEST_F(KPLNotificationBoxTests, ASeenLiveMatchCountsAgainOnlyAfterItLeftTheList) {
    // Decoding live matches also changes saved state: read identifiers missing from the new list
    // are dropped. The order of the calls below therefore matters. The result is dereferenced at
    // once, so the fixture must not be empty.
    auto decode = [](const char* name) { return *KPLNotificationBox::decodeLiveMatchNotificationsFromData(data(fixture(name))); };
    EXPECT_EQ(decode("live_three_matches.json"), (Set{"9001", "9002", "9003"}));

    // The person sees the three matches.
    answer(kLivePrefix, FakeURLProtocol::Answer::text(fixture("live_three_matches.json")));
    box->fetchNotificationsOfKinds(4, std::nullopt, since);
    runUntilIdle();
    // Emptying the unread set is what marks its identifiers as read, and the decoder later leaves
    // those out.
    box->emptyNotificationsOfKind(4);
    EXPECT_TRUE(unread(*box, 4).empty());
    EXPECT_EQ(KPLNotificationBox::savedReadNotificationsOfKind(4), (Set{"9001", "9002", "9003"}));

    // 9001 leaves, 9004 arrives: only 9004 is new, and 9001 is forgotten.
    EXPECT_EQ(decode("live_one_left_one_new.json"), (Set{"9004"}));
    // The read set {9001, 9002, 9003} is cut down to what the new list still holds, so 9001 is
    // gone and counts as new when it returns.
    EXPECT_EQ(KPLNotificationBox::savedReadNotificationsOfKind(4), (Set{"9002", "9003"}));
    // 9001 comes back: new again.
    EXPECT_EQ(decode("live_three_matches.json"), (Set{"9001"}));

    // An answer that is no JSON object forgets nothing; an object without the list forgets all.
    EXPECT_EQ(decode("live_error_page.html"), Set{});
    EXPECT_EQ(KPLNotificationBox::savedReadNotificationsOfKind(4), (Set{"9002", "9003"}));
    // Both bad answers decode to an empty set; only the saved read set shows the difference
    // between them.
    EXPECT_EQ(decode("live_no_list.json"), Set{});
    EXPECT_TRUE(KPLNotificationBox::savedReadNotificationsOfKind(4).empty());
}

TEST_F(KPLNotificationBoxTests, AFetchFillsTheSetsPostsPerKindAndMovesTheDate) {
    answerAll();
    clock().advance(60);
    // The start time is taken just before the fetch, after the clock has moved, so that the saved
    // date can be compared with it exactly.
    const ns::Date started = ns::Date::now();
    box->fetchNotificationsOfKinds(7, std::nullopt, since);
    EXPECT_TRUE(box->isFetching());
    // Three kinds are counted as running although only two requests go out, since albums and
    // issues share one answer.
    EXPECT_EQ(box->runningFetchesCount(), 3);
    box->fetchNotificationsOfKinds(7, std::nullopt, since);  // one fetch at a time
    runUntilIdle();

    EXPECT_EQ(FakeURLProtocol::totalRequestCount(), 2);
    EXPECT_FALSE(box->isFetching());
    EXPECT_EQ(unread(*box, 1), (Set{"501", "502"}));
    EXPECT_EQ(unread(*box, 2), (Set{"m-2013-42"}));
    EXPECT_EQ(unread(*box, 4), (Set{"9001", "9002", "9003"}));
    // 3 is a sum of two kinds and not a kind itself, so it has no set.
    EXPECT_FALSE(box->unreadNotificationsOfKind(3).has_value());
    EXPECT_EQ(updateCount, 3);
    EXPECT_EQ(KPLNotificationBox::lastCheckDate(), started);

    // The sets outlive the box; an identifier already unread is not counted twice.
    auto next = std::make_shared<KPLNotificationBox>();
    EXPECT_EQ(unread(*next, 1), (Set{"501", "502"}));
    next->fetchNotificationsOfKinds(1, std::nullopt, since);
    runUntilIdle();
    EXPECT_EQ(unread(*next, 1).size(), 2u);
}

TEST_F(KPLNotificationBoxTests, OnlyAFailedUpdateRequestKeepsTheLastCheckDate) {
    // The date stands for the "update/" answer alone: the live request does not send it.
    for (int failing = 0; failing < 2; ++failing) {
        // Each round begins with fresh shared objects, so the parameters, the fake protocol and
        // the date are set up again before the new box is made.
        ns::resetSharedInstances();
        setParameters({{"KPLBaseHost", "Example.org"}, {"KPLPhotogallerySupported", true}});
        FakeURLProtocol::install();
        KPLNotificationBox::setLastCheckDate(since);
        auto fresh = std::make_shared<KPLNotificationBox>();
        answerAll();
        // This replaces one of the answers given by answerAll, so it has to come after it. Round 0
        // fails the update request, round 1 the live one.
        answer(failing == 0 ? kUpdatePrefix : kLivePrefix, FakeURLProtocol::Answer::text("busy", 503));
        clock().advance(60);
        const ns::Date started = ns::Date::now();
        fresh->fetchNotificationsOfKinds(7, std::nullopt, since);
        runUntilIdle();
        EXPECT_FALSE(fresh->isFetching()) << failing;
        EXPECT_EQ(KPLNotificationBox::lastCheckDate(), failing == 0 ? since : started) << failing;
        // What did arrive is kept.
        EXPECT_EQ(unread(*fresh, failing == 0 ? 4 : 1).size(), failing == 0 ? 3u : 2u);
    }
}

TEST_F(KPLNotificationBoxTests, AnAnswerNobodyDecodesStillHasToSucceed) {
    // Kind 4 alone still sends "update/", whose answer is ignored but must arrive.
    answer(kLivePrefix, FakeURLProtocol::Answer::text(fixture("live_three_matches.json")));
    // The request fails outright here, with no status code. The date must stay even though every
    // identifier asked for has arrived.
    answer(kUpdatePrefix, FakeURLProtocol::Answer::failure(ns::kURLErrorTimedOut));
    KPLNotificationBox::setLastCheckDate(since);
    box->fetchNotificationsOfKinds(4, std::nullopt, since);
    runUntilIdle();
    EXPECT_EQ(FakeURLProtocol::totalRequestCount(), 2);
    EXPECT_EQ(unread(*box, 4).size(), 3u);
    EXPECT_EQ(KPLNotificationBox::lastCheckDate(), since);
}

TEST_F(KPLNotificationBoxTests, AKindSwitchedOffDuringAFetchIsEmptiedAndTheFetchStillEnds) {
    answerAll();
    box->fetchNotificationsOfKinds(6, std::nullopt, since);
    // The preference changes after the fetch has begun but before the loop delivers an answer. The
    // update answer holds an issue, which must not end up in the unread set.
    setPreference("KPLPreferenceMagazineNotificationsEnabled", false);
    runUntilIdle();
    EXPECT_TRUE(unread(*box, 2).empty());
    EXPECT_EQ(unread(*box, 4).size(), 3u);
    EXPECT_FALSE(box->isFetching());
    // The update answer itself succeeded, so the date is saved even though its issue was dropped.
    EXPECT_NE(KPLNotificationBox::lastCheckDate(), std::nullopt);
}

TEST_F(KPLNotificationBoxTests, WhatArrivesForAStoppedFetchTouchesNeitherCountNorDate) {
    KPLNotificationBox::setLastCheckDate(since);
    box->fetchNotificationsOfKinds(5, std::nullopt, since);
    // No answers were registered, so both requests stay open until the test answers them by hand.
    ASSERT_TRUE(testing::runMainLoopUntil([] { return FakeURLProtocol::pendingRequests().size() == 2; }));
    // The live answer arrives; its decode is under way when the application goes to the background.
    for (const auto& pending : FakeURLProtocol::pendingRequests()) {
        if (pending->request().url().absoluteString().rfind(kLivePrefix, 0) == 0) {
            pending->answer(FakeURLProtocol::Answer::text(fixture("live_three_matches.json")));
        }
    }
    // One operation left means that the live request is done and only the update request is still
    // open. Stopping now can cancel that request, but the live answer is already on its way
    // through the decoder.
    ASSERT_TRUE(testing::runMainLoopUntil([&] { return box->fetchingOperationCount() == 1; }));
    box->stopFetching();
    EXPECT_FALSE(box->isFetching());
    EXPECT_EQ(FakeURLProtocol::pendingRequests().size(), 0u);

    // Back in the foreground a new fetch starts before the old decode lands.
    box->fetchNotificationsOfKinds(5, std::nullopt, since);
    // The count is taken with the second fetch running. If the late decode were booked against
    // that fetch, the number would drop.
    const auto count = box->runningFetchesCount();
    // The three matches of the stopped fetch are still added to the unread set; only the
    // bookkeeping of the new fetch stays untouched.
    ASSERT_TRUE(testing::runMainLoopUntil([&] { return unread(*box, 4).size() == 3; }));
    EXPECT_EQ(box->runningFetchesCount(), count);
    EXPECT_EQ(KPLNotificationBox::lastCheckDate(), since);
    // The second fetch never gets an answer, so it is stopped here rather than left open when the
    // test ends.
    box->stopFetching();
}

TEST_F(KPLNotificationBoxTests, ANewBoxLoadsTheSavedSetsOfSupportedKindsOnly) {
    answerAll();
    box->fetchNotificationsOfKinds(1, std::nullopt, since);
    runUntilIdle();
    EXPECT_EQ(unread(*std::make_shared<KPLNotificationBox>(), 1).size(), 2u);

    setParameters({{"KPLBaseHost", "Example.org"}});  // a build without photo galleries
    // The set saved above is still on disk, but its kind is no longer supported, so it is not
    // loaded.
    EXPECT_TRUE(unread(*std::make_shared<KPLNotificationBox>(), 1).empty());

    // Photos are supported again first; otherwise the set would be empty for that reason and the
    // damaged file would prove nothing.
    setParameters({{"KPLBaseHost", "Example.org"}, {"KPLPhotogallerySupported", true}});
    const std::string path = KPLNotificationBox::pathOfNotificationsOfKind(1);
    ASSERT_TRUE(ns::FileManager::defaultManager()->writeAtomically(path, data("bplist00garbage")).ok());
    // The file begins like a binary property list but cannot be read as one, and the box starts
    // with an empty set.
    EXPECT_TRUE(unread(*std::make_shared<KPLNotificationBox>(), 1).empty());

    // An identifier saved from an answer that was not text matches nothing: the next launch drops it.
    ASSERT_TRUE(ns::KeyedArchiver::archiveRootObject(ns::Value(ns::Value::Array{ns::Value("801"), ns::Value("80\xEF\xBF\xBD")}), path).ok());
    // The second identifier ends in U+FFFD, the character that replaces undecodable bytes. It is
    // dropped on loading, and 801 remains.
    EXPECT_EQ(unread(*std::make_shared<KPLNotificationBox>(), 1), (Set{"801"}));
}

}  // namespace
}  // namespace kpl_notification_box_tests
