/*
 * Gives a test control over ad answers without touching the controller. A screen's banner view
 * carries a unit name, the mediation maps that unit to SwitchedNetworkEvent, and the event answers
 * by its static switch. Call configure() with the same unit before a screen asks for an ad; it
 * also resets the switch and the count left by an earlier test.
 */
#pragma once
// What the mediation tests share: a banner screen (host, content and strip views of a 320 x 460
// screen) and a custom event that serves a plain view or fails, by a switch, counting requests.
#include <memory>
#include <string>

#include "platform/foundation/ClassRegistry.h"
#include "platform/services/AdMobBannerView.h"
#include "platform/services/AdMobMediation.h"
#include "platform/ui/View.h"

namespace mediationtest {

class SwitchedNetworkEvent : public svc::AdMobCustomEventBanner {
public:
    NS_CLASS_NAME(SwitchedNetworkEvent)
    static inline bool fill = true;
    static inline int requests = 0;
    void requestBannerAd(svc::AdMobAdSize size, const std::string&, const std::string&, const svc::AdMobCustomEventRequest&) override {
        // Counted before the delegate is looked at, so a request with nobody left to answer counts
        // too.
        ++requests;
        auto d = delegate();
        if (!d) return;
        if (!fill) return d->customEventBannerDidFailAd(*this, std::nullopt);
        d->customEventBannerDidReceiveAd(*this, std::make_shared<ui::View>(cg::Rect(0, 0, size.width, size.height)));
    }
    static void configure(const std::string& unit) {
        ns::ClassRegistry::shared().registerClass<SwitchedNetworkEvent>();
        svc::AdMobMediation::shared()->setCustomEvents(unit, {{"SwitchedNetworkEvent", "", ""}});
        fill = true;
        requests = 0;
    }
};

template <class Controller>
struct BannerScreen {
    std::shared_ptr<ui::View> host = std::make_shared<ui::View>(cg::Rect(0, 0, 320, 460));
    std::shared_ptr<ui::View> content = std::make_shared<ui::View>(cg::Rect(0, 0, 320, 460));
    std::shared_ptr<ui::View> strip = std::make_shared<ui::View>(cg::Rect(0, 460, 320, 50));
    std::shared_ptr<Controller> controller = std::make_shared<Controller>();
    explicit BannerScreen(std::string unit = "unit") {
        host->addSubview(content);
        host->addSubview(strip);
        controller->setView(host);
        controller->setContentView(content);
        controller->setAdvertisingView(strip);
        // The unit is captured by value because the creator can run long after the constructor's
        // argument is gone.
        controller->setBannerViewCreator([unit] {
            auto banner = std::make_shared<svc::AdMobBannerView>(svc::kAdMobAdSizeBanner);
            banner->setAdUnitID(unit);
            return banner;
        });
        // Comes last, when the controller already has its views and its creator.
        controller->viewDidLoad();
    }
};

}  // namespace mediationtest
