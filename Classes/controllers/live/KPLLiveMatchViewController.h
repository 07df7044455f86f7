#pragma once
// KPLLiveMatchViewController: the screen of one match followed live. Its commentary is a table
// with a section per key event (newest first) and a row per commentary line; a scoreboard floats
// over the rows (teams, score, minute, scorers, and the buttons to the match information and the
// line-ups); the commentary's author sits under the table; the navigation bar shows a "Loading..."
// spinner during a reload and the time of the last download otherwise.
//
// The first load asks for the whole match, every later one only for what changed, and the match
// object the screen was given is updated in place (the live list shows the same object). After a
// reload the new lines are highlighted for 3 s, the scoreboard flashes when the score changed, and
// the rows being read stay where they are while new rows arrive above them.
//
// Made with no nib name in the "KP&L" bundle (nib "KPLLiveMatchViewController") and given its match
// with setLiveMatch before it is pushed. Main thread only: the update's completion holds the screen
// weakly (a report for a screen that is gone is dropped); the delayed ends of the highlights hold it
// until they have run.
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Classes/Models/LiveMatch/KPLLiveMatch.h"
#include "Classes/controllers/live/KPLLiveMatchAutoRefreshTableViewController.h"
#include "Classes/views/JXSpinningLabel.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/graphics/Color.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

class KPLLiveMatchScoreboardView;

class KPLLiveMatchViewController : public KPLLiveMatchAutoRefreshTableViewController {
public:
    NS_CLASS_NAME(KPLLiveMatchViewController)
    static constexpr double kHighlightDuration = 3.0;
    static constexpr double kScoreboardTransitionDuration = 0.3;

    explicit KPLLiveMatchViewController(std::string nibName = "", std::string bundleName = "KP&L");
    ~KPLLiveMatchViewController() override;

    // --- The match ---
    const std::shared_ptr<KPLLiveMatch>& liveMatch() const { return liveMatch_; }
    // Another match object than the current one is kept and titles the screen "Home-Away".
    void setLiveMatch(const std::shared_ptr<KPLLiveMatch>& liveMatch);

    // --- Views ---
    // Loaded from its nib and styled on first use.
    const std::shared_ptr<KPLLiveMatchScoreboardView>& scoreboardView();
    const std::shared_ptr<ui::View>& tableFooterView() const { return tableFooterView_; }
    std::shared_ptr<ui::Label> commentaryAuthorLabel() const { return commentaryAuthorLabel_.lock(); }
    const std::shared_ptr<ui::View>& lastUpdateTitleView() const { return lastUpdateTitleView_; }
    std::shared_ptr<ui::Label> lastUpdateTitleLabel() const { return lastUpdateTitleLabel_.lock(); }
    std::shared_ptr<ui::Label> lastUpdateTimeLabel() const { return lastUpdateTimeLabel_.lock(); }
    const std::shared_ptr<JXSpinningLabel>& loadingTitleSpinningLabel() const { return loadingTitleSpinningLabel_; }

    // --- State ---
    // When the last download ended (with commentary, or answered without any).
    const std::optional<ns::Date>& lastUpdateDate() const { return lastUpdateDate_; }
    const std::shared_ptr<KPLLiveMatch>& liveMatchWithScoresBeforeLoading() const { return liveMatchWithScoresBeforeLoading_; }
    const std::set<std::string>& foundAscendingCommentaryEventCodesFromLastLoad() const {
        return foundAscendingCommentaryEventCodesFromLastLoad_;
    }
    const std::set<std::string>& commentaryEventCodesToHighlight() const { return commentaryEventCodesToHighlight_; }
    bool shouldHighlightScoreboard() const { return shouldHighlightScoreboard_; }
    cg::Size contentSizeBeforeTableReload() const { return contentSizeBeforeTableReload_; }

    // Made on first use (no date, short time); dropped on a memory warning.
    const std::shared_ptr<ns::DateFormatter>& keyEventTimeDateFormatter();
    const std::shared_ptr<ns::DateFormatter>& lastUpdateTimeDateFormatter();
    const std::shared_ptr<ns::DateFormatter>& liveMatchDateFormatter();
    const std::shared_ptr<ns::DateFormatter>& commentaryEventTimeDateFormatter();

    // --- Actions: push the line-ups or the match information with the same match ---
    void lineupsButtonPressed(ui::Button& sender);
    void moreInfosButtonPressed(ui::Button& sender);

    // --- Lookups ---
    std::shared_ptr<KPLLiveMatchKeyEvent> keyEventAtTableSectionIndex(int section) const;
    std::shared_ptr<KPLLiveMatchCommentaryEvent> commentaryEventAtTableIndexPath(ui::IndexPath indexPath) const;
    // The first row (key events, then lines, in order) of the line with that code; nil for an empty
    // code or none.
    std::optional<ui::IndexPath> tableIndexPathOfCommentaryEventCode(const std::string& code) const;

    // Of the lines the update found (oldest first), the codes that are new: not found by the last
    // load, and later than the newest line held before loading when there was one.
    std::set<std::string> changedCommentaryEventsFromLastLoadWithFoundCommentaryEvents(
        const KPLLiveMatch::CommentaryEvents& foundCommentaryEvents, const std::optional<ns::Date>& lastEventDateBeforeLoading) const;

