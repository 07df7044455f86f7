#pragma once
// KPLTeamChannelPickerViewController: the modal table where the user chooses the first club of the
// team channels. One row per club (name, crest or placeholder, a checkmark on the chosen one); Done
// stays disabled until a row is tapped and then hands the chosen index to the delegate, which
// closes the picker (there is no cancel). No advertising, no logo. Its nib "KPLTeamChannelPickerViewController"
// of "KP&L" gives the table and the header label; the rows come from the nib
// "KPLTeamChannelPickerViewControllerCell". A club's icon that comes while the picker shows (decoded
// from its cache file, or downloaded) replaces the placeholder in its row. Main thread only; the
// delayed deselection of a tapped row and the icons' observer hold the picker weakly.
#include <memory>
#include <vector>

#include "Classes/controllers/base/KPLAdvertisedViewController.h"
#include "Classes/services/KPLTeam.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

class KPLTeamChannelPickerViewController;

class KPLTeamChannelPickerViewControllerDelegate {
public:
    virtual ~KPLTeamChannelPickerViewControllerDelegate() = default;
    virtual void teamChannelPickerViewControllerDidFinishWithTeamAtIndex(KPLTeamChannelPickerViewController& picker, int index) = 0;
};

class KPLTeamChannelPickerViewController : public KPLAdvertisedViewController,
                                           public ui::TableViewDataSource,
                                           public ui::TableViewDelegate {
public:
    NS_CLASS_NAME(KPLTeamChannelPickerViewController)
    static constexpr const char* kNibName = "KPLTeamChannelPickerViewController";
    static constexpr double kDeselectionDelay = 0.1;

    // `initWithNibName:bundle:` (no nib name, "KP&L"): no team chosen, the title "TEAM_CHANNEL_PICK".
    KPLTeamChannelPickerViewController();
    ~KPLTeamChannelPickerViewController() override;

    const std::vector<std::shared_ptr<ns::Object>>& teams() const { return teams_; }
    void setTeams(std::vector<std::shared_ptr<ns::Object>> teams) { teams_ = std::move(teams); }
    std::shared_ptr<KPLTeamChannelPickerViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<KPLTeamChannelPickerViewControllerDelegate>& delegate) { delegate_ = delegate; }
    int selectedTeamIndex() const { return selectedTeamIndex_; }
    std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }
    const std::shared_ptr<ui::Label>& headerLabel() const { return headerLabel_; }
    const std::shared_ptr<ui::BarButtonItem>& doneBarButtonItem() const { return doneBarButtonItem_; }

    void doneBarButtonItemPressed();
    // Nil out of range.
    std::shared_ptr<KPLTeam> teamAtIndex(int index) const;
    std::shared_ptr<KPLTeam> teamAtIndexPath(ui::IndexPath indexPath) const { return teamAtIndex(indexPath.row); }
    // The visible cell of the chosen row; nil when none is chosen.
    std::shared_ptr<ui::TableViewCell> checkmarkedCell() const;

    int tableViewNumberOfRowsInSection(ui::TableView&, int) override { return static_cast<int>(teams_.size()); }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    void tableViewWillDisplayCell(ui::TableView& tableView, ui::TableViewCell& cell, ui::IndexPath indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool shouldShowAdvertising() override { return false; }

private:
    // The club's visible row, if any, shows its icon.
    void teamIconUpdated(const std::shared_ptr<KPLTeam>& team);

    std::vector<std::shared_ptr<ns::Object>> teams_;
    std::weak_ptr<KPLTeamChannelPickerViewControllerDelegate> delegate_;
    int selectedTeamIndex_ = -1;
    std::weak_ptr<ui::TableView> tableView_;
    std::shared_ptr<ui::Label> headerLabel_;
    std::shared_ptr<ui::BarButtonItem> doneBarButtonItem_;
    bool headerLaidOut_ = false;
    ns::ObserverToken teamIconToken_;
};
