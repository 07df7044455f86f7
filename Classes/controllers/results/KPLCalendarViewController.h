#pragma once
// KPLCalendarViewController: the fixtures of the container's tournament, one match day per page of
// a horizontally paging grid (each page a table of the day's matches with teams, icons and the
// score or kick-off time), the shown day's title and date above it, arrows to the previous and next
// day, and a jumper: a picker of every day that slides up when the title is tapped. It opens on the
// day nearest to now and, once per installation, points at the jumper with a hint.
//
// A child of KPLResultsViewController. The request, its decoding (on the screen's queue, one at a
// time) and the hint are dropped when the application goes to the background; a load they
// interrupted runs again on return. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "Classes/Models/Calendar/KPLCalendar.h"
#include "Classes/controllers/base/KPLLoadingViewController.h"
#include "Classes/controllers/results/KPLResultsChildViewController.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/URLError.h"
#include "platform/net/URLRequest.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Toolbar.h"
#include "toolkit/grid/JXKGridView.h"

class KPLHintCalloutView;
class KPLCalendarMatchCell;

inline constexpr const char* KPLCalendarViewControllerJumperPickerHintShownKey = "KPLCalendarViewControllerJumperPickerHintShown";

// One page of the fixtures: the matches of one day.
class KPLCalendarMatchDayView : public ui::TableView, public JXKRecyclable {
public:
    NS_CLASS_NAME(KPLCalendarMatchDayView)
    KPLCalendarMatchDayView(cg::Rect frame, ui::TableViewStyle style);
    long matchDayIndex() const { return matchDayIndex_; }
    void setMatchDayIndex(long index) { matchDayIndex_ = index; }
    std::optional<std::string> recycleIdentifier() const override { return recycleIdentifier_; }
    void setRecycleIdentifier(std::optional<std::string> identifier) override { recycleIdentifier_ = std::move(identifier); }

private:
    long matchDayIndex_ = 0;
    std::optional<std::string> recycleIdentifier_;
};

// A row of the jumper: the day's title over its date.
class KPLCalendarJumperPickerRowView : public ui::View {
public:
    NS_CLASS_NAME(KPLCalendarJumperPickerRowView)
    KPLCalendarJumperPickerRowView();
    std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_.lock(); }
    std::shared_ptr<ui::Label> subtitleLabel() const { return subtitleLabel_.lock(); }

private:
    std::weak_ptr<ui::Label> titleLabel_;
    std::weak_ptr<ui::Label> subtitleLabel_;
};

