#pragma once
// KPLLoadingViewController: the base of every screen that shows remote contents. It decides when
// the screen loads (first appearance, return after a long background stay, the network back after
// a network failure, the reload button, the next page), defers a load to the next appearance while
// the screen is not displayed, announces each load, success and failure by notification, shows a
// loading label, an error label or neither, and offers a reload button.
//
// A load is always two calls with the same reason: willLoadContentsForReason, then
// loadContentsForReason. Subclasses start their request in loadContentsForReason (after calling
// the parent) and report with didFinishLoadingContents or didFailLoadingContentsWithError on the
// main thread. The nib gives the labels through the outlets "loadingLabel" and "errorLabel".
// Reachability is observed only after a network failure, until the next load.
// Main thread only.
#include <memory>
#include <optional>

#include "Classes/controllers/base/KPLAdvertisedViewController.h"
#include "Classes/views/JXSpinningLabel.h"
#include "platform/foundation/Error.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Label.h"

// Why a screen loads.
enum KPLLoadingContentsReason : int {
    KPLLoadingContentsReasonNone = 0,
    KPLLoadingContentsReasonFirstLoad = 1,
    KPLLoadingContentsReasonForeground = 2,
    KPLLoadingContentsReasonNetwork = 3,
    KPLLoadingContentsReasonReload = 4,
    KPLLoadingContentsReasonMore = 5,
};

inline constexpr const char* KPLLoadingViewControllerWillLoadContentsNotification =
    "KPLLoadingViewControllerWillLoadContentsNotification";
inline constexpr const char* KPLLoadingViewControllerDidFinishLoadingContentsNotification =
    "KPLLoadingViewControllerDidFinishLoadingContentsNotification";
inline constexpr const char* KPLLoadingViewControllerDidFailLoadingContentsNotification =
    "KPLLoadingViewControllerDidFailLoadingContentsNotification";
inline constexpr const char* KPLLoadingViewControllerLoadingContentsReasonKey = "KPLLoadingViewControllerLoadingContentsReasonKey";
inline constexpr const char* KPLLoadingViewControllerLoadingContentsErrorKey = "KPLLoadingViewControllerLoadingContentsErrorKey";

// An error as the did-fail notification's user info holds it (an object value).
class KPLLoadingContentsErrorObject : public ns::Object {
public:
    NS_CLASS_NAME(KPLLoadingContentsErrorObject)
    explicit KPLLoadingContentsErrorObject(ns::Error error) : error_(std::move(error)) {}
    const ns::Error& error() const { return error_; }

private:
    ns::Error error_;
};

// The loads that wait for the next viewWillAppear.
struct KPLLoadingViewControllerViewWillAppearFlags {
    bool firstLoad = true;
    bool foreground = false;
    bool network = false;
};

class KPLLoadingViewController : public KPLAdvertisedViewController {
public:
    NS_CLASS_NAME(KPLLoadingViewController)
    static constexpr double kForegroundReloadInterval = 600;

    explicit KPLLoadingViewController(std::string nibName = "", std::string bundleName = "");
    ~KPLLoadingViewController() override;

    std::shared_ptr<JXSpinningLabel> loadingLabel() const { return loadingLabel_.lock(); }
    std::shared_ptr<ui::Label> errorLabel() const { return errorLabel_.lock(); }
    // Made on first use: the system refresh item, bordered, pressing it reloads (reason 4).
    virtual std::shared_ptr<ui::BarButtonItem> reloadBarButtonItem();
    void setReloadBarButtonItem(std::shared_ptr<ui::BarButtonItem> item) { reloadBarButtonItem_ = std::move(item); }
    KPLLoadingContentsReason lastLoadContentsReason() const { return lastLoadContentsReason_; }
    const KPLLoadingViewControllerViewWillAppearFlags& viewWillAppearFlags() const { return flags_; }
    bool isObservingNetworkStatus() const { return KPLLoadingViewController_isObservingNetworkStatus_; }

    // --- Template operations ---
    virtual void willLoadContentsForReason(KPLLoadingContentsReason reason);
    virtual void loadContentsForReason(KPLLoadingContentsReason reason);
    virtual void didFinishLoadingContents();
    virtual void didFailLoadingContentsWithError(const std::optional<ns::Error>& error);
    virtual bool shouldLoadContentsInViewWillAppearAfterAppDidBackgroundForDuration(double seconds);
    virtual bool shouldPostponeToViewWillAppearLoadingContentsForReason(KPLLoadingContentsReason reason);
    virtual bool shouldLoadContentsInViewWillAppear();
    virtual KPLLoadingContentsReason reasonToLoadContentsInViewWillAppear();
    virtual void willLoadContentsInViewWillAppearForReason(KPLLoadingContentsReason reason);
    virtual void didCallLoadContentsInViewWillAppearForReason(KPLLoadingContentsReason reason);
    virtual void setupLoadingLabel(JXSpinningLabel& label);
    virtual void setupErrorLabel(ui::Label& label);
    virtual void showLoadingContentsForReason(KPLLoadingContentsReason reason);
    virtual void showLoadedContents();
    virtual void showLoadingContentsError(const std::optional<ns::Error>& error);
    virtual void showLoadingContentsErrorWithMessage(const std::string& message);
    virtual std::string messageForLoadingContentsError(const std::optional<ns::Error>& error);
    virtual bool shouldStartObservingNetworkStatusAfterContentsLoadingError(const std::optional<ns::Error>& error);
    // An error of the URL loading system's domain.
    static bool isNetworkContentsLoadingError(const std::optional<ns::Error>& error);
    virtual bool shouldDisplayReloadBarButtonItem() { return false; }
    virtual void insertReloadBarButtonItem(const std::shared_ptr<ui::BarButtonItem>& item, bool animated);

    // --- Other operations ---
    void reloadBarButtonItemPressed(ui::BarButtonItem& sender);
    void startObservingNetworkStatus();
    void stopObservingNetworkStatus();
    void networkStatusChangedToReachable(bool reachable);
    void KPLLoadingViewController_reachabilityNotification(const ns::Notification& notification);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void didReceiveMemoryWarning() override;
    void applicationWillEnterForeground(const ns::Notification& notification) override;

protected:
    // Marks a load for the next appearance (reasons 1 to 3), as when it was postponed: for a screen
    // whose own load was cut short (a memory warning, the background) and must run again.
    void postponeLoadingContentsToViewWillAppearForReason(KPLLoadingContentsReason reason);

private:
    std::weak_ptr<JXSpinningLabel> loadingLabel_;
    std::weak_ptr<ui::Label> errorLabel_;
    std::shared_ptr<ui::BarButtonItem> reloadBarButtonItem_;
    KPLLoadingContentsReason lastLoadContentsReason_ = KPLLoadingContentsReasonNone;
    KPLLoadingViewControllerViewWillAppearFlags flags_;
    bool KPLLoadingViewController_isObservingNetworkStatus_ = false;
    ns::ObserverToken reachabilityToken_;
};
