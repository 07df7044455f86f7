/*
 * Checks what the sharing service gets from KPLSHKConfigurator when the application's parameters
 * vary. Each test installs a KPLParameters instance made from a dictionary together with a new
 * configurator, then asks the shared svc::Sharing object. The answers show up in three ways: as
 * configuration values, as the list of services offered for an item, and as the decision whether a
 * URL is a login callback. Both the parameters and the sharing object are shared state, so the
 * fixture's destructor takes the parameters away again.
 */
#include <gtest/gtest.h>

#include "Classes/services/KPLParameters.h"
#include "Classes/services/KPLSHKConfigurator.h"
#include "platform/services/ShareItem.h"
#include "platform/services/Sharing.h"
#include "testing/TestEnvironment.h"

namespace kplshk_configurator_tests {
namespace {

class KPLSHKConfiguratorTests : public testing::TestEnvironment {
protected:
    // May be called several times in one test: parameters and configurator are both replaced, so
    // nothing from the earlier dictionary carries over.
    void install(ns::Value::Dictionary parameters) {
        KPLParameters::setSharedInstance(std::make_shared<KPLParameters>(std::move(parameters)));
        svc::Sharing::shared()->setConfigurator(std::make_shared<KPLSHKConfigurator>());
    }
    ~KPLSHKConfiguratorTests() override { KPLParameters::setSharedInstance(nullptr); }
};

TEST_F(KPLSHKConfiguratorTests, AnswersTheParametersAndTheFixedKeys) {
    install({{"KPLAppName", "KP&L"},
             {"KPLSiteURLString", "http://www.example.org/"},
             {"KPLFacebookAPIKey", "4242"},
             {"KPLTwitterAPIConsumerKey", "consumer"},
             {"KPLTwitterAPISecret", "terces-ym"}});
    const auto sharing = svc::Sharing::shared();
    EXPECT_EQ(sharing->configurationValue("appName"), ns::Value("KP&L"));
    EXPECT_EQ(sharing->configurationValue("twitterCallbackURL"), ns::Value("http://www.example.org/"));
    // The parameter holds the secret reversed, so "terces-ym" has to arrive as "my-secret".
    EXPECT_EQ(sharing->configurationValue("twitterSecret"), ns::Value("my-secret"));
    // This key and the next are not in the installed dictionary; their values come from the
    // configurator itself.
    EXPECT_EQ(sharing->configurationValue("readabilityConsumerKey"), ns::Value("ovalprism"));
    EXPECT_EQ(sharing->configurationValue("defaultFavoriteURLSharers"),
              ns::Value(ns::Value::Array{"Twitter", "Facebook", "Instapaper", "Readability"}));
}

TEST_F(KPLSHKConfiguratorTests, TheBuildsServicesListIsOfferedForAnArticle) {
    install({{"KPLFacebookAPIKey", "4242"}, {"KPLTwitterAPIConsumerKey", "c"}, {"KPLTwitterAPISecret", "s"}});
    const auto item = svc::ShareItem::URLItem(ns::URL::withString("http://www.example.org/a"), "A");
    std::vector<std::string> offered;
    for (const auto& service : svc::Sharing::shared()->offeredServices(*item)) offered.push_back(service.title);
    // The order counts too, and matches the default favourites expected in the test above.
    EXPECT_EQ(offered, (std::vector<std::string>{"Twitter", "Facebook", "Instapaper", "Readability"}));

    // Without the social and short-message parameters those two services are not configured.
    install({});
    // The loop below appends, so the names from the first round must go first.
    offered.clear();
    for (const auto& service : svc::Sharing::shared()->offeredServices(*item)) offered.push_back(service.title);
    EXPECT_EQ(offered, (std::vector<std::string>{"Instapaper", "Readability"}));
}

TEST_F(KPLSHKConfiguratorTests, AnFbURLIsTheLoginCallbackOnlyWithAConfiguredId) {
    install({{"KPLFacebookAPIKey", "4242"}});
    // The scheme has to be "fb" followed by the configured id: with 4242, "fb4242" is accepted and
    // "fb99" is refused.
    EXPECT_TRUE(svc::Sharing::shared()->handleOpenURL(*ns::URL::withString("fb4242://authorize#access_token=t")));
    EXPECT_FALSE(svc::Sharing::shared()->handleOpenURL(*ns::URL::withString("fb99://authorize")));

    // An id written as a number serves as well.
    install({{"KPLFacebookAPIKey", 4242}});
    EXPECT_TRUE(svc::Sharing::shared()->handleOpenURL(*ns::URL::withString("fb4242://authorize")));

    // Without an id (or with an empty one) no "fb" URL is a login callback.
    for (const ns::Value& id : {ns::Value(), ns::Value("")}) {
        install({{"KPLFacebookAPIKey", id}});
        // With an empty id, plain concatenation would make "fb" itself the expected scheme, and
        // this URL would match it.
        EXPECT_FALSE(svc::Sharing::shared()->handleOpenURL(*ns::URL::withString("fb://authorize"))) << id.debugDescription();
        EXPECT_FALSE(svc::Sharing::shared()->handleOpenURL(*ns::URL::withString("fb4242://authorize")));
    }
}

}  // namespace
}  // namespace kplshk_configurator_tests