class KPLCalendarViewController : public KPLLoadingViewController,
                                  public KPLResultsChildViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate,
                                  public ui::PickerViewDataSource,
                                  public ui::PickerViewDelegate {
public:
    NS_CLASS_NAME(KPLCalendarViewController)
    static constexpr double kAnimationDuration = 0.3;
    static constexpr double kHintInterval = 5.0;
    static constexpr const char* kMatchDayViewRecycleIdentifier = "KPLCalendarMatchDayView";

    explicit KPLCalendarViewController(std::string nibName = "", std::string bundleName = "KP&L");
    ~KPLCalendarViewController() override;

    // --- Outlets ---
    std::shared_ptr<JXKGridView> gridView() const { return gridView_.lock(); }
    std::shared_ptr<ui::Label> matchDayLabel() const { return matchDayLabel_.lock(); }
    std::shared_ptr<ui::Label> matchDayDateLabel() const { return matchDayDateLabel_.lock(); }
    std::shared_ptr<ui::Button> matchDayLeftButton() const { return matchDayLeftButton_.lock(); }
    std::shared_ptr<ui::Button> matchDayRightButton() const { return matchDayRightButton_.lock(); }
    std::shared_ptr<ui::Button> matchDayHiddenCentralButton() const { return matchDayHiddenCentralButton_.lock(); }
    std::shared_ptr<ui::PickerView> matchDayJumperPicker() const { return matchDayJumperPicker_.lock(); }
    std::shared_ptr<ui::Toolbar> matchDayJumperToolbar() const { return matchDayJumperToolbar_.lock(); }
    std::shared_ptr<ui::View> fullPageCoverView() const { return fullPageCoverView_.lock(); }

    // --- State ---
    const std::shared_ptr<KPLCalendar>& calendar() const { return calendar_; }
    const std::shared_ptr<ns::OperationQueue>& queue();
    std::shared_ptr<net::HTTPRequestOperation> downloadOperation() const { return downloadOperation_.lock(); }
    // Kick-off times in the device's zone; match days' dates in the feed's, where they were written.
    const std::shared_ptr<ns::DateFormatter>& matchTimeFormatter();
    const std::shared_ptr<ns::DateFormatter>& matchDayDateFormatter();
    const std::shared_ptr<KPLHintCalloutView>& jumperHintCalloutView();
    bool hasJumperHintCalloutView() const { return jumperHintCalloutView_ != nullptr; }
    bool isMatchDayJumperPickerHidden() const { return jumperHidden_; }

    // --- Child of the results container ---
    std::shared_ptr<KPLResultsViewController> resultsViewController() const override { return resultsViewController_.lock(); }
    void setResultsViewController(const std::shared_ptr<KPLResultsViewController>& container) override {
        resultsViewController_ = container;
    }
    bool supportsTournamentsPicker() override { return true; }
    void willShowTournamentsPickerAnimated(bool animated) override { setMatchDayJumperPickerHidden(true, animated); }

    // --- Base screens ---
    bool isDisplayed() override;
    ui::ViewController* viewControllerForPresentingModalViewControllers() override { return parentViewController(); }
    std::shared_ptr<ui::BarButtonItem> reloadBarButtonItem() override;
    void insertReloadBarButtonItem(const std::shared_ptr<ui::BarButtonItem>&, bool) override {}
    std::optional<std::string> viewWillAppearAnalyticsEventName() override { return "Calendar"; }
    std::string crashReportScreenName() override { return "Calendar"; }

    // --- Loading ---
    std::optional<net::URLRequest> downloadURLRequestForTournament(KPLTournamentIdentifier tournament, KPLNationIdentifier nation);
    void willLoadContentsForReason(KPLLoadingContentsReason reason) override;
    void loadContentsForReason(KPLLoadingContentsReason reason) override;
    void showLoadingContentsForReason(KPLLoadingContentsReason reason) override;
    void showLoadedContents() override;
    void showLoadingContentsError(const std::optional<ns::Error>& error) override;
    void startDecodingCalendarXMLData(const ns::Data& data);
    void didDecodeCalendar(const std::shared_ptr<KPLCalendar>& calendar);

    // --- Pages ---
    long currentCalendarMatchDayIndex() const;
    long shownMatchDayIndex() const;
    void showCalendarMatchDayAtIndex(long index, bool animated);
    void didShowCalendarMatchDayAtIndex(long index);
    void matchDayLeftButtonPressed();
    void matchDayRightButtonPressed();
    void matchDayHiddenCentralButtonPressed();

    // --- Jumper ---
    void setMatchDayJumperPickerHidden(bool hidden, bool animated);
    void matchDayJumperToolbarCancelButtonPressed();
    void matchDayJumperToolbarJumpToCurrentMatchdayButtonPressed();
    void matchDayJumperToolbarDoneButtonPressed();
    // The row's view: the reused one when it is a row view, else a new one.
    std::shared_ptr<ui::View> pickerViewViewForRow(ui::PickerView& picker, int row, int component,
                                                   const std::shared_ptr<ui::View>& reusingView);
    int numberOfComponentsInPickerView(ui::PickerView&) override { return 1; }
    int pickerViewNumberOfRowsInComponent(ui::PickerView&, int) override;
    std::optional<std::string> pickerViewTitleForRow(ui::PickerView&, int row, int component) override;
    std::optional<cg::Float> pickerViewRowHeightForComponent(ui::PickerView&, int) override { return 44; }

    // --- Hint ---
    void showJumperHintIfNeeded();
    void disposeJumperHint();

    // --- Rows of a page ---
    int tableViewNumberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) override;
    void tableViewWillDisplayCell(ui::TableView& table, ui::TableViewCell& cell, ui::IndexPath indexPath) override;

    // --- The screen's life ---
    void viewDidLoad() override;
    void didReceiveMemoryWarning() override;
    void applicationDidEnterBackground(const ns::Notification& notification) override;
    void applicationWillEnterForeground(const ns::Notification& notification) override;

private:
    void setupGrid_();
    std::shared_ptr<ui::View> newMatchDayViewAtIndex_(long index);
    void teamIconUpdated_(const std::shared_ptr<KPLTeam>& team);
    void cancelDownloadAndDecoding_();
    void setView_(const std::shared_ptr<ui::View>& view, bool shown, bool animated);
    std::shared_ptr<KPLCalendarMatchDay> matchDayOfPage_(const ui::TableView& table) const;
    std::shared_ptr<KPLCalendarViewController> sharedSelf();

    std::weak_ptr<JXKGridView> gridView_;
    std::weak_ptr<ui::Label> matchDayLabel_;
    std::weak_ptr<ui::Label> matchDayDateLabel_;
    std::weak_ptr<ui::Button> matchDayLeftButton_;
    std::weak_ptr<ui::Button> matchDayRightButton_;
    std::weak_ptr<ui::Button> matchDayHiddenCentralButton_;
    std::weak_ptr<ui::PickerView> matchDayJumperPicker_;
    std::weak_ptr<ui::Toolbar> matchDayJumperToolbar_;
    std::weak_ptr<ui::BarButtonItem> toolbarJumpToCurrentMatchdayBarButtonItem_;
    std::weak_ptr<ui::View> fullPageCoverView_;

    std::shared_ptr<KPLCalendar> calendar_;
    std::shared_ptr<ns::OperationQueue> queue_;
    std::weak_ptr<net::HTTPRequestOperation> downloadOperation_;
    std::shared_ptr<ns::DateFormatter> matchTimeFormatter_;
    std::shared_ptr<ns::DateFormatter> matchDayDateFormatter_;
    std::shared_ptr<KPLHintCalloutView> jumperHintCalloutView_;
    std::weak_ptr<KPLResultsViewController> resultsViewController_;
    bool jumperHidden_ = true;
    // A load was under way when the application went to the background, and was cut short.
    bool loadInterruptedByBackground_ = false;
    bool loading_ = false;
    // Tells the hand-over of a decoding from that of a newer request.
    std::uint64_t requestGeneration_ = 0;
    unsigned hintGeneration_ = 0;
    ns::ObserverToken teamIconToken_;
};