    // --- Highlights ---
    // Notification colour for a new line; a green for goals and own goals; the light colour else.
    cg::Color tableCellBackgroundColorForLiveMatchCommentaryEvent(const KPLLiveMatchCommentaryEvent& event) const;
    static cg::Color goalCellBackgroundColor();
    void unhighlightCommentaryEventsAfterInterval(double interval);
    void unhighlightScoreboardAfterInterval(double interval);
    void updateScoreboardViewBackgrounds();

    // --- Scoreboard ---
    bool insertScoreboardViewIfNeeded();
    void insertScoreboardView();
    void updateScoreboardView();
    // One line per scorer of the side, "mark name time" at home, "time name mark" away.
    static std::vector<std::string> scoreboardTextsFromLiveMatch(const KPLLiveMatch& liveMatch, bool forHomeTeam);
    bool shouldEnableLineupsButton() const;
    bool shouldEnableMoreInfosButton() const;
    cg::Rect updatedFullScoreboardViewFrame();
    void updateScoreboardViewFrameIfNeeded();

    // --- Title views, author, reading position ---
    void configureLoadingTitleSpinningLabel();
    void showLoadingTitleSpinningLabel();
    void showLastUpdateTitleView();
    void updateLastUpdateTitleView();
    void updateCommentaryAuthorLabelWithLoadedContents(bool loadedContents);
    bool insertTableFooterViewIfNeeded();
    void keepContentsPinnedToRightPositionIfNeeded();

    // --- Loading chain ---
    void loadContentsForReason(KPLLoadingContentsReason reason) override;
    void didFinishLoadingContents() override;
    void didFailLoadingContentsWithError(const std::optional<ns::Error>& error) override;
    void showLoadingContentsForReason(KPLLoadingContentsReason reason) override;
    void showLoadingContentsError(const std::optional<ns::Error>& error) override;
    void showLoadingContentsErrorWithMessage(const std::string& message) override;
    void showLoadedContents() override;
    bool shouldDisplayReloadBarButtonItem() override { return true; }
    bool shouldLoadContentsInViewWillAppearAfterAppDidBackgroundForDuration(double seconds) override;
    bool shouldPerformAutoRefresh() override;
    std::optional<std::string> viewWillAppearAnalyticsEventName() override { return "Live Match"; }
    std::string crashReportScreenName() override { return "Live Match"; }

    // --- Table ---
    int numberOfSectionsInTableView(ui::TableView&) override;
    int tableViewNumberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) override;
    void tableViewWillDisplayCell(ui::TableView&, ui::TableViewCell& cell, ui::IndexPath indexPath) override;
    std::shared_ptr<ui::View> tableViewViewForFooterInSection(ui::TableView& table, int section) override;
    std::optional<cg::Float> tableViewHeightForFooterInSection(ui::TableView&, int section) override;
    std::optional<cg::Float> tableViewHeightForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    // The copy menu: every row offers it, only copying is allowed, and it copies the line's text.
    bool tableViewShouldShowMenuForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return true; }
    bool tableViewCanPerformAction(ui::TableView&, const std::string& action, ui::IndexPath) override { return action == "copy:"; }
    void tableViewPerformAction(ui::TableView&, const std::string& action, ui::IndexPath indexPath) override;
    void scrollViewDidScroll(ui::ScrollView&) override;

    // --- The screen's life ---
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void didReceiveMemoryWarning() override;

private:
    std::shared_ptr<KPLLiveMatchViewController> sharedSelf();
    void teamIconUpdatedNotification(const std::shared_ptr<KPLTeam>& team);

    std::shared_ptr<KPLLiveMatch> liveMatch_;
    std::shared_ptr<KPLLiveMatchScoreboardView> scoreboardView_;
    std::shared_ptr<ui::View> tableFooterView_;
    std::weak_ptr<ui::Label> commentaryAuthorLabel_;
    std::shared_ptr<ui::View> lastUpdateTitleView_;
    std::weak_ptr<ui::Label> lastUpdateTitleLabel_;
    std::weak_ptr<ui::Label> lastUpdateTimeLabel_;
    std::shared_ptr<JXSpinningLabel> loadingTitleSpinningLabel_;
    std::optional<ns::Date> lastUpdateDate_;
    std::shared_ptr<KPLLiveMatch> liveMatchWithScoresBeforeLoading_;
    std::set<std::string> foundAscendingCommentaryEventCodesFromLastLoad_;
    std::set<std::string> commentaryEventCodesToHighlight_;
    bool shouldHighlightScoreboard_ = false;
    cg::Size contentSizeBeforeTableReload_;
    std::shared_ptr<ns::DateFormatter> keyEventTimeDateFormatter_;
    std::shared_ptr<ns::DateFormatter> lastUpdateTimeDateFormatter_;
    std::shared_ptr<ns::DateFormatter> liveMatchDateFormatter_;
    std::shared_ptr<ns::DateFormatter> commentaryEventTimeDateFormatter_;
    bool canChangeTitleView_ = false;
    bool showLastUpdateTitleViewInViewDidAppear_ = false;
    bool shouldRelayoutScorerLabels_ = false;
    bool scoreboardInserted_ = false;
    bool tableFooterInserted_ = false;
    ns::ObserverToken teamIconToken_;
};
