#pragma once
// UI4WBannerPrivateController: the 4Wnet banner behind its facade. Its view comes from one of three
// layouts of the "Ad4Wnet" bundle; it owns the provider rotation and the banner image download,
// keeps the ads delivered but not shown yet, shows the current ad's texts and (still or animated)
// image, animates banners in and out, expires the current ad and rotates its texts on timers, and
// opens a tapped ad's landing page with its bridge (UI4WBannerPrivateController+LandingPage.cpp).
//
// Lifetime: owned by the facade, which calls `fwnprivate_end_` when it goes; from then on the
// controller is inactive: timers are invalidated, downloads cancelled, the landing page closed, and
// no delegate call follows. Timers, animation completions and downloads hold it weakly.
// Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "advertising/ad-network-client/E4WAdvertise.h"
#include "advertising/ad-network-client/UI4WBannerDataManager.h"
#include "advertising/ad-network-client/UI4WBannerDelegate.h"
#include "advertising/ad-network-client/UI4WImageDownloader.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"

class UI4WBannerController;
class FWNLoadingView;
namespace svc {
class PhotoSave;
class ProgressHUD;
}  // namespace svc

class UI4WBannerPrivateController : public ui::ViewController,
                                    public UI4WBannerDataManagerDelegate,
                                    public UI4WImageDownloaderDelegate,
                                    public ui::WebViewDelegate,
                                    public ui::AlertViewDelegate {
public:
    NS_CLASS_NAME(UI4WBannerPrivateController)

    static constexpr const char* kBundleName = "Ad4Wnet";
    static constexpr double kAnimationDuration = 0.5;
    static constexpr double kMessageAnimationDuration = 1.0;
    static constexpr double kLoadingWatchdogInterval = 5;

    // The nib of a type ("adViewSmallModel", ...); nullopt for an unknown type.
    static std::optional<std::string> nibNameForType(UI4WBannerType type);

    static std::shared_ptr<UI4WBannerPrivateController> initWithType(UI4WBannerType type, std::int32_t adid,
                                                                     std::optional<std::string> reference,
                                                                     std::optional<std::string> domain, bool adultAd,
                                                                     std::int32_t adBuffer, std::vector<std::string> keywords);
    UI4WBannerPrivateController(std::string nibName, UI4WBannerType type);
    ~UI4WBannerPrivateController() override;

    // --- Facade operations
    void setAdRotationTime(int frequency, UI4WBannerAnimation entering, UI4WBannerAnimation exiting);
    void setMessageRotationTime(int frequency) { messageRotationFrequency_ = frequency; }
    void refreshAd();
    void refreshAdWithDomain(std::optional<std::string> domain);
    void setAdBackgroundColor(std::optional<cg::Color> color);
    void setBackviewTransparent(bool transparent);
    void allowAdVisualization();
    // Ends the controller for good (the facade is going).
    void fwnprivate_end_();

    std::shared_ptr<UI4WBannerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<UI4WBannerDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<UI4WBannerController> publicController() const { return publicController_.lock(); }
    void setPublicController(std::weak_ptr<UI4WBannerController> controller) { publicController_ = std::move(controller); }
    const std::optional<std::string>& publisherDomain() const { return publisherDomain_; }
    void setPublisherDomain(std::optional<std::string> domain) { publisherDomain_ = std::move(domain); }
    const std::vector<std::string>& keywords() const { return keywords_; }
    void setKeywords(std::vector<std::string> keywords) { keywords_ = std::move(keywords); }
    bool isAdValid() const { return isAdValid_; }
    void setIsAdValid(bool valid) { isAdValid_ = valid; }
    const std::optional<std::string>& inMobiSiteID() const { return inMobiSiteID_; }
    void setInMobiSiteID(std::optional<std::string> siteID) { inMobiSiteID_ = std::move(siteID); }
    UI4WBannerAnimation bannerEnteringAnimation() const { return bannerEnteringAnimation_; }
    void setBannerEnteringAnimation(UI4WBannerAnimation animation) { bannerEnteringAnimation_ = animation; }
    UI4WBannerAnimation bannerExitingAnimation() const { return bannerExitingAnimation_; }
    void setBannerExitingAnimation(UI4WBannerAnimation animation) { bannerExitingAnimation_ = animation; }
    int adRotationFrequency() const { return adRotationFrequency_; }
    void setAdRotationFrequency(int frequency) { adRotationFrequency_ = frequency; }

    // --- State, for the host's tests and the screen printer
    UI4WBannerType adFormatType() const { return adFormatType_; }
    UI4WBannerStatus bannerStatus() const { return bannerStatus_; }
    std::int32_t adBufferSize() const { return P4WBannerAdBuffer_; }
    bool isAdAvailable() const { return isAdAvailable_; }
    bool controllerIsActive() const { return controllerIsActive_; }
    int messageRotationFrequency() const { return messageRotationFrequency_; }
    int msgRotationState() const { return msgRotationState_; }
    const std::optional<E4WAdvertise>& currentAd() const { return currentAd_; }
    const std::vector<E4WAdvertise>& adBufferList() const { return adBufferList_; }
    const std::shared_ptr<UI4WBannerDataManager>& dataManager() const { return dataManager_; }
    const std::shared_ptr<ns::Timer>& adRotationTimer() const { return adRotationTimer_; }
    const std::shared_ptr<ns::Timer>& msgRotationTimer() const { return msgRotationTimer_; }

    // Outlets.
    std::shared_ptr<ui::View> container() const { return container_.lock(); }
    std::shared_ptr<ui::Label> adTitle() const { return adTitle_.lock(); }
    std::shared_ptr<ui::Label> adDescription() const { return adDescription_.lock(); }
    std::shared_ptr<ui::Label> adUrl() const { return adUrl_.lock(); }
    std::shared_ptr<ui::Label> l4wMessage() const { return l4wMessage_.lock(); }
    std::shared_ptr<ui::ImageView> adImage() const { return adImage_.lock(); }
    std::shared_ptr<ui::ImageView> backImage() const { return backImage_.lock(); }
    std::shared_ptr<ui::Label> adProvider() const { return adProvider_.lock(); }
    std::shared_ptr<ui::ActivityIndicatorView> activityIndicator() const { return activityIndicator_.lock(); }
    std::shared_ptr<ui::ActivityIndicatorView> bannerActivityIndicator() const { return bannerActivityIndicator_.lock(); }
    std::shared_ptr<ui::ImageView> adBigImageView() const { return adBigImageView_.lock(); }
    std::shared_ptr<ui::ImageView> backgroundOverlayImageView() const { return backgroundOverlayImageView_.lock(); }

    // --- Banner display
    void viewDidLoad() override;
    void setInitialPosition();
    void updateAdMessage();
    void imageRequest();
    void handleBannerEntering();
    void handleBannerExiting();
    void animationDidStop(bool finished);
    void adExpired();
    void msgMustRotate();
    void dinMsgMustRotate();
    static bool isBigBanner(const std::shared_ptr<FWNImage>& image);
    void showBanner(const std::shared_ptr<FWNImage>& image, bool big);

    // UI4WBannerDataManagerDelegate
    void dataManagerDidLoadAds(UI4WBannerDataManager&, const std::vector<E4WAdvertise>& ads, FWNAdProvider provider) override;
    void dataManagerDidFailLoadingAdsForProvider(UI4WBannerDataManager&, FWNAdProvider provider,
                                                 const std::optional<ns::Error>& error) override;
    // UI4WImageDownloaderDelegate
    void imageDownloaderDidFinishLoadingImage(UI4WImageDownloader& downloader, const std::shared_ptr<FWNImage>& image) override;
    void imageDownloaderDidFinishLoadingBytes(UI4WImageDownloader& downloader, std::optional<ns::Data> bytes) override;
    void imageDownloaderDidReceiveErrorAnswer(UI4WImageDownloader& downloader, const std::string& why) override;

    // --- Resources of the "Ad4Wnet" bundle
    static std::shared_ptr<ns::Bundle> fwnprivate_bundle_();
    static std::string fwnprivate_localizedStringForKey_(const std::string& key);
    static std::shared_ptr<cg::Image> fwnprivate_bundledImageNamed_(const std::string& name, const std::string& type = "png");
    static std::optional<std::string> fwnprivate_URLDecodeString_(const std::string& text);

    // --- Landing page (UI4WBannerPrivateController+LandingPage.cpp)
    // The tap on the banner: opens the current ad's landing page over the whole window.
    void goToTheInsertionist();
    void closeButtonPressed() { fwnprivate_close_(); }
    void fwnprivate_close_();
    std::shared_ptr<FWNLoadingView> newLoadingView() const;
    void configureLoadingView(FWNLoadingView& loadingView, const std::optional<ns::Error>& error) const;
    std::string newLoadingViewHTMLForAd(const std::optional<ns::Error>& error) const;
    void dismissLoadingViewAnimated(bool animated);
    void showHUDWithProgress(int progress, bool animated);
    void hideProgressHUDAnimated(bool animated);
    // Routing of the landing page's links.
    bool shouldRedirectToConversionTracking(const net::URLRequest& request, ui::WebViewNavigationType type) const;
    static bool shouldHandleURLRequestInWebView(const net::URLRequest& request);
    void handleURLRequest(const net::URLRequest& request);
    static bool shouldShowPhonePopupForURLRequest(const net::URLRequest& request);
    void showPhonePopupForURLRequest(const net::URLRequest& request);
    void showPhonePopupForNumber(const std::string& number, const std::optional<std::string>& message);
    void dismissPhonePopupAnimated(bool animated);
    // The bridge "x-4wnetsdkrequest://IDENTIFIER[/PAYLOAD]", answered through _4WnetSDKResponse.
    static bool shouldProcessLandingPageRequest(const net::URLRequest& request);
    void processLandingPageRequest(const net::URLRequest& request);
    void processLandingPageRequestWithIdentifier(const std::string& identifier, const std::optional<std::string>& payload);
    void sendLandingPageResponseWithIdentifier(const std::string& identifier, const std::optional<std::string>& jsonPayload);
    void sendLandingPageResponseWithCurrentLocation();
    void downloadImageRequestedByLandingPageWithPayload(const std::optional<std::string>& payload);
    void didDownloadImageRequestedByLandingPage(std::optional<ns::Data> bytes);
    void imageRequestedByLandingPageDidFinishSavingWithError(const std::optional<ns::Error>& error);
    // The query of an address as name -> value (not unescaped); nil without "?".
    static std::optional<std::map<std::string, std::string>> fwnprivate_parametersInURL_(const std::string& url);

    const std::shared_ptr<ui::View>& publisherView() const { return publisherView_; }
    const std::shared_ptr<ui::WebView>& adWebView() const { return adWebView_; }
    const std::shared_ptr<FWNLoadingView>& loadingView() const { return loadingView_; }
    const std::shared_ptr<svc::ProgressHUD>& progressHUD() const { return progressHUD_; }
    const std::shared_ptr<ui::AlertView>& phonePopupAlertView() const { return fwnprivate_phonePopupAlertView_; }
    const std::optional<std::string>& phonePopupNumber() const { return fwnprivate_phonePopupNumber_; }
    const std::shared_ptr<UI4WImageDownloader>& cameraRollImageDownloader() const { return cameraRollImageDownloader_; }
    const std::shared_ptr<ns::Timer>& loadingWatchdogTimer() const { return fwnprivate_loadingWatchDogTimer_; }
    bool willShowAdWebView() const { return fwnprivate_willShowAdWebView_; }

    // WebViewDelegate (the landing page)
    bool webViewShouldStartLoadWithRequest(ui::WebView&, const net::URLRequest& request, ui::WebViewNavigationType type) override;
    void webViewDidFinishLoad(ui::WebView&) override;
    void webViewDidFailLoadWithError(ui::WebView&, const ns::Error& error) override;
    // AlertViewDelegate (the phone popup)
    void alertViewClickedButtonAtIndex(ui::AlertView&, int index) override;
    void alertViewDidDismissWithButtonIndex(ui::AlertView&, int index) override;

private:
    std::shared_ptr<svc::Location> currentLocation();
    void animateContainer(cg::Rect frame, cg::Float alpha);
    void startExpiryTimer();
    void startMessageRotationTimer();
    void takeNextAdFromBuffer();
    void fwnprivate_startLoadingWatchdogTimer_();
    void fwnprivate_stopLoadingWatchdogTimer_();
    // The save into the saved-photos album begins as its picture starts downloading: from then on
    // the end of the run waits for it, or counts it lost (and stops the download).
    void fwnprivate_beginPhotoLibrarySave_();
    // Writes the downloaded image to the album; the outcome comes back through
    // imageRequestedByLandingPageDidFinishSavingWithError.
    void fwnprivate_saveImageToPhotoLibrary_(ns::Data bytes);

    std::weak_ptr<UI4WBannerDelegate> delegate_;
    std::optional<std::string> publisherDomain_;
    std::shared_ptr<UI4WBannerDataManager> dataManager_;
    UI4WBannerStatus bannerStatus_ = kUI4WBannerStatusNone;
    UI4WBannerType adFormatType_ = kUI4WBannerTypeSmall;
    int messageRotationFrequency_ = 1;
    std::weak_ptr<ui::View> container_;
    std::weak_ptr<ui::Label> adTitle_, adDescription_, adUrl_, l4wMessage_, adProvider_;
    std::weak_ptr<ui::ImageView> adImage_, backImage_, adBigImageView_, backgroundOverlayImageView_;
    std::weak_ptr<ui::ActivityIndicatorView> activityIndicator_, bannerActivityIndicator_;
    std::optional<cg::Color> backcolor_;
    std::shared_ptr<UI4WImageDownloader> imageDownloader_;
    bool isAdAvailable_ = false;
    bool adCanBeVisualized_ = false;
    std::int32_t P4WBannerAdBuffer_ = 10;
    std::shared_ptr<ns::Timer> adRotationTimer_;
    std::shared_ptr<ns::Timer> msgRotationTimer_;
    std::optional<E4WAdvertise> currentAd_;
    std::vector<E4WAdvertise> adBufferList_;
    std::int32_t ad_id_ = 0;
    bool adultContent_ = false;
    std::optional<std::string> adRef_;
    int msgRotationState_ = 0;
    bool controllerIsActive_ = false;
    bool isAdValid_ = false;
    std::vector<std::string> keywords_;
    std::weak_ptr<UI4WBannerController> publicController_;
    std::optional<std::string> inMobiSiteID_;
    UI4WBannerAnimation bannerEnteringAnimation_ = 0;
    UI4WBannerAnimation bannerExitingAnimation_ = 0;
    int adRotationFrequency_ = 3;
    ns::ObserverToken backgroundObserver_;
    // Where the nib put the container and the three labels (animations offset them from there).
    cg::Rect containerHome_;
    cg::Rect titleHome_, descriptionHome_, urlHome_;
    unsigned animationGeneration_ = 0;

    // Landing page.
    std::shared_ptr<ui::View> publisherView_;
    std::shared_ptr<ui::WebView> adWebView_;
    std::shared_ptr<FWNLoadingView> loadingView_;
    std::shared_ptr<svc::ProgressHUD> progressHUD_;
    std::shared_ptr<ns::Timer> fwnprivate_loadingWatchDogTimer_;
    std::optional<ns::Date> fwnprivate_bannerClickDate_;
    bool fwnprivate_willShowAdWebView_ = false;
    bool fwnprivate_didEnrichConversionTrackingRedirect_ = false;
    std::shared_ptr<ui::AlertView> fwnprivate_phonePopupAlertView_;
    std::optional<std::string> fwnprivate_phonePopupNumber_;
    std::shared_ptr<UI4WImageDownloader> cameraRollImageDownloader_;
    // The album's save of the picture downloading, until its bytes are handed over.
    std::shared_ptr<svc::PhotoSave> cameraRollSave_;
};
