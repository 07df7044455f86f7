/*
 * Passes the mediation's banner requests to one 4Wnet banner controller and the controller's
 * outcomes back to the mediation's delegate. The first request splits the server parameter, builds
 * and configures the controller and hands over its view; later ones only store the new location
 * and refresh. The controller asks for that stored location through the delegate interface.
 */
#include "advertising/mediation/JXKAdMob4WMobiCustomEventBanner.h"

#include "advertising/mediation/JXKAdMobCustomEventLocation.h"
#include "advertising/mediation/JXKAdMobServerParameter.h"
#include "platform/foundation/StringUtilities.h"

namespace {
// The small banner, fading in and out, kept until the next request, on black without a back image.
constexpr UI4WBannerType kBannerType = kUI4WBannerTypeSmall;
constexpr UI4WBannerAnimation kFade = 6;
constexpr int kNoAdExpiry = 0;
}  // namespace

JXKAdMob4WMobiCustomEventBanner::~JXKAdMob4WMobiCustomEventBanner() {
    if (bannerController_) bannerController_->setDelegate({});
}

// With "42~~~news~~~example.org~~~ab1" the four hooks give 42, "news", "example.org" and "ab1".
std::int32_t JXKAdMob4WMobiCustomEventBanner::ADIDWithServerParameter(const std::string& parameter) const {
    auto piece = JXKAdMobServerParameter::field(parameter, kServerParameterDelimiter, 0);
    return piece ? ns::intValue(*piece) : 0;
}

std::optional<std::string> JXKAdMob4WMobiCustomEventBanner::referenceWithServerParameter(const std::string& parameter) const {
    return JXKAdMobServerParameter::field(parameter, kServerParameterDelimiter, 1);
}

std::optional<std::string> JXKAdMob4WMobiCustomEventBanner::domainWithServerParameter(const std::string& parameter) const {
    return JXKAdMobServerParameter::field(parameter, kServerParameterDelimiter, 2);
}

std::optional<std::string> JXKAdMob4WMobiCustomEventBanner::inMobiIDWithServerParameter(const std::string& parameter) const {
    return JXKAdMobServerParameter::field(parameter, kServerParameterDelimiter, 3);
}

// The ad size and the server label are ignored: the banner is of the small type whatever size is
// asked for.
void JXKAdMob4WMobiCustomEventBanner::requestBannerAd(svc::AdMobAdSize, const std::string& serverParameter, const std::string&,
                                                      const svc::AdMobCustomEventRequest& request) {
    processBannerRequest(serverParameter, request);
}

void JXKAdMob4WMobiCustomEventBanner::processBannerRequest(const std::string& serverParameter,
                                                           const svc::AdMobCustomEventRequest& request) {
    // Stored before the controller is touched, so that a refresh that asks for the location gets
    // this request's and not the previous one's.
    requestLocation_ = JXKAdMobLocationForRequest(request);
    // The identifiers stay those of the first request: a different server parameter in a later one
    // is not read.
    if (bannerController_) {
        bannerController_->refreshAd();
        return;
    }
    // The hooks in this order; what the parameter lacks goes to the banner as 0 or nil.
    const std::int32_t adid = ADIDWithServerParameter(serverParameter);
    auto reference = referenceWithServerParameter(serverParameter);
    auto domain = domainWithServerParameter(serverParameter);
    auto inMobi = inMobiIDWithServerParameter(serverParameter);
    bannerController_ = UI4WBannerController::initWithType(kBannerType, adid, std::move(reference), std::move(domain), false);
    bannerController_->setInMobiSiteID(std::move(inMobi));
    bannerController_->setEnterAnimation(kFade);
    bannerController_->setExitAnimation(kFade);
    bannerController_->setAdRotation(kNoAdExpiry);
    bannerController_->setAdBackgroundColor(cg::Color::black());
    bannerController_->setBackviewTransparent(true);
    // The event must already be owned by a shared_ptr here, or `shared_from_this` throws; this is
    // also why the delegate cannot be set in a constructor.
    bannerController_->setDelegate(std::dynamic_pointer_cast<UI4WBannerDelegate>(shared_from_this()));
    // Comes last in the setup, so ads are allowed only once the identifiers, the animations and
    // the delegate are in place. The member is already set too, so `adDidLoad` would find the
    // controller even if called from here.
    bannerController_->allowAdVisualization();
    // The mediation shows the banner at once; its first 4Wnet ad follows by itself.
    if (auto d = delegate()) d->customEventBannerDidReceiveAd(*this, bannerController_->view());
}

// Reports the same view that the first request handed over, so the mediation's delegate can hear
// of a received ad several times for one request and must not take each as a new view.
void JXKAdMob4WMobiCustomEventBanner::adDidLoad() {
    if (!bannerController_) return;
    if (auto d = delegate()) d->customEventBannerDidReceiveAd(*this, bannerController_->view());
}

// The controller gives no reason with this call, so the failure is passed on without an error.
void JXKAdMob4WMobiCustomEventBanner::bannerControllerDidFindNoAds(UI4WBannerController&) {
    if (auto d = delegate()) d->customEventBannerDidFailAd(*this, std::nullopt);
}

std::shared_ptr<svc::Location> JXKAdMob4WMobiCustomEventBanner::currentLocationFor4WnetBannerController(UI4WBannerController&) {
    return requestLocation_;
}
