/*
 * Checks a conversion tracker whose public entry point does nothing, while the parts behind it
 * still work when called directly. A record is kept in a file at the storage path; the web service
 * call tells the delegate how it went and, on success, marks the stored record as completed.
 * Instance and delegate are shared through static functions, so a test that sets the delegate has
 * to clear it again.
 */
#include "advertising/ad-network-client/FWNConversionTracker.h"

#include <gtest/gtest.h>

#include "platform/foundation/FileManager.h"
#include "testing/FakeURLProtocol.h"
#include "testing/TestEnvironment.h"

namespace fwn_conversion_tracker_tests {
namespace {

using testing::FakeURLProtocol;

class FWNConversionTrackerTest : public testing::TestEnvironment {
protected:
    FWNConversionTrackerTest() { FakeURLProtocol::install(); }
};

TEST_F(FWNConversionTrackerTest, IsSwitchedOffAndOneForTheProcess) {
    EXPECT_FALSE(FWNConversionTracker::trackConversionIfNeeded());
    runUntilIdle();
    // The loop has run by now, so a request that was merely queued would have been counted.
    EXPECT_EQ(FakeURLProtocol::totalRequestCount(), 0);
    EXPECT_FALSE(ns::FileManager::defaultManager()->fileExistsAtPath(*FWNConversionTracker::fwnprivate_storagePath_()));
    EXPECT_EQ(FWNConversionTracker::sharedInstance(), FWNConversionTracker::sharedInstance());
}

TEST_F(FWNConversionTrackerTest, RecordKeepsItsValuesThroughTheFile) {
    auto record = std::make_shared<FWNTrackedConversion>();
    record->setDate(ns::Date(403963200));
    record->setUDID("device-1");
    record->setBundleIdentifier("it.kpl.app");
    record->setCompleted(true);
    auto path = FWNConversionTracker::fwnprivate_storagePath_();
    ASSERT_TRUE(FWNConversionTracker::fwnprivate_saveTrackedConversion_(record, path));
    auto read = FWNConversionTracker::fwnprivate_loadTrackedConversionAtPath_(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->date(), record->date());
    EXPECT_EQ(read->UDID(), "device-1");
    EXPECT_EQ(read->bundleIdentifier(), "it.kpl.app");
    EXPECT_TRUE(read->completed());
    // A null record or an absent path is refused with false, and loading from a path without a
    // file gives nothing. Callers can test the result and need no check beforehand.
    EXPECT_FALSE(FWNConversionTracker::fwnprivate_saveTrackedConversion_(nullptr, path));
    EXPECT_FALSE(FWNConversionTracker::fwnprivate_saveTrackedConversion_(record, std::nullopt));
    EXPECT_FALSE(FWNConversionTracker::fwnprivate_loadTrackedConversionAtPath_(homeDirectory() + "/missing"));
}

TEST_F(FWNConversionTrackerTest, DormantRequestEscapesTheBundleIdentifierOnly) {
    ns::Date date = ns::Date::withTimeIntervalSince1970(1382270400.4);
    // The timestamp is in whole seconds: 1382270400.4 loses its fraction. The ampersand in the
    // bundle identifier becomes %26, so it does not split the query.
    EXPECT_EQ(FWNConversionTracker::fwnprivate_webServiceURLWithUDID_("a&b", date, "it.kpl&app"),
              "http://marketplace.4wnet.example/applanding/install.php?BIDapp=it.kpl%26app&IDphone=a&b&Timestamp=1382270400");
    EXPECT_EQ(FWNConversionTracker::fwnprivate_webServiceURLRequestWithUDID_("u", date, "b").httpMethod(), "GET");
}

// Counts calls instead of setting flags, so a repeated report would show.
struct TrackerDelegate : FWNConversionTrackerDelegate {
    int finished = 0;
    int failed = 0;
    void conversionTrackerDidFinish(FWNConversionTracker&) override { ++finished; }
    void conversionTrackerDidFailWithError(FWNConversionTracker&, const std::optional<ns::Error>&) override { ++failed; }
};

TEST_F(FWNConversionTrackerTest, DormantCallMarksTheRecordOnSuccessAndReportsFailures) {
    auto delegate = std::make_shared<TrackerDelegate>();
    FWNConversionTracker::setDelegate(delegate);
    auto record = std::make_shared<FWNTrackedConversion>();
    record->setUDID("u");
    auto path = FWNConversionTracker::fwnprivate_storagePath_();
    // The record must be on disk before the call, because success is checked on the stored copy
    // and not on the object held here.
    ASSERT_TRUE(FWNConversionTracker::fwnprivate_saveTrackedConversion_(record, path));
    auto tracker = FWNConversionTracker::sharedInstance();
    const std::string prefix = "http://marketplace.4wnet.example/applanding/install.php";

    // A 503 counts as a failure here, although the connection itself worked. The stored record
    // must stay uncompleted, so it does not claim a conversion the service never accepted.
    FakeURLProtocol::respondToPrefix(prefix, FakeURLProtocol::Answer::text("", 503));
    tracker->fwnprivate_callWebServiceWithUDID_("u", ns::Date::now(), "b");
    runUntilIdle();
    EXPECT_EQ(delegate->failed, 1);
    EXPECT_FALSE(FWNConversionTracker::fwnprivate_loadTrackedConversionAtPath_(path)->completed());

    // The same call is repeated with a good answer. The record is read from the file again, which
    // shows that the mark was saved and not just set in memory.
    FakeURLProtocol::respondToPrefix(prefix, FakeURLProtocol::Answer::text("ok"));
    tracker->fwnprivate_callWebServiceWithUDID_("u", ns::Date::now(), "b");
    runUntilIdle();
    EXPECT_EQ(delegate->finished, 1);
    EXPECT_TRUE(FWNConversionTracker::fwnprivate_loadTrackedConversionAtPath_(path)->completed());
    // The delegate is static, so it is cleared to keep later tests from reporting to this one's.
    FWNConversionTracker::setDelegate({});
}

}  // namespace
}  // namespace fwn_conversion_tracker_tests
