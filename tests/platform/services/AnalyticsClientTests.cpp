/*
 * Runs an analytics client through sessions, events, batching and a full disk, then reads back the
 * log it leaves. The fixture's helpers read the JSON lines file afresh at each call, so they show
 * what has reached the disk, while lines the client still holds show in its pending count. The
 * client's own record of calls is checked apart from the log, because a call can be recorded and
 * yet write no line.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/FileManager.h"
#include "platform/services/AnalyticsClient.h"
#include "testing/TestEnvironment.h"

namespace analytics_client_tests {
namespace {

class AnalyticsClientTests : public testing::TestEnvironment {
protected:
    svc::AnalyticsClient client;

    // A separate reader on the client's path: it shares no memory with the client, so held lines
    // do not appear here.
    std::vector<ns::Value> lines() const { return svc::JSONLinesFile(ns::FileManager::HomeFolder::Library, svc::AnalyticsClient::kLogLibraryPath).read(); }
    std::vector<std::string> types() const {
        std::vector<std::string> result;
        // A line without a string type becomes "?", so it spoils the comparison instead of
        // vanishing from the list.
        for (const ns::Value& line : lines()) result.push_back(line["type"].toString().value_or("?"));
        return result;
    }
};

TEST_F(AnalyticsClientTests, SessionsStartContinueRestartAndEnd) {
    // The limit falls between the two sessions' lengths, 5 s and 1 s. Both get a sessionEnd line;
    // the counted flag and the session count tell them apart.
    client.setMinimumSessionDuration(2);
    const auto url = ns::URL::withString("kpl://open/42");

    client.startSession("key", "secret");
    client.startSession("key", "secret");  // continues the running session
    // With a session already running, the address adds an openURL line and no second sessionStart.
    client.startSession("key", "secret", *url);
    advance(5);
    client.restartSession("key", "secret");  // ends session 1 (5 s, counted), begins 2
    advance(1);
    client.endSession();  // 1 s: too short to count
    client.endSession();  // nothing runs: no line

    EXPECT_EQ(types(), (std::vector<std::string>{"sessionStart", "openURL", "sessionEnd", "sessionStart", "sessionEnd"}));
    const auto written = lines();
    EXPECT_EQ(written[1]["url"], ns::Value("kpl://open/42"));
    EXPECT_EQ(written[2]["session"], ns::Value(1));
    EXPECT_EQ(written[2]["counted"], ns::Value(true));
    EXPECT_EQ(written[4]["session"], ns::Value(2));
    EXPECT_EQ(written[4]["duration"], ns::Value(1.0));
    EXPECT_EQ(written[4]["counted"], ns::Value(false));
    EXPECT_EQ(client.countedSessionCount(), 1);
    EXPECT_FALSE(client.isSessionRunning());
    // Three starts, one restart and two ends: the repeated start and the last end are recorded
    // although they wrote nothing.
    EXPECT_EQ(client.calls().size(), 6u);
}

TEST_F(AnalyticsClientTests, EventsKeepTheirAttributesAndSessionButNeverTheSecret) {
    // Logged before any session starts, so its line carries a null session instead of being
    // dropped.
    client.logEvent("Before");
    client.startSession("the-key", "the-secret");
    client.logEvent("News Detail", {{"id", "123"}, {"section", "Serie A"}});
    client.logEvent("");  // no name: nothing to log

    const auto written = lines();
    ASSERT_EQ(written.size(), 3u);
    EXPECT_TRUE(written[0]["session"].isNull());
    EXPECT_EQ(written[1]["apiKey"], ns::Value("the-key"));
    EXPECT_EQ(written[2]["name"], ns::Value("News Detail"));
    EXPECT_EQ(written[2]["attributes"], ns::Value(ns::Value::Dictionary{{"id", "123"}, {"section", "Serie A"}}));
    EXPECT_EQ(written[2]["session"], ns::Value(1));

    const auto text = ns::FileManager::defaultManager()->contentsAtPath(client.logPath());
    ASSERT_TRUE(text.has_value());
    // Searches the raw bytes, not the parsed fields, so the secret would be found under whatever
    // key it was written.
    EXPECT_EQ(std::string(text->begin(), text->end()).find("the-secret"), std::string::npos);
    // The calls keep what the application passed, a nil attribute set included.
    const auto calls = client.calls();
    EXPECT_FALSE(calls[0].attributes.has_value());
    EXPECT_EQ(calls[2].attributes->at("id"), "123");
}

TEST_F(AnalyticsClientTests, BatchingHoldsLinesUntilTheSessionEndsOrABatchIsFull) {
    client.setEventBatchingEnabled(true);
    client.startSession("key", "secret");
    client.logEvent("One");
    EXPECT_TRUE(lines().empty());
    // The session's start is held like an event: it and "One" make two.
    EXPECT_EQ(client.pendingLineCount(), 2u);
    client.endSession();
    EXPECT_EQ(types(), (std::vector<std::string>{"sessionStart", "event", "sessionEnd"}));

    client.startSession("key", "secret");
    // Counts from 1 because the sessionStart already takes one place: kBatchSize - 1 more lines
    // fill the batch exactly and write it. The 3 below are the first session's lines.
    for (std::size_t i = 1; i < svc::AnalyticsClient::kBatchSize; ++i) client.logEvent("E");
    EXPECT_EQ(lines().size(), 3u + svc::AnalyticsClient::kBatchSize);
    EXPECT_EQ(client.pendingLineCount(), 0u);
}

TEST_F(AnalyticsClientTests, AFailedWriteKeepsTheLinesForTheNextOne) {
    client.setEventBatchingEnabled(true);
    client.startSession("key", "secret");
    // Batching is on, so the sessionStart is still held when the disk fills up.
    ns::FileManager::defaultManager()->setSimulatesFullDisk(true);
    EXPECT_FALSE(client.flush());
    client.endSession();
    // The sessionStart kept by the failed flush, and the sessionEnd, whose own write failed too.
    // Their order must survive until the write that succeeds.
    EXPECT_EQ(client.pendingLineCount(), 2u);
    ns::FileManager::defaultManager()->setSimulatesFullDisk(false);
    EXPECT_TRUE(client.flush());
    EXPECT_EQ(types(), (std::vector<std::string>{"sessionStart", "sessionEnd"}));
}

// The record of calls is for tests; a long run keeps the latest of them only, while the log still
// gets every line.
TEST_F(AnalyticsClientTests, ALongRunRecordsItsLatestCallsOnlyAndLogsThemAll) {
    constexpr std::size_t kept = svc::AnalyticsClient::kRecordedCalls;
    // With the start and the end this makes kept + 7 calls, so the seven oldest go: the start and
    // E0 to E5. The first one left is E6, as 5 + 2 - 1 = 6.
    const std::size_t events = kept + 5;
    client.setEventBatchingEnabled(true);
    client.startSession("key", "secret");
    for (std::size_t i = 0; i < events; ++i) client.logEvent("E" + std::to_string(i));
    client.endSession();

    const auto calls = client.calls();
    ASSERT_EQ(calls.size(), kept);
    // Gone: the session's start and the first events.
    EXPECT_EQ(calls.front().name, "E" + std::to_string(events + 2 - kept - 1));
    EXPECT_EQ(calls.back().kind, svc::AnalyticsClient::Call::Kind::EndSession);
    EXPECT_EQ(lines().size(), events + 2);
}

}  // namespace
}  // namespace analytics_client_tests
