/*
 * Gives screens their common look, orientation policy and life-cycle reporting. viewDidLoad
 * subscribes to the application's notifications and builds the title logo and the optional debug
 * text. The analytics flag links the rest: viewWillAppear and the return to the foreground both
 * try to log, the first one sets the flag, and entering the background clears it.
 */
#include "Classes/controllers/base/KPLViewController.h"

#include <algorithm>

#include "Classes/additions/UIColor+KPLAdditions.h"
#include "Classes/additions/UIImage+KPLAdditions.h"
#include "Classes/services/KPLAnalytics.h"
#include "Classes/views/KPLNibs.h"
#include "platform/services/CrashReporter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"

KPLViewController::KPLViewController(std::string nibName, std::string bundleName)
    : ui::ViewController(std::move(nibName), std::move(bundleName)),
      showsApplicationLogo_(ui::userInterfaceIdiom() != ui::UserInterfaceIdiom::Pad) {
    // Runs for every screen constructed, ahead of its viewDidLoad.
    KPLNibs::registerIfNeeded();
}

KPLViewController::~KPLViewController() = default;

std::string KPLViewController::debugText() const {
    // The view hierarchy owns the debug view and this is a weak reference: with no debug view,
    // reading gives an empty text and writing does nothing.
    auto view = debugTextView_.lock();
    return view ? view->text() : "";
}

void KPLViewController::setDebugText(const std::string& text) {
    if (auto view = debugTextView_.lock()) view->setText(text);
}

bool KPLViewController::isDisplayed() {
    if (modalViewController()) return false;
    ui::NavigationController* navigation = navigationController();
    if (ui::TabBarController* tabs = tabBarController()) {
        ui::ViewController* selected = tabs->selectedViewController();
        // The tab bar's selected controller is the navigation controller when the screen sits in
        // one, otherwise the screen itself, so the comparison depends on which case applies.
        if (navigation ? selected != navigation : selected != this) return false;
    }
    if (navigation) return navigation->visibleViewController() == this;
    return true;
}

void KPLViewController::applicationDidEnterBackground(const ns::Notification&) {
    applicationBackgroundStartDate_ = ns::Date::now();
    // Opens a new logging period: the next appearance or return to the foreground may log again.
    KPLViewControllerViewWillAppearAnalytics_ = false;
}

void KPLViewController::applicationWillEnterForeground(const ns::Notification&) {
    // Returning to the foreground does not by itself call viewWillAppear, so the visible screen
    // logs here. A hidden screen leaves the flag clear and logs when it next appears.
    if (isDisplayed()) logViewWillAppearAnalyticsEventIfNeeded();
}

void KPLViewController::clearTabBarBadge() {
    if (auto* navigation = navigationController()) {
        if (auto item = navigation->tabBarItem()) item->setBadgeValue(std::nullopt);
    }
    if (auto* tabs = tabBarController()) {
        if (auto item = tabs->tabBarItemShowingViewController(this)) item->setBadgeValue(std::nullopt);
    }
}

void KPLViewController::logViewWillAppearAnalyticsEventIfNeeded() {
    if (KPLViewControllerViewWillAppearAnalytics_) return;
    // Set before the name is asked for, so a screen without a name also uses up its period, and a
    // name that becomes available later waits for the next one.
    KPLViewControllerViewWillAppearAnalytics_ = true;
    if (auto name = viewWillAppearAnalyticsEventName()) KPLAnalytics::sharedInstance()->logEvent(*name);
}

std::shared_ptr<ui::ImageView> KPLViewController::newApplicationLogoImageViewWithWidth(float width) {
    auto view = std::make_shared<ui::ImageView>(KPLAdditions::imageOfNavigationBarLogo());
    view->setContentMode(ui::ContentMode::ScaleAspectFit);
    // Only the width changes; the height stays the image's, and aspect-fit scales the logo inside
    // that frame. The default of -1 fails the test and keeps the natural size.
    if (width > 0.0001f) {
        cg::Rect frame = view->frame();
        frame.size.width = width;
        view->setFrame(frame);
    }
    return view;
}

void KPLViewController::insertApplicationLogoImageViewIfNeeded() {
    // Read once, from viewDidLoad: setShowsApplicationLogo has to be called before the view loads
    // to have an effect.
    if (showsApplicationLogo_) navigationItem()->setTitleView(newApplicationLogoImageView());
}

void KPLViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // The blocks capture a bare this, so the tokens are kept as members to tie each observation to
    // the screen's life. Without multitasking none of the three hooks is called, and the analytics
    // flag, once set, is never cleared.
    if (ui::Device::currentDevice()->isMultitaskingSupported()) {
        auto center = ns::NotificationCenter::defaultCenter();
        backgroundToken_ = center->addObserver(ui::kApplicationDidEnterBackgroundNotification, nullptr,
                                               [this](const ns::Notification& n) { applicationDidEnterBackground(n); });
        foregroundToken_ = center->addObserver(ui::kApplicationWillEnterForegroundNotification, nullptr,
                                               [this](const ns::Notification& n) { applicationWillEnterForeground(n); });
        timeChangeToken_ = center->addObserver(ui::kApplicationSignificantTimeChangeNotification, nullptr,
                                               [this](const ns::Notification& n) { applicationTimeDidChangeSignificantly(n); });
    }
    insertApplicationLogoImageViewIfNeeded();
    view()->setBackgroundColor(KPLAdditions::darkBackgroundColor());
    setContentSizeForViewInPopover({320, 650});
    if (displaysDebugTextView()) {
        cg::Rect frame = view()->bounds();
        // A fifth of the view's height, but at least 150 points: a height of 480 gives 96 and is
        // raised to 150, while 1000 gives 200.
        frame.size.height = std::max(frame.height() * 0.2f, 150.f);
        auto text = std::make_shared<ui::TextView>(frame);
        text->setBackgroundColor(cg::Color(0.9f, 0, 0, 0.5f));
        text->setEditable(false);
        text->setFont(ui::Font::boldSystemFontOfSize(13));
        text->setTextColor(cg::Color::white());
        text->setAutoresizingMask(ui::kAutoresizingFlexibleWidth);
        view()->addSubview(text);
        debugTextView_ = text;
    }
}

void KPLViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    logViewWillAppearAnalyticsEventIfNeeded();
}

void KPLViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    std::string name = crashReportScreenName();
    // An empty name leaves the previous screen's name in the reporter.
    if (!name.empty()) svc::CrashReporter::sharedReporter()->setStringValue(name, "last_screen_name");
}

void KPLViewController::viewDidLayoutSubviews() {
    ui::ViewController::viewDidLayoutSubviews();
    // Subviews added after viewDidLoad would otherwise cover the debug text, so each layout raises
    // it again.
    if (auto text = debugTextView_.lock()) view()->bringSubviewToFront(text.get());
}

ui::InterfaceOrientationMask KPLViewController::supportedInterfaceOrientations() const {
    return ui::isPad() ? ui::kInterfaceOrientationMaskAll : ui::kInterfaceOrientationMaskPortrait;
}

bool KPLViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const {
    // Must agree with the mask above: both allow everything on the tablet and portrait alone
    // elsewhere.
    return ui::isPad() || orientation == ui::InterfaceOrientation::Portrait;
}
