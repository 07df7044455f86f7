#pragma once
// KPLViewController: the base of every screen of the application. It gives a screen the logo of
// the build as navigation title (on the phone), the device's orientation policy, hooks for the
// application's background, foreground and clock-change events, the screen's analytics event
// (once per foreground period) and its name for the crash reporter.
//
// Subclasses override the hooks and call the parent where the default does work. A screen is
// made with std::make_shared (`initWithNibName:bundle:` is the constructor).
// Main thread only; the application notifications are observed from viewDidLoad (when the device
// multitasks) until the screen goes away.
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Date.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

class KPLViewController : public ui::ViewController {
public:
    NS_CLASS_NAME(KPLViewController)

    // `nibName` empty: the nib named after the class; `bundleName` as ui::Nib names bundles.
    explicit KPLViewController(std::string nibName = "", std::string bundleName = "");
    ~KPLViewController() override;

    bool showsApplicationLogo() const { return showsApplicationLogo_; }
    void setShowsApplicationLogo(bool shows) { showsApplicationLogo_ = shows; }
    // When the application last entered the background (nil before the first time).
    const std::optional<ns::Date>& applicationBackgroundStartDate() const { return applicationBackgroundStartDate_; }
    void setApplicationBackgroundStartDate(std::optional<ns::Date> date) { applicationBackgroundStartDate_ = date; }
    std::shared_ptr<ui::TextView> debugTextView() const { return debugTextView_.lock(); }
    std::string debugText() const;
    void setDebugText(const std::string& text);

    // --- Hooks ---
    // Not presenting, in the selected tab and the visible screen of its navigation stack.
    virtual bool isDisplayed();
    virtual ui::ViewController* viewControllerForPresentingModalViewControllers() { return this; }
    // Stores the background start date and clears the analytics-logged flag.
    virtual void applicationDidEnterBackground(const ns::Notification& notification);
    // When displayed, logs the analytics event if it was not logged in this foreground period.
    virtual void applicationWillEnterForeground(const ns::Notification& notification);
    virtual void applicationTimeDidChangeSignificantly(const ns::Notification&) {}
    virtual std::optional<std::string> viewWillAppearAnalyticsEventName() { return std::nullopt; }
    virtual std::string crashReportScreenName() { return className(); }
    virtual bool displaysDebugTextView() { return false; }
    virtual void insertApplicationLogoImageViewIfNeeded();
    virtual std::shared_ptr<ui::ImageView> newApplicationLogoImageView() { return newApplicationLogoImageViewWithWidth(-1); }
    // The logo, aspect-fit; a width above 0.0001 replaces the frame's width, else the natural size.
    std::shared_ptr<ui::ImageView> newApplicationLogoImageViewWithWidth(float width);

    // --- The screen's life ---
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    // Every orientation on the tablet; portrait only elsewhere.
    ui::InterfaceOrientationMask supportedInterfaceOrientations() const override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const override;
    ui::InterfaceOrientation preferredInterfaceOrientationForPresentation() const override {
        return ui::InterfaceOrientation::Portrait;
    }
    bool shouldAutorotate() const override { return true; }

protected:
    // Clears the badge of the bar item that shows this screen's tab: its navigation controller's,
    // or, for a tab inside the tab bar's More list, the More tab's, where its badge shows.
    void clearTabBarBadge();
    // Sets the analytics-logged flag and logs the event (when there is a name), once per period.
    void logViewWillAppearAnalyticsEventIfNeeded();

private:
    bool showsApplicationLogo_;
    std::optional<ns::Date> applicationBackgroundStartDate_;
    std::weak_ptr<ui::TextView> debugTextView_;
    bool KPLViewControllerViewWillAppearAnalytics_ = false;
    ns::ObserverToken backgroundToken_;
    ns::ObserverToken foregroundToken_;
    ns::ObserverToken timeChangeToken_;
};
