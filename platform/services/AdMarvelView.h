#pragma once
// svc::AdMarvelView: the ad view of the AdMarvel network's SDK.
// Keeps of the original: made with a delegate (held weakly); `getAdWithNotification` asks the
// delegate its questions (partner id, site id, the application's view controller, the frame,
// testing, location services and the location) and then reports the ad's success or failure; a
// tap on the ad reports a click, and the full-screen web view's opening and closing are reported.
// Differs: the ad comes from the AdMarvel ad server of the demo (kAdMarvelAdServerAddress) as JSON
// {"text": "..."}; a request without a partner id or a site id fails at once without asking the
// server; a tap on the ad opens no web page (the full-screen web view calls are made by tests).
// Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/ui/View.h"

namespace net { class URLConnection; }
namespace ui {
class Button;
class ViewController;
}  // namespace ui

namespace svc {

class Location;
class AdMarvelView;

inline constexpr const char* kAdMarvelAdServerAddress = "http://ads.admarvel.example/admarvel/v1/ad";

class AdMarvelViewDelegate {
public:
    virtual ~AdMarvelViewDelegate() = default;
    virtual std::optional<std::string> partnerId(AdMarvelView&) = 0;
    virtual std::optional<std::string> siteId(AdMarvelView&) = 0;
    virtual ui::ViewController* applicationUIViewController(AdMarvelView&) = 0;
    virtual cg::Rect adViewFrame(AdMarvelView&) = 0;
    virtual bool testingEnabled(AdMarvelView&) { return false; }
    virtual bool locationServicesEnabled(AdMarvelView&) { return false; }
    virtual std::shared_ptr<Location> locationObject(AdMarvelView&) { return nullptr; }
    virtual void getAdSucceeded(AdMarvelView&) {}
    virtual void getAdFailed(AdMarvelView&) {}
    virtual void adDidClick(AdMarvelView&) {}
    virtual void fullScreenWebViewActivated(AdMarvelView&) {}
    virtual void fullScreenWebViewClosed(AdMarvelView&) {}
};

class AdMarvelView : public ui::View {
public:
    NS_CLASS_NAME(AdMarvelView)
    static std::shared_ptr<AdMarvelView> createAdMarvelViewWithDelegate(const std::shared_ptr<AdMarvelViewDelegate>& delegate);
    AdMarvelView();
    ~AdMarvelView() override;

    void setDelegate(const std::shared_ptr<AdMarvelViewDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<AdMarvelViewDelegate> delegate() const { return delegate_.lock(); }

    // Asks for an ad; the answer comes on a later turn of the main run loop. A request made while
    // one is loading replaces it.
    void getAdWithNotification();
    int requestCount() const { return requestCount_; }
    // What the server was asked last (the delegate's answers): partner, site, test, lat, lon.
    const ns::Value::Dictionary& lastQuery() const { return lastQuery_; }
    const std::string& adText() const { return text_; }
    // A person's tap on the ad.
    void tapAd();

    void describe(ui::ScreenDescription& out) const override;

private:
    void loaded(const ns::Value& ad);
    void fail();

    std::weak_ptr<AdMarvelViewDelegate> delegate_;
    std::shared_ptr<net::URLConnection> connection_;
    ns::Value::Dictionary lastQuery_;
    int requestCount_ = 0;
    std::string text_;
    std::shared_ptr<ui::Button> adButton_;
};

}  // namespace svc
