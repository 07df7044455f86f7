#pragma once
// KPLAdvertisedViewController: a screen with its contents above an advertising strip. It creates
// and drives the screen's banner controller, lets the first banner wait for a location fix (or a
// location error), and shows at most one interstitial ad per foreground period where a screen asks
// for it.
//
// The nib gives the two views through the outlets "contentView" and "advertisingView" (weak); a
// screen without them shows no ads. The banner controller's blocks hold the screen weakly and are
// cleared when the screen goes. The location notifications are observed from any sender for the
// whole life of the screen. Main thread only.
#include <memory>
#include <optional>

#include "Classes/controllers/base/KPLViewController.h"
#include "advertising/mediation/KPLAdMobBannerController.h"
#include "platform/services/AdMobInterstitial.h"

class KPLAdvertisedViewController : public KPLViewController, public svc::AdMobInterstitialDelegate {
public:
    NS_CLASS_NAME(KPLAdvertisedViewController)
    explicit KPLAdvertisedViewController(std::string nibName = "", std::string bundleName = "");
    ~KPLAdvertisedViewController() override;

    std::shared_ptr<ui::View> contentView() const { return contentView_.lock(); }
    std::shared_ptr<ui::View> advertisingView() const { return advertisingView_.lock(); }
    const std::shared_ptr<KPLAdMobBannerController>& bannerController() const { return bannerController_; }
    bool noLocationCouldBeAcquired() const { return noLocationCouldBeAcquired_; }
    bool adInterstitialPresented() const { return adInterstitialPresented_; }
    const std::shared_ptr<svc::AdMobInterstitial>& adInterstitial() const { return adInterstitial_; }

    // --- Hooks ---
    virtual std::shared_ptr<KPLAdMobBannerController> newBannerController();
    virtual bool shouldShowAdvertising();
    virtual cg::Color contentViewBackgroundColor();
    virtual cg::Color advertisingViewBackgroundColor();
    virtual bool shouldRequestInterstitialAd() { return false; }

    // NO once an interstitial was shown in this foreground period; else the parameters
    // "KPLAdvertisingSupported" and "KPLInterstitialAdvertisingSupported" (both default YES).
    bool couldShowInterstitialAd();
    void requestInterstitialAd();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void didRotateFromInterfaceOrientation(ui::InterfaceOrientation from) override;
    void applicationDidEnterBackground(const ns::Notification& notification) override;
    void applicationWillEnterForeground(const ns::Notification& notification) override;

    void locationManagerValidLocationNotification(const ns::Notification& notification);
    void locationManagerErrorNotification(const ns::Notification& notification);

    void interstitialDidReceiveAd(svc::AdMobInterstitial& interstitial) override;

private:
    std::weak_ptr<ui::View> contentView_;
    std::weak_ptr<ui::View> advertisingView_;
    std::shared_ptr<KPLAdMobBannerController> bannerController_;
    bool noLocationCouldBeAcquired_ = false;
    bool adInterstitialPresented_ = false;
    std::shared_ptr<svc::AdMobInterstitial> adInterstitial_;
    ns::ObserverToken validLocationToken_;
    ns::ObserverToken locationErrorToken_;
};
