#include "Classes/controllers/shell/KPLAppDelegate.h"

#include "Classes/additions/UIColor+KPLAdditions.h"
#include "Classes/controllers/shell/KPLAppDelegate+AbandonedFiles.h"
#include "Classes/services/KPLAnalytics.h"
#include "Classes/services/KPLAppDelegate+SuppressCaches.h"
#include "Classes/services/KPLNotificationBox.h"
#include "Classes/services/KPLParameters.h"
#include "Classes/services/KPLSHKConfigurator.h"
#include "Classes/views/KPLLocalizedString.h"
#include "advertising/ad-network-client/FWNConversionTracker.h"
#include "advertising/mediation/KPLAdvertisingParameters.h"
#include "advertising/mediation/KPLMediationCustomEvents.h"
#include "platform/dispatch/Once.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/NetworkActivityIndicatorManager.h"
#include "platform/net/Reachability.h"
#include "platform/services/AudioSession.h"
#include "platform/services/CrashReporter.h"
#include "platform/services/RatingPrompt.h"
#include "platform/services/Sharing.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace {
dispatch::OnceFlag gRatingPromptOnce;
}  // namespace

KPLAppDelegate::KPLAppDelegate() { initialize(); }

KPLAppDelegate::~KPLAppDelegate() = default;

void KPLAppDelegate::initialize() { dispatch::once(gRatingPromptOnce, [] { configureRatingPrompt(); }); }

void KPLAppDelegate::configureRatingPrompt() {
    auto prompt = svc::RatingPrompt::sharedInstance();
    prompt->setUsesAllAvailableLanguages(false);
    prompt->setAlertViewResizingDisabled(true);
    prompt->setPromptsAgainForEachNewVersion(false);
    prompt->setPreviewMode(false);
    prompt->setMessageTitle(KPLLocalizedString("APPSTORERATING_TITLE", "Rate Us On App Store"));
    prompt->setMessage(KPLLocalizedString("APPSTORERATING_MSG",
                                          "If you like this app, please give us a rating on App Store. This is quick "
                                          "for you and helpful in order to support this app."));
    prompt->setCancelButtonLabel(KPLLocalizedString("APPSTORERATING_NEVER", "No, never"));
    prompt->setRemindButtonLabel(KPLLocalizedString("APPSTORERATING_NO", "No, remind me later"));
    prompt->setRateButtonLabel(KPLLocalizedString("APPSTORERATING_YES", "Yes, rate it"));
}

const std::shared_ptr<KPLNotificationBox>& KPLAppDelegate::notificationBox() {
    if (!notificationBox_) notificationBox_ = std::make_shared<KPLNotificationBox>();
    return notificationBox_;
}

bool KPLAppDelegate::applicationDidFinishLaunchingWithOptions(ui::Application&, const ns::Value&) {
    // What atomic writes and issue downloads killed with the last process left beside the
    // application's files: first, before anything writes. Only in its own folders: the rest of the
    // home is someone else's.
    (void)KPLAppDelegateAbandonedFiles::endAbandonedTemporaryFiles();
    // Before any screen asks for a banner: the application's custom events read the build's
    // parameters through the advertising library, and the mediation makes them by class name.
    KPLAdvertisingParameters::setProvider([](std::string_view key) { return KPLParameters::parameterForKey(key); });
    KPLMediationCustomEvents::registerClasses();
    // 1. Analytics follows the application's life cycle from now on.
    KPLAnalytics::sharedInstance()->subscribeToNotifications();
    // 2.
    net::NetworkActivityIndicatorManager::sharedManager()->setEnabled(true);
    // 3. A missing key starts the reporter without one.
    auto crashKey = KPLParameters::parameterForKey(KPLCrashReporterAPIKeyParameterKey).toString();
    svc::CrashReporter::sharedReporter()->startWithAPIKey(crashKey.value_or(""));
    // 4. The subclass gives the window its root view controller after this base launch.
    window_ = std::make_shared<ui::Window>(ui::Screen::mainScreen().bounds());
    window_->makeKeyAndVisible();
    // 5. Every navigation bar without a tint of its own.
    ui::NavigationBar::setAppearanceTintColor(KPLAdditions::navigationBarTintColor());
    // 6. The category's failure is not examined.
    (void)svc::AudioSession::sharedInstance()->setCategory(svc::kAudioSessionCategoryPlayback);
    // 7. The sharing framework's watcher of the outlet's host; the loading screens hear its changes.
    const ns::Value host = KPLParameters::parameterForKey("KPLBaseHost");
    reachability_ = net::Reachability::reachabilityWithHostName(host.string() ? *host.string() : std::string());
    reachability_->startNotifier();
    std::weak_ptr<net::Reachability> watcher = reachability_;
    svc::Sharing::shared()->setReachabilityCheck([watcher] {
        auto strong = watcher.lock();
        return !strong || strong->isReachable();
    });
    // 8.
    FWNConversionTracker::trackConversionIfNeeded();
    // 9.
    svc::Sharing::shared()->setConfigurator(std::make_shared<KPLSHKConfigurator>());
    svc::Sharing::shared()->flushOfflineQueue();
    // 10. Runs on its own queue; the launch goes on at once.
    beginSuppressingOldCaches();
    // 11.
    setupDefaultSettings();
    return true;
}

