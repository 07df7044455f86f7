#pragma once
// KPLResultsViewController: the screen of the results features. It shows one child at a time,
// standings, fixtures or live matches, switched by a segmented control in the navigation bar when
// the build offers more than one; it owns the tournament that fixtures and standings show, with a
// picker sliding up from the bottom, the button that opens it and the remembered choice; it owns
// the children's reload button, and shows the unread live-match count in the live segment.
//
// It needs no tab bar: the phone shows it as a tab, the tablet inside a popover whose reader is its
// delegate. Main thread only; the children hold the container weakly.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Models/Nation/KPLNation.h"
#include "Classes/Models/Tournament/KPLTournament.h"
#include "Classes/controllers/base/KPLViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/SegmentedControl.h"

#include "Classes/controllers/live/KPLLiveMatchesViewController.h"

class KPLNotificationBox;
class KPLResultsViewController;
class KPLCalendarViewController;
class KPLClassificationViewController;

// The supported result screens, from the build's parameters.
enum KPLResultsType : unsigned {
    KPLResultsTypeClassification = 1,
    KPLResultsTypeCalendar = 2,
    KPLResultsTypeLiveMatches = 4,
};

inline constexpr const char* KPLResultsViewControllerLastSelectedSegmentIndexKey =
    "KPLResultsViewControllerLastSelectedSegmentIndex";
inline constexpr const char* KPLCalendarAndClassificationTournamentLastSelectedKey =
    "KPLCalendarAndClassificationTournamentLastSelected";

class KPLResultsViewControllerDelegate {
public:
    virtual ~KPLResultsViewControllerDelegate() = default;
    virtual void resultsViewControllerDidEmptyNotifications(KPLResultsViewController&) {}
    // nullopt: not implemented.
    virtual std::optional<bool> isPresentingResultsViewController(KPLResultsViewController&) { return std::nullopt; }
};

class KPLResultsViewController : public KPLViewController,
                                 public ui::PickerViewDataSource,
                                 public ui::PickerViewDelegate,
                                 public KPLLiveMatchesViewControllerDelegate {
public:
    NS_CLASS_NAME(KPLResultsViewController)
    static constexpr double kPickerAnimationDuration = 0.3;

    explicit KPLResultsViewController(std::string nibName = "", std::string bundleName = "KP&L");
    ~KPLResultsViewController() override;

    // --- Class operations ---
    // Worked out from the parameters on each call (they do not change while the program runs).
    static unsigned supportedResultsTypes();
    static int supportedResultsTypesCount();
    static std::optional<std::string> viewControllerTitleForSupportedTypes(unsigned types);

    // --- Properties ---
    const std::shared_ptr<KPLNotificationBox>& notificationBox() const { return notificationBox_; }
    void setNotificationBox(std::shared_ptr<KPLNotificationBox> box) { notificationBox_ = std::move(box); }
    std::shared_ptr<KPLResultsViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<KPLResultsViewControllerDelegate>& delegate) { delegate_ = delegate; }
    // The children, made on first use.
    const std::shared_ptr<KPLCalendarViewController>& calendarViewController();
    const std::shared_ptr<KPLClassificationViewController>& classificationViewController();
    std::shared_ptr<ui::ViewController> liveMatchesViewController();
    bool hasCalendarViewController() const { return calendarViewController_ != nullptr; }
    bool hasClassificationViewController() const { return classificationViewController_ != nullptr; }
    const std::shared_ptr<ui::SegmentedControl>& topSegmentedControl();
    // On first use, the remembered choice, else the default tournament.
    KPLTournamentIdentifier tournament();
    KPLNationIdentifier nation();
    std::shared_ptr<ui::View> tournamentsContainerView() const { return tournamentsContainerView_.lock(); }
    std::shared_ptr<ui::PickerView> tournamentsPickerView() const { return tournamentsPickerView_.lock(); }
    const std::shared_ptr<ui::BarButtonItem>& tournamentsBarButtonItem();
    bool isTournamentsPickerViewVisible() const { return isTournamentsPickerViewVisible_; }

    // --- Operations ---
    bool isDisplayed() override;
    void showViewController(const std::shared_ptr<ui::ViewController>& child);
    void hideViewController(const std::shared_ptr<ui::ViewController>& child);
    std::shared_ptr<ui::ViewController> shownViewController() const;
    void restoreViewController();
    void restoreLastDisplayedViewController();
    void flushViewControllersCache();
    int topSegmentedControlIndexForResultType(unsigned type) const;
    std::vector<std::string> newTopSegmentedControlItems();
    bool shouldInsertTopSegmentedControl() const { return supportedResultsTypesCount() > 1; }
    void topSegmentedControlDidChangeValue();
    int lastSelectedSegmentIndex() const;
    void setLastSelectedSegmentIndex(int index);
    std::string liveMatchSegmentTitle() const;
    void updateTopSegmentedTitles();
    void setupReloadButton();
    void reloadButtonPressed();
    void configureTournamentsBarButtonItem();
    bool shouldInsertTournamentsBarButtonItem() const;
    void insertTournamentsBarButtonItemAnimated(bool animated);
    void removeTournamentsBarButtonItemAnimated(bool animated);
    void setTournamentsPickerVisible(bool visible, bool animated);
    void selectTournament(KPLTournamentIdentifier tournament, bool animated);
    void didSelectTournament(KPLTournamentIdentifier tournament);
    KPLTournamentIdentifier lastSelectedTournament() const;
    void saveLastSelectedTournament(KPLTournamentIdentifier tournament);
    KPLTournamentIdentifier defaultTournament();
    void tournamentsBarButtonItemPressed();
    void tournamentsCancelBarButtonItemPressed();
    void tournamentsDoneBarButtonItemPressed();
    void tournamentsGoToCurrentButtonItemPressed();

    // --- Picker ---
    int numberOfComponentsInPickerView(ui::PickerView&) override { return 1; }
    int pickerViewNumberOfRowsInComponent(ui::PickerView&, int) override;
    std::optional<std::string> pickerViewTitleForRow(ui::PickerView&, int row, int component) override;

    void liveMatchesViewControllerDidEmptyNotifications(KPLLiveMatchesViewController&) override;

    // --- The screen's life ---
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void didReceiveMemoryWarning() override;
    void applicationDidEnterBackground(const ns::Notification& notification) override;

private:
    std::shared_ptr<ui::ViewController> childForSegmentIndex(int index);
    std::shared_ptr<ui::SegmentedControl> newTopSegmentedControl();
    std::shared_ptr<KPLResultsViewController> sharedSelf();
    template <class Child>
    void prepareChild(const std::shared_ptr<Child>& child);

    std::shared_ptr<KPLNotificationBox> notificationBox_;
    std::weak_ptr<KPLResultsViewControllerDelegate> delegate_;
    std::shared_ptr<KPLCalendarViewController> calendarViewController_;
    std::shared_ptr<KPLClassificationViewController> classificationViewController_;
    std::shared_ptr<ui::ViewController> liveMatchesViewController_;
    std::shared_ptr<ui::SegmentedControl> topSegmentedControl_;
    KPLTournamentIdentifier tournament_ = nullptr;
    KPLNationIdentifier nation_ = nullptr;
    std::weak_ptr<ui::View> tournamentsContainerView_;
    std::weak_ptr<ui::PickerView> tournamentsPickerView_;
    std::shared_ptr<ui::BarButtonItem> tournamentsBarButtonItem_;
    bool isTournamentsPickerViewVisible_ = false;
    bool shouldRestoreViewControllerInViewWillAppear_ = false;
    ns::ObserverToken notificationBoxToken_;
};
