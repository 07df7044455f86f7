#pragma once
// svc::AdAgioView: the ad view of the AdAgio network's SDK.
// Keeps of the original: made with a frame, an automatic-location flag and an interstitial flag;
// takes a client id, a position id, keywords, a refresh rate and a modal-browser switch; the
// delegate is held weakly; it loads its ad by itself (at the next turn of the main run loop after
// it was made) and calls its delegate back: a received ad, a failure (the no-banner answer is the
// error of kAdAgioNoBannerErrorDomain with code 204), a click, the expansion of a rich ad (will
// expand, did expand to a size) and its shrinking (did shrink to a size, did shrink); an
// interstitial shows itself over its window once it has an ad and reports that it appeared and,
// when closed, that it disappeared; while it shows it covers the window again whenever the window
// changes size (the interface turned), its "Close" in the new top right corner.
// Differs: the ad comes from the AdAgio ad server of the demo (kAdAgioAdServerAddress) as JSON:
//   {"text": "...", "expandedText": "...", "expandedHeight": 300}
// where "text" is what the banner shows and an ad with "expandedHeight" is a rich ad: a tap on it
// expands it to that height (keeping its width) with "expandedText" and a "Close" button, whose
// tap shrinks it back (while expanded it takes every touch); a tap on a plain ad is a click. No
// automatic refresh (any refresh rate loads once), no location of its own, no browser of its own.
// Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/ui/View.h"

namespace net { class URLConnection; }
namespace ui {
class Button;
class ViewController;
}  // namespace ui

namespace svc {

inline constexpr const char* kAdAgioAdServerAddress = "http://ads.adagio.example/adagio/v1/ad";
inline constexpr const char* kAdAgioNoBannerErrorDomain = "AdAgioNoBannerErrorDomain";
inline constexpr std::int64_t kAdAgioNoBannerErrorCode = 204;

class AdAgioView;

// Every callback is optional.
class AdAgioViewDelegate {
public:
    virtual ~AdAgioViewDelegate() = default;
    virtual void adAgioViewDidReceiveAd(AdAgioView&) {}
    virtual void adAgioViewDidFailWithError(AdAgioView&, const ns::Error&) {}
    virtual void adAgioViewDidClick(AdAgioView&) {}
    virtual void adAgioViewWillExpandToSize(AdAgioView&, cg::Size) {}
    virtual void adAgioViewDidExpandToSize(AdAgioView&, cg::Size) {}
    virtual void adAgioViewDidExpand(AdAgioView&) {}
    virtual void adAgioViewDidShrinkToSize(AdAgioView&, cg::Size) {}
    virtual void adAgioViewDidShrink(AdAgioView&) {}
    virtual void adAgioViewDidAppear(AdAgioView&) {}
    virtual void adAgioViewDidDisappear(AdAgioView&) {}
    // The view asks for its landing page to be shown modally (with the modal browser on).
    virtual void adAgioViewPresentModalViewController(AdAgioView&, const std::shared_ptr<ui::ViewController>&, bool) {}
};

class AdAgioView : public ui::View {
public:
    NS_CLASS_NAME(AdAgioView)
    AdAgioView(cg::Rect frame, bool automaticLocation, bool interstitial);
    ~AdAgioView() override;

    bool isAutomaticLocation() const { return automaticLocation_; }
    bool isInterstitial() const { return interstitial_; }
    std::optional<std::int32_t> clientID() const { return clientID_; }
    void setClientID(std::int32_t clientID) { clientID_ = clientID; }
    const std::optional<std::string>& positionID() const { return positionID_; }
    void setPositionID(std::string positionID) { positionID_ = std::move(positionID); }
    const std::optional<std::string>& keywords() const { return keywords_; }
    void setKeywords(std::string keywords) { keywords_ = std::move(keywords); }
    int refreshRate() const { return refreshRate_; }
    void setRefreshRate(int seconds) { refreshRate_ = seconds; }
    bool usesModalBrowser() const { return modalBrowser_; }
    void setModalBrowser(bool on) { modalBrowser_ = on; }
    // Held weakly, as the SDK does.
    void setDelegate(const std::shared_ptr<AdAgioViewDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<AdAgioViewDelegate> delegate() const { return delegate_.lock(); }

    // What the ad server answered; empty before an ad arrived.
    const std::string& adText() const { return text_; }
    bool isExpanded() const { return expanded_; }
    // A person's taps: on the ad (expands a rich ad, else a click) and on "Close".
    void tapAd();
    void tapClose();

    // Grown over the screen, the ad takes every touch until its "Close" is tapped.
    bool holdsTouches() const override { return expanded_; }
    void windowDidChangeSize() override;
    void describe(ui::ScreenDescription& out) const override;

private:
    void load();
    void loaded(const ns::Value& ad);
    void failed(const ns::Error& error);
    void showInterstitial();
    void coverSuperview();
    void showCloseButton();

    bool automaticLocation_;
    bool interstitial_;
    std::optional<std::int32_t> clientID_;
    std::optional<std::string> positionID_;
    std::optional<std::string> keywords_;
    int refreshRate_ = 0;
    bool modalBrowser_ = false;
    std::weak_ptr<AdAgioViewDelegate> delegate_;
    std::shared_ptr<net::URLConnection> connection_;
    std::string text_;
    std::string expandedText_;
    double expandedHeight_ = 0;
    bool expanded_ = false;
    bool interstitialShown_ = false;  // over the window, until closed
    cg::Size bannerSize_;
    std::shared_ptr<ui::Button> adButton_;
    std::shared_ptr<ui::Button> closeButton_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace svc
