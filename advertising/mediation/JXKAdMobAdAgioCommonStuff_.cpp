/*
 * Holds one ad request with the identifiers chosen for it and builds the ad view from them when it
 * is first asked for. The factory fills the fields; each identifier is then the stored value or,
 * failing that, a piece of the server parameter. The view is made once and kept, so a setter
 * called after that no longer affects it.
 */
#include "advertising/mediation/JXKAdMobAdAgioCommonStuff_.h"

#include "advertising/mediation/JXKAdMobServerParameter.h"
#include "platform/foundation/StringUtilities.h"

std::shared_ptr<JXKAdMobAdAgioCommonStuff_> JXKAdMobAdAgioCommonStuff_::commonStuffForRequest(
    svc::AdMobAdSize adSize, std::string serverParameter, const svc::AdMobCustomEventRequest& request, bool interstitial, Hooks hooks) {
    auto common = std::make_shared<JXKAdMobAdAgioCommonStuff_>();
    common->setAdSize(adSize);
    common->setServerParameter(std::move(serverParameter));
    common->setRequest(request);
    common->setInterstitial(interstitial);
    common->setServerParametersDelimiter(std::move(hooks.delimiter));
    common->setAdAdagioClientID(hooks.clientID);
    common->setAdAdagioPositionID(std::move(hooks.positionID));
    common->setAdAgioKeywords(std::move(hooks.keywords));
    return common;
}

// With no hook values and the default delimiter, "7~top~cars" gives client id 7, position id "top"
// and keywords "cars". A stored 0 counts as given; any negative value falls back to the field.
std::int32_t JXKAdMobAdAgioCommonStuff_::clientIDWithServerParameter(const std::string& parameter) const {
    if (clientID_ >= 0) return clientID_;
    auto field = JXKAdMobServerParameter::field(parameter, delimiter(), 0);
    return field ? ns::intValue(*field) : -1;
}

// Only nullopt falls back to the field: an empty string from the hook counts as given and hides
// what the server parameter says. The keywords follow the same rule.
std::optional<std::string> JXKAdMobAdAgioCommonStuff_::positionIDWithServerParameter(const std::string& parameter) const {
    if (positionID_) return positionID_;
    return JXKAdMobServerParameter::field(parameter, delimiter(), 1);
}

std::optional<std::string> JXKAdMobAdAgioCommonStuff_::keywordsStringWithServerParameter(const std::string& parameter) const {
    if (keywords_) return keywords_;
    return JXKAdMobServerParameter::field(parameter, delimiter(), 2);
}

const std::shared_ptr<svc::AdAgioView>& JXKAdMobAdAgioCommonStuff_::adAgioView() {
    if (adAgioView_) return adAgioView_;
    adAgioView_ = std::make_shared<svc::AdAgioView>(frameOfViewWithAdSize(adSize_),
                                                    shouldEnableAutomaticLocationWithRequest(request_), interstitial_);
    adAgioView_->setRefreshRate(0);
    adAgioView_->setModalBrowser(true);
    // An identifier found in neither place is not set at all, so the view keeps whatever it
    // started with instead of receiving -1 or an empty text.
    if (auto client = clientIDWithServerParameter(serverParameter_); client >= 0) adAgioView_->setClientID(client);
    if (auto position = positionIDWithServerParameter(serverParameter_)) adAgioView_->setPositionID(*position);
    if (auto keywords = keywordsStringWithServerParameter(serverParameter_)) adAgioView_->setKeywords(*keywords);
    return adAgioView_;
}

cg::Rect JXKAdMobAdAgioCommonStuff_::frameOfViewWithAdSize(svc::AdMobAdSize size) {
    return cg::Rect(cg::Point{0, 0}, svc::sizeFromAdMobAdSize(size));
}

bool JXKAdMobAdAgioCommonStuff_::shouldEnableAutomaticLocationWithRequest(const svc::AdMobCustomEventRequest& request) {
    return request.userHasLocation;
}

// Domain and code must both match: the same code from another domain is still a failure to report.
bool JXKAdMobAdAgioCommonStuff_::shouldIgnoreAdAgioError(const ns::Error& error) {
    return error.domain() == svc::kAdAgioNoBannerErrorDomain && error.code() == svc::kAdAgioNoBannerErrorCode;
}
