#pragma once
// UI4WBannerDelegate: what a 4Wnet banner tells its host, and asks it. Every method is optional
// (the defaults do nothing and answer no position). Called on the main thread; the banner keeps the
// delegate alive for the length of each call but does not own it.
#include <memory>
#include <optional>

#include "platform/foundation/Error.h"
#include "platform/services/Location.h"

class UI4WBannerController;

// The layout of a banner.
using UI4WBannerType = int;
inline constexpr UI4WBannerType kUI4WBannerTypeSmall = 0;    // nib "adViewSmallModel"
inline constexpr UI4WBannerType kUI4WBannerTypeLarge = 1;    // nib "adViewLargeModel"
inline constexpr UI4WBannerType kUI4WBannerTypeDynamic = 2;  // nib "adViewDynamicModel"

// How a banner enters and leaves: 0 brightens from 0.9 in place, 1 from/to below, 2 above, 3 the
// left, 4 the right, 5 grows from/to 1.5 times its size while fading, 6 fades.
using UI4WBannerAnimation = int;

// What the banner is doing.
using UI4WBannerStatus = int;
inline constexpr UI4WBannerStatus kUI4WBannerStatusNone = 0;     // nothing shown yet
inline constexpr UI4WBannerStatus kUI4WBannerStatusLeaving = 1;  // the shown banner is leaving
inline constexpr UI4WBannerStatus kUI4WBannerStatusShown = 2;

class UI4WBannerDelegate {
public:
    virtual ~UI4WBannerDelegate() = default;
    // The current ad has expired and the banner has moved on.
    virtual void adMessageValidityDidExpire() {}
    // The banner has taken a new current ad.
    virtual void adDidLoad() {}
    // An entering or leaving animation has ended.
    virtual void adDidEndAnimation() {}
    // A provider's attempt failed (with its error, or none).
    virtual void adError(const std::optional<ns::Error>& /*error*/) {}
    // The position to target ads at, or nil.
    virtual std::shared_ptr<svc::Location> currentLocationFor4WnetBannerController(UI4WBannerController&) { return nullptr; }
    // Every provider has failed; follows adError.
    virtual void bannerControllerDidFindNoAds(UI4WBannerController&) {}
};
