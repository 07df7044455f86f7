#pragma once
// KPLLiveMatchLineupsViewController: the line-ups of both teams of a live match, one table per team
// on the two pages of a paging scroll view (home first), with arrow buttons that turn the page.
// Each table lists the players who played (a player who came on in the row of the one he
// replaced), then those who did not, with icons for goals, own goals and cards. The rows are built
// once when the view loads; later updates of the match do not reach the screen, only team icons.
//
// Made by the live match screen with no nib name in the "KP&L" bundle (nib
// "KPLLiveMatchLineupsViewController"), given the match with setLiveMatch and pushed. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "Classes/Models/LiveMatch/KPLLiveMatch.h"
#include "Classes/Models/LiveMatch/KPLLiveMatchEnrichedPlayer.h"
#include "Classes/controllers/base/KPLAdvertisedViewController.h"
#include "Classes/controllers/live/views/KPLLiveMatchLineupRowCell.h"
#include "Classes/controllers/live/views/KPLLiveMatchLineupTableHeaderView.h"
#include "Classes/controllers/live/views/KPLLiveMatchLineupView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"

class KPLTeam;

class KPLLiveMatchLineupsViewController : public KPLAdvertisedViewController,
                                          public ui::TableViewDataSource,
                                          public ui::TableViewDelegate {
public:
    NS_CLASS_NAME(KPLLiveMatchLineupsViewController)
    using EnrichedPlayers = KPLLiveMatchEnrichedPlayer::EnrichedPlayers;
    static constexpr cg::Float kRowHeight = 35;
    static constexpr cg::Float kSubstituteRowHeight = 51;

    explicit KPLLiveMatchLineupsViewController(std::string nibName = "", std::string bundleName = "KP&L");
    ~KPLLiveMatchLineupsViewController() override;

    const std::shared_ptr<KPLLiveMatch>& liveMatch() const { return liveMatch_; }
    // Read when the view loads.
    void setLiveMatch(std::shared_ptr<KPLLiveMatch> liveMatch) { liveMatch_ = std::move(liveMatch); }

    std::shared_ptr<ui::ScrollView> scrollView() const { return scrollView_.lock(); }
    std::shared_ptr<KPLLiveMatchLineupView> homeLineupView() const { return homeLineupView_.lock(); }
    std::shared_ptr<KPLLiveMatchLineupView> awayLineupView() const { return awayLineupView_.lock(); }
    std::shared_ptr<ui::Button> leftArrowButton() const { return leftArrowButton_.lock(); }
    std::shared_ptr<ui::Button> rightArrowButton() const { return rightArrowButton_.lock(); }
    const EnrichedPlayers& homeEnrichedPlayingPlayers() const { return homeEnrichedPlayingPlayers_; }
    const EnrichedPlayers& homeEnrichedIdlePlayers() const { return homeEnrichedIdlePlayers_; }
    const EnrichedPlayers& awayEnrichedPlayingPlayers() const { return awayEnrichedPlayingPlayers_; }
    const EnrichedPlayers& awayEnrichedIdlePlayers() const { return awayEnrichedIdlePlayers_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    std::optional<std::string> viewWillAppearAnalyticsEventName() override { return "Live Match Lineups"; }
    std::string crashReportScreenName() override { return "Live Match Lineups"; }

    // Team lookups: by equality with the match's home or away team; nil for another team.
    std::shared_ptr<KPLLiveMatchLineup> lineupForTeam(const KPLTeam* team) const;
    std::shared_ptr<KPLLiveMatchLineupView> lineupViewForTeam(const KPLTeam* team) const;
    std::shared_ptr<ui::TableView> lineupTableViewForTeam(const KPLTeam* team) const;
    std::shared_ptr<KPLLiveMatchLineupTableHeaderView> lineupTableHeaderViewForTeam(const KPLTeam* team) const;
    bool isHomeLineupTableView(const ui::TableView& table) const;

    // Section 0: the players who played; section 1: the others; nil for any other section.
    const EnrichedPlayers* enrichedPlayersInSection(int section, const ui::TableView& table) const;
    std::shared_ptr<KPLLiveMatchEnrichedPlayer> enrichedPlayerAtIndexPath(ui::IndexPath indexPath, const ui::TableView& table) const;

    int numberOfSectionsInTableView(ui::TableView&) override { return 2; }
    int tableViewNumberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) override;
    void tableViewWillDisplayCell(ui::TableView&, ui::TableViewCell& cell, ui::IndexPath) override;
    std::optional<cg::Float> tableViewHeightForRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) override;

    // The paging scroll view's events (the tables' own scrolling is ignored).
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;
    void scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView) override;

    // Left arrow: to the home page; right arrow: to the away page (animated).
    void arrowButtonPressed(ui::Button& sender);
    // The arrows fade with the page turn: only the right one shows on the home page, only the left
    // one on the away page, neither halfway.
    void adjustArrowButtonsAlpha();
    bool isHomeLineupTableViewProminent() const;

    // The cell a player takes (the substitute row when someone came on for him), styled once when made.
    std::shared_ptr<KPLLiveMatchLineupRowCell> createOrDequeueTableViewCellForPlayer(const KPLLiveMatchEnrichedPlayer& player,
                                                                                   ui::TableView& table);
    void configureTableViewCell(KPLLiveMatchLineupRowCell& cell, const KPLLiveMatchEnrichedPlayer& player);

private:
    void prepareEnrichedPlayers();
    void configureLineupViewForTeam(const std::shared_ptr<KPLTeam>& team);
    void configureLineupTableViewForTeam(const std::shared_ptr<KPLTeam>& team);
    std::shared_ptr<KPLLiveMatchLineupTableHeaderView> newLineupTableHeaderViewForTeam(const std::shared_ptr<KPLTeam>& team);
    void configureLineupTableHeaderView(KPLLiveMatchLineupTableHeaderView& header, const std::shared_ptr<KPLTeam>& team);
    void configureScrollViewContentSize();
    void scrollViewDidFinishScrolling(ui::ScrollView& scrollView);
    void teamIconUpdatedNotification(const std::shared_ptr<KPLTeam>& team);

    std::shared_ptr<KPLLiveMatch> liveMatch_;
    std::weak_ptr<ui::ScrollView> scrollView_;
    std::weak_ptr<KPLLiveMatchLineupView> homeLineupView_;
    std::weak_ptr<KPLLiveMatchLineupView> awayLineupView_;
    std::weak_ptr<ui::Button> leftArrowButton_;
    std::weak_ptr<ui::Button> rightArrowButton_;
    EnrichedPlayers homeEnrichedPlayingPlayers_;
    EnrichedPlayers homeEnrichedIdlePlayers_;
    EnrichedPlayers awayEnrichedPlayingPlayers_;
    EnrichedPlayers awayEnrichedIdlePlayers_;
    ns::ObserverToken teamIconToken_;
};
