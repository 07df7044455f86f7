/*
 * The shared KPLAnalytics object is driven through application events and direct calls, and the
 * tests then read what the shared AnalyticsClient recorded. The order of the recorded calls is
 * part of what is checked.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Classes/services/KPLAnalytics.h"
#include "platform/services/AnalyticsClient.h"
#include "platform/ui/Application.h"
#include "testing/TestEnvironment.h"

namespace kpl_analytics_tests {
namespace {

using Kind = svc::AnalyticsClient::Call::Kind;

class KPLAnalyticsTests : public testing::TestEnvironment {
protected:
    std::vector<Kind> kinds() const {
        std::vector<Kind> result;
        for (const auto& call : svc::AnalyticsClient::sharedClient()->calls()) result.push_back(call.kind);
        return result;
    }
};

TEST_F(KPLAnalyticsTests, TheFirstUseConfiguresTheClient) {
    // The result is dropped: asking for the instance is what sets up the client, so it comes
    // before the settings are read.
    KPLAnalytics::sharedInstance();
    const auto client = svc::AnalyticsClient::sharedClient();
    EXPECT_TRUE(client->isEventBatchingEnabled());
    EXPECT_EQ(client->minimumSessionDuration(), 2);
    EXPECT_EQ(KPLAnalytics::sharedInstance(), KPLAnalytics::sharedInstance());
}

TEST_F(KPLAnalyticsTests, SessionsFollowTheLifeCycleAndAnOpenedURL) {
    KPLAnalytics::sharedInstance()->subscribeToNotifications();
    KPLAnalytics::sharedInstance()->subscribeToNotifications();  // again: still one call per event
    auto app = ui::Application::sharedApplication();
    app->launch();
    KPLAnalytics::sharedInstance()->startForOpenURL(*ns::URL::withString("kpl://open"));
    app->enterBackground();
    app->enterForeground();

    // Launch gives the first StartSession and the opened URL the second; going to the background
    // and back adds the other three. A double subscription would lengthen this list.
    EXPECT_EQ(kinds(), (std::vector<Kind>{Kind::StartSession, Kind::StartSession, Kind::EndSession,
                                          Kind::RestartSession, Kind::StartSession}));
    const auto calls = svc::AnalyticsClient::sharedClient()->calls();
    EXPECT_EQ(calls[0].apiKey, "ovalprism");
    EXPECT_EQ(calls[1].url, "kpl://open");

    // Once unsubscribed, another move to the background must leave the count at five.
    KPLAnalytics::sharedInstance()->unsubscribeFromNotifications();
    app->enterBackground();
    EXPECT_EQ(kinds().size(), 5u);
}

TEST_F(KPLAnalyticsTests, EventsAreForwardedUnchanged) {
    KPLAnalytics::sharedInstance()->logEvent("Radio");
    KPLAnalytics::sharedInstance()->logEvent("Photogallery", {{"id", "77"}});
    const auto calls = svc::AnalyticsClient::sharedClient()->calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].name, "Radio");
    // An event logged without attributes is recorded with none, not with an empty dictionary.
    EXPECT_FALSE(calls[0].attributes.has_value());
    EXPECT_EQ(calls[1].attributes, (svc::AnalyticsClient::Attributes{{"id", "77"}}));
}

}  // namespace
}  // namespace kpl_analytics_tests
