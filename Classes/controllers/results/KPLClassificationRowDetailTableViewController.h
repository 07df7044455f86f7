#pragma once
// KPLClassificationRowDetailTableViewController: one team's line of the standings in detail: its
// icon and name over three rows of three figures (position, points, matches; won, drawn, lost;
// goals scored, suffered and their difference), its penalty when it has one, and a previous/next
// control that walks the rows of the standings it came from. When those standings start another
// load, the rows it walked are gone and both directions are disabled. Main thread only.
#include <memory>
#include <string>

#include "Classes/Models/Classification/KPLClassificationRow.h"
#include "Classes/controllers/base/KPLLoadingTableViewController.h"
#include "Classes/controllers/news/KPLBrowsing.h"
#include "Classes/views/JXPageUpDownView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

class KPLClassificationViewController;

class KPLClassificationRowDetailTableViewController : public KPLLoadingTableViewController, public JXPageUpDownViewDelegate {
public:
    NS_CLASS_NAME(KPLClassificationRowDetailTableViewController)
    // Written for a figure the feed did not give.
    static constexpr int kMissingValue = -2325;

    explicit KPLClassificationRowDetailTableViewController(std::string nibName = "", std::string bundleName = "KP&L");
    ~KPLClassificationRowDetailTableViewController() override;
    static std::shared_ptr<KPLClassificationRowDetailTableViewController> initWithClassificationRow(
        std::shared_ptr<KPLClassificationRow> row, int position);

    const std::shared_ptr<KPLClassificationRow>& classificationRow() const { return classificationRow_; }
    int position() const { return position_; }
    std::shared_ptr<KPLBrowsing> rowsSource() const { return rowsSource_.lock(); }
    void setRowsSource(const std::shared_ptr<KPLBrowsing>& source) { rowsSource_ = source; }
    std::shared_ptr<KPLClassificationViewController> classificationViewController() const { return classificationViewController_.lock(); }
    void setClassificationViewController(const std::shared_ptr<KPLClassificationViewController>& screen);
    const std::shared_ptr<JXPageUpDownView>& pageUpDown() const { return pageUpDown_; }

    // Held strongly: the screen moves them into its table itself.
    const std::shared_ptr<ui::View>& headerView() const { return headerView_; }
    const std::shared_ptr<ui::View>& footerView() const { return footerView_; }
    std::shared_ptr<ui::ImageView> iconImageView() const { return iconImageView_.lock(); }
    std::shared_ptr<ui::Label> teamNameLabel() const { return teamNameLabel_.lock(); }
    std::shared_ptr<ui::Label> penaltyLabel() const { return penaltyLabel_.lock(); }
    std::shared_ptr<ui::Label> penaltyDescriptionLabel() const { return penaltyDescriptionLabel_.lock(); }

    // "%i", "-" for the missing value; the goal difference gets a "+" unless it reads negative.
    static std::string textOfValue(int value, bool signedDifference);
    // "Penalty: 3 points." (the singular for 1); empty for no penalty.
    static std::string penaltyText(int penalty);

    // --- Base screens ---
    bool shouldDisplayReloadBarButtonItem() override { return false; }
    bool shouldStartObservingNetworkStatusAfterContentsLoadingError(const std::optional<ns::Error>&) override { return false; }
    void loadContentsForReason(KPLLoadingContentsReason reason) override;
    void showLoadedContents() override;

    // --- Previous/next ---
    void pageUpDownViewDidSelectSegment(JXPageUpDownView& view, int segment) override;
    std::optional<bool> pageUpDownViewShouldEnableSegment(JXPageUpDownView& view, int segment) override;

    // --- Table ---
    int tableViewNumberOfRowsInSection(ui::TableView&, int) override { return 3; }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) override;
    void tableViewWillDisplayCell(ui::TableView& table, ui::TableViewCell& cell, ui::IndexPath indexPath) override;

    void viewDidLoad() override;

private:
    void setupHeader_();
    void setupFooter_();
    void standingsWillLoad_(const ns::Notification& notification);
    // A club's icon came (decoded or downloaded): the header shows it when the club is this row's.
    void teamIconUpdated_(const std::shared_ptr<KPLTeam>& team);

    std::shared_ptr<KPLClassificationRow> classificationRow_;
    int position_ = 0;
    std::weak_ptr<KPLBrowsing> rowsSource_;
    std::weak_ptr<KPLClassificationViewController> classificationViewController_;
    std::shared_ptr<JXPageUpDownView> pageUpDown_;
    std::shared_ptr<ui::View> headerView_;
    std::shared_ptr<ui::View> footerView_;
    std::weak_ptr<ui::ImageView> iconImageView_;
    std::weak_ptr<ui::Label> teamNameLabel_;
    std::weak_ptr<ui::Label> penaltyLabel_;
    std::weak_ptr<ui::Label> penaltyDescriptionLabel_;
    ns::ObserverToken standingsToken_;
    ns::ObserverToken teamIconToken_;
};
