/*
 * Turns delegate callbacks into short words in a single log, in the order they arrive, so that a
 * test can compare a whole exchange with one vector. Banner and interstitial share the log and are
 * told apart by the "interstitial " prefix, and the ad last received is kept beside it for
 * identity checks.
 */
#pragma once
// A mediation delegate that writes down what a custom event reports, for the custom event tests.
#include <memory>
#include <string>
#include <vector>

#include "platform/services/AdMobCustomEvent.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace mediationtest {

struct CustomEventRecorder : svc::AdMobCustomEventBannerDelegate, svc::AdMobCustomEventInterstitialDelegate {
    std::vector<std::string> log;
    // Holds a strong reference to the latest view. Clearing the log does not reset it.
    std::shared_ptr<ui::View> lastAdView;
    std::shared_ptr<ns::Object> lastInterstitialAd;
    // Owned here because the delegate method hands out a raw pointer, which is valid only while
    // the recorder lives.
    std::shared_ptr<ui::ViewController> presenter = std::make_shared<ui::ViewController>();

    // Without an error the result is just "failed"; an error of domain OtherDomain and code 204
    // gives "failed OtherDomain 204".
    static std::string failure(const std::optional<ns::Error>& error) {
        return error ? "failed " + error->domain() + " " + std::to_string(error->code()) : "failed";
    }
    void customEventBannerDidReceiveAd(svc::AdMobCustomEventBanner&, const std::shared_ptr<ui::View>& view) override {
        log.push_back("received");
        lastAdView = view;
    }
    void customEventBannerDidFailAd(svc::AdMobCustomEventBanner&, const std::optional<ns::Error>& error) override {
        log.push_back(failure(error));
    }
    void customEventBannerWasClicked(svc::AdMobCustomEventBanner&) override { log.push_back("clicked"); }
    void customEventBannerWillPresentModal(svc::AdMobCustomEventBanner&) override { log.push_back("will present"); }
    void customEventBannerDidDismissModal(svc::AdMobCustomEventBanner&) override { log.push_back("did dismiss"); }
    ui::ViewController* viewControllerForPresentingModalView() override { return presenter.get(); }

    void customEventInterstitialDidReceiveAd(svc::AdMobCustomEventInterstitial&, const std::shared_ptr<ns::Object>& ad) override {
        log.push_back("interstitial received");
        lastInterstitialAd = ad;
    }
    void customEventInterstitialDidFailAd(svc::AdMobCustomEventInterstitial&, const std::optional<ns::Error>& error) override {
        log.push_back("interstitial " + failure(error));
    }
};

}  // namespace mediationtest
