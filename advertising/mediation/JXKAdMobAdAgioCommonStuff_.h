#pragma once
// JXKAdMobAdAgioCommonStuff_: what the AdAgio banner and interstitial events share: the request as
// the mediation made it, the identifiers the event's hooks chose, and the AdAgio view made from
// them on first read. A field of the server parameter (delimiter "~" unless set) stands in for an
// identifier the hooks left out: field 0 the client id, 1 the position id, 2 the keywords.
// Owned by one event; main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/services/AdAgioView.h"
#include "platform/services/AdMobAdSize.h"
#include "platform/services/AdMobCustomEvent.h"

class JXKAdMobAdAgioCommonStuff_ : public ns::Object {
public:
    NS_CLASS_NAME(JXKAdMobAdAgioCommonStuff_)

    // What an event's hooks answered for the server parameter, in the order they are asked.
    struct Hooks {
        std::optional<std::string> delimiter;
        std::int32_t clientID = -1;
        std::optional<std::string> positionID;
        std::optional<std::string> keywords;
    };
    // The common object of a request (the size is unset for interstitials).
    static std::shared_ptr<JXKAdMobAdAgioCommonStuff_> commonStuffForRequest(svc::AdMobAdSize adSize, std::string serverParameter,
                                                                            const svc::AdMobCustomEventRequest& request,
                                                                            bool interstitial, Hooks hooks);

    svc::AdMobAdSize adSize() const { return adSize_; }
    void setAdSize(svc::AdMobAdSize size) { adSize_ = size; }
    const std::string& serverParameter() const { return serverParameter_; }
    void setServerParameter(std::string parameter) { serverParameter_ = std::move(parameter); }
    const svc::AdMobCustomEventRequest& request() const { return request_; }
    void setRequest(svc::AdMobCustomEventRequest request) { request_ = request; }
    // nullopt: "~".
    const std::optional<std::string>& serverParametersDelimiter() const { return delimiter_; }
    void setServerParametersDelimiter(std::optional<std::string> delimiter) { delimiter_ = std::move(delimiter); }
    bool isInterstitial() const { return interstitial_; }
    void setInterstitial(bool interstitial) { interstitial_ = interstitial; }
    // -1: not given.
    std::int32_t adAdagioClientID() const { return clientID_; }
    void setAdAdagioClientID(std::int32_t clientID) { clientID_ = clientID; }
    const std::optional<std::string>& adAdagioPositionID() const { return positionID_; }
    void setAdAdagioPositionID(std::optional<std::string> positionID) { positionID_ = std::move(positionID); }
    const std::optional<std::string>& adAgioKeywords() const { return keywords_; }
    void setAdAgioKeywords(std::optional<std::string> keywords) { keywords_ = std::move(keywords); }

    // The identifiers the view gets: the hooks' when given, else the server parameter's fields. A
    // field is read without failing: the client id is the integer the field begins with (0 for
    // text that is no number), -1 without the field; the view gets it only when it is 0 or more.
    std::int32_t clientIDWithServerParameter(const std::string& parameter) const;
    std::optional<std::string> positionIDWithServerParameter(const std::string& parameter) const;
    std::optional<std::string> keywordsStringWithServerParameter(const std::string& parameter) const;

    // Made on first read with the frame of the ad size, the request's location flag and the
    // interstitial flag, refresh rate 0, the modal browser on and the identifiers above.
    const std::shared_ptr<svc::AdAgioView>& adAgioView();
    bool hasAdAgioView() const { return adAgioView_ != nullptr; }

    static cg::Rect frameOfViewWithAdSize(svc::AdMobAdSize size);
    static bool shouldEnableAutomaticLocationWithRequest(const svc::AdMobCustomEventRequest& request);
    // The AdAgio no-banner answer (its domain, code 204), which nobody is told about.
    static bool shouldIgnoreAdAgioError(const ns::Error& error);

private:
    std::string delimiter() const { return delimiter_.value_or("~"); }

    svc::AdMobAdSize adSize_{0, 0, 0};
    std::string serverParameter_;
    svc::AdMobCustomEventRequest request_;
    std::optional<std::string> delimiter_;
    bool interstitial_ = false;
    std::int32_t clientID_ = -1;
    std::optional<std::string> positionID_;
    std::optional<std::string> keywords_;
    std::shared_ptr<svc::AdAgioView> adAgioView_;
};
