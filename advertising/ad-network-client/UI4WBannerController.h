#pragma once
// UI4WBannerController: the 4Wnet banner as its host sees it. A thin facade over one
// UI4WBannerPrivateController, which owns the ad source, the image download, the timers and the
// landing page; every call is forwarded to it. For a type other than small, large or dynamic no
// private controller is made: every call then does nothing and `view` is nil.
//
// The banner starts asking for ads when its view is first used. The ad identifier, reference,
// domain, adult flag, buffer, keywords and InMobi site identifier reach the ad source once, at that
// moment; later changes are stored but not used by it.
//
// Ownership: the host owns the facade; the facade owns the private controller and ends it when it
// goes (timers stop, downloads are cancelled, the landing page closes, no delegate call follows).
// The delegate is held weakly. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "advertising/ad-network-client/UI4WBannerDelegate.h"
#include "platform/foundation/Object.h"
#include "platform/graphics/Color.h"
#include "platform/ui/View.h"

class UI4WBannerPrivateController;

class UI4WBannerController : public ns::Object {
public:
    NS_CLASS_NAME(UI4WBannerController)

    // The designated initializer: the buffer (ads asked for per 4Wnet request) is clamped to 2..10.
    static std::shared_ptr<UI4WBannerController> initWithType(UI4WBannerType type, std::int32_t adid,
                                                              std::optional<std::string> reference,
                                                              std::optional<std::string> domain, bool adultAd,
                                                              std::int32_t adBuffer, std::vector<std::string> keywords);
    // No keywords.
    static std::shared_ptr<UI4WBannerController> initWithType(UI4WBannerType type, std::int32_t adid,
                                                              std::optional<std::string> reference,
                                                              std::optional<std::string> domain, bool adultAd,
                                                              std::int32_t adBuffer);
    // A buffer of 10 and no keywords.
    static std::shared_ptr<UI4WBannerController> initWithType(UI4WBannerType type, std::int32_t adid,
                                                              std::optional<std::string> reference,
                                                              std::optional<std::string> domain, bool adultAd);
    ~UI4WBannerController() override;

    // The banner's view; the first use loads it and starts the first request. Nil for an unknown type.
    std::shared_ptr<ui::View> view();
    std::shared_ptr<ui::View> getView() { return view(); }

    std::shared_ptr<UI4WBannerDelegate> delegate() const;
    void setDelegate(std::weak_ptr<UI4WBannerDelegate> delegate);
    UI4WBannerAnimation enterAnimation() const;
    void setEnterAnimation(UI4WBannerAnimation animation);
    UI4WBannerAnimation exitAnimation() const;
    void setExitAnimation(UI4WBannerAnimation animation);
    std::optional<std::string> inMobiSiteID() const;
    void setInMobiSiteID(std::optional<std::string> siteID);

    // The container's background colour (applied now when the view is loaded, else when it loads).
    void setAdBackgroundColor(std::optional<cg::Color> color);
    // YES makes the back image transparent on a loaded view; NO does nothing.
    void setBackviewTransparent(bool transparent);
    // Shows the next ad of the buffer, or asks the next provider when the buffer is empty.
    void refreshAd();
    void refreshAdWithDomain(std::optional<std::string> domain);
    // Lets the banner show ads.
    void allowAdVisualization();
    bool hasValidAd() const;
    // The ad rotation frequency (how long an ad stays: 0 never expires, 1 60 s, 3 25 s, else 40 s),
    // and the entering and exiting animations.
    void setAdRotationTime(int frequency, UI4WBannerAnimation entering, UI4WBannerAnimation exiting);
    // How often the texts rotate inside a small or dynamic banner: 0 20 s, 2 7 s, else 15 s.
    void setMessageRotationTime(int frequency);
    void setKeywords(std::vector<std::string> keywords);
    int adRotation() const;
    void setAdRotation(int frequency);

    // The controller behind the facade (nil for an unknown type).
    const std::shared_ptr<UI4WBannerPrivateController>& privateController() const { return privateController_; }

private:
    std::shared_ptr<UI4WBannerPrivateController> privateController_;
};
