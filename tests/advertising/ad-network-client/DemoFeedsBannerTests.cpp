// The banner over real HTTP on loopback, answered by the program's demo feeds: what a person sees
// in the demo is what these answers give.
#include <gtest/gtest.h>

#include "advertising/ad-network-client/UI4WBannerController.h"
#include "advertising/ad-network-client/UI4WBannerPrivateController.h"
#include "platform/host/DemoFeeds.h"
#include "platform/net/HTTPURLProtocol.h"
#include "testing/LoopbackFeedServer.h"
#include "testing/TestEnvironment.h"
#include "testing/SourcePaths.h"

namespace demo_feeds_banner_tests {
namespace {

// Starts a loopback server that answers with the demo feeds and maps requests to it. The host
// mappings are static state of the protocol class, so they are saved before the new one is added
// and put back in the destructor; otherwise later tests would be sent to a server that is gone.
class DemoFeedsBannerTest : public testing::TestEnvironment {
protected:
    DemoFeedsBannerTest() {
        auto feeds = host::DemoFeeds::load(::testing::sourceDir() + "/resources/demo-feeds");
        EXPECT_TRUE(feeds);
        // Fatal gtest assertions cannot be used in a constructor, so a failed load is only
        // recorded, and this return keeps the empty result from being dereferenced.
        if (!feeds) return;
        demo = *feeds;
        for (const char* path : {"/feed.html.ashx", "/showad.asm", "/ads/scarpe.gif", "/ads/stadio.png", "/ads/maglia.png",
                                 "/ads/inmobi-1.png", "/ads/inmobi-2.png"}) {
            // The handler reads demo through this when a request comes in. demo is declared before
            // server and so is destroyed after it.
            server.routeHandler(path, [this](const testing::LoopbackFeedServer::RecordedRequest& request) { return demo->answer(request); });
        }
        mappings = net::HTTPURLProtocol::hostMappings();
        net::HTTPURLProtocol::addHostMapping({"", 0, "127.0.0.1", server.port()});
    }
    ~DemoFeedsBannerTest() override { net::HTTPURLProtocol::setHostMappings(mappings); }

    // Runs the loop until `done` or a bounded number of real waits.
    template <class Done>
    bool settle(Done done) {
        // At most 200 rounds with waits of up to 0.05 s, so about 10 s of waiting before giving
        // up. The condition is evaluated once more at the end, so success in the last round still
        // counts.
        for (int i = 0; i < 200 && !done(); ++i) {
            runUntilIdle();
            runLoop().runOnce(ns::Date::withTimeIntervalSinceNow(0.05));
        }
        return done();
    }

    std::shared_ptr<const host::DemoFeeds> demo;
    testing::LoopbackFeedServer server;
    std::vector<net::HTTPURLProtocol::HostMapping> mappings;
};

TEST_F(DemoFeedsBannerTest, ShowsTheThreeDemoAdsWithTheirImages) {
    auto banner = UI4WBannerController::initWithType(kUI4WBannerTypeSmall, 5038, "m.kpl.example", "KPLApp", false);
    auto& controller = *banner->privateController();
    banner->view();
    banner->allowAdVisualization();
    // Waits for the activity indicator as well as the status, because the checks below look at the
    // picture and not just at the title.
    ASSERT_TRUE(settle([&] { return controller.bannerStatus() == kUI4WBannerStatusShown && !controller.activityIndicator()->isAnimating(); }));
    EXPECT_EQ(controller.adTitle()->text(), "Scarpe da calcio -30%");
    // The first ad's picture is a small animated GIF.
    EXPECT_TRUE(controller.adImage()->isAnimating());
    // Five frames over 2.0 s make 0.4 s a frame on average.
    EXPECT_EQ(controller.adImage()->animationImages().size(), 5u);
    EXPECT_DOUBLE_EQ(controller.adImage()->animationDuration(), 2.0);

    // The second one's is a large banner image.
    banner->refreshAd();
    // Refreshing moves on to the next ad of the feed. Its picture lands in a different image view
    // from the first one's, so that is the view to wait for.
    ASSERT_TRUE(settle([&] { return controller.adBigImageView()->image() != nullptr; }));
    EXPECT_EQ(controller.currentAd()->title(), "Abbonamento allo stadio");
}

TEST_F(DemoFeedsBannerTest, TheInMobiDemoAnswersTwoAds) {
    auto banner = UI4WBannerController::initWithType(kUI4WBannerTypeSmall, 5038, "m.kpl.example", "KPLApp", false);
    banner->setInMobiSiteID("demo-site");
    auto& controller = *banner->privateController();
    banner->view();
    // The first load still runs with the provider the banner starts with. Only when it has
    // delivered an ad is the provider switched, and the reload then fetches from the new one.
    ASSERT_TRUE(settle([&] { return controller.isAdAvailable(); }));
    auto manager = controller.dataManager();
    manager->setAdProvider(kFWNAdProviderInMobi);
    manager->reload();
    ASSERT_TRUE(settle([&] { return !manager->isRunning(); }));
    // One request brought both ads: the first became the current ad and the other waits in the
    // buffer, which therefore holds 1 and not 2.
    EXPECT_EQ(server.hitCount("/showad.asm"), 1);
    EXPECT_EQ(controller.currentAd()->title(), "Fantacalcio: crea la tua squadra");
    ASSERT_EQ(controller.adBufferList().size(), 1u);
    EXPECT_EQ(controller.adBufferList()[0].title(), "Pronostici della giornata");
}

}  // namespace
}  // namespace demo_feeds_banner_tests