void KPLAppDelegate::setupDefaultSettings() {
    auto defaults = ns::UserDefaults::standardUserDefaults();
    if (!defaults->objectForKey(kSearchFieldTextSavedKey).isNull()) return;
    defaults->setBool(KPLParameters::BOOLFromParameterValue(KPLParameters::parameterForKey("KPLSearchRestorePrevious"), false),
                      kSearchFieldTextSavedKey);
}

void KPLAppDelegate::beginSuppressingOldCaches() {
    KPLAppDelegateSuppressCaches::beginSuppressingOldCaches(shared_from_this());
}

void KPLAppDelegate::applicationDidEnterBackground(ui::Application&) { notificationBox()->stopFetching(); }

void KPLAppDelegate::applicationWillEnterForeground(ui::Application&) {
    svc::Sharing::shared()->flushOfflineQueue();
    fetchInHouseNotifications();
}

void KPLAppDelegate::applicationWillTerminate(ui::Application&) {}

std::optional<bool> KPLAppDelegate::applicationOpenURL(ui::Application&, const ns::URL& url, const std::string&,
                                                       const ns::Value&) {
    KPLAnalytics::sharedInstance()->startForOpenURL(url);
    return handleOpenURL_(url);
}

std::optional<bool> KPLAppDelegate::applicationHandleOpenURL(ui::Application&, const ns::URL& url) {
    return handleOpenURL_(url);
}

bool KPLAppDelegate::handleOpenURL_(const ns::URL& url) {
    auto sharing = svc::Sharing::shared();
    const ns::Value configured = sharing->configurationValue("facebookAppId");
    const std::string* appId = configured.string();
    // Without an id every "fb…" scheme would pass for the callback.
    if (!appId || appId->empty()) return true;
    const std::string scheme = ns::lowercase(url.scheme().value_or(""));
    if (!ns::hasPrefix(scheme, ns::lowercase("fb" + *appId))) return true;
    return sharing->handleOpenURL(url);
}

void KPLAppDelegate::fetchInHouseNotifications() {
    auto lastCheck = KPLNotificationBox::lastCheckDate();
    auto kinds = KPLNotificationBox::supportedNotificationKinds();
    if (kinds == 0) return;
    if (!lastCheck) {
        // The very first launch: from now on news count as new.
        KPLNotificationBox::setLastCheckDate(ns::Date::now());
        return;
    }
    notificationBox()->fetchNotificationsOfKinds(kinds, photogalleriesTags(), *lastCheck);
}

std::optional<std::vector<std::string>> KPLAppDelegate::photogalleriesTags() {
    auto list = ns::Bundle::mainBundle()->propertyListResource("PhotogalleriesTags", "plist");
    if (!list || !list->isArray()) return std::nullopt;
    std::vector<std::string> tags;
    for (const auto& entry : *list->array()) {
        if (const auto* tag = entry.string()) tags.push_back(*tag);
    }
    return tags;
}
