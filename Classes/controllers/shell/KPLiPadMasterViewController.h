#pragma once
// KPLiPadMasterViewController: the tablet's table of contents, the left pane of the split view (in
// portrait inside the split view's popover). Three table sections: extra items (search, and team
// channels when the build has them), the news sections of the catalog, the custom main contents.
// A row pushes its list into the master's own navigation controller (news lists, video lists), or,
// for a custom web content, asks the delegate (the coordinator) to fill the detail pane. The last
// row tapped is saved ("LastSelectedSelectionIndexPath" in the Caches folder, written atomically)
// and opened again, without animation, the first time the view loads; a saved row that is not in
// the current lists, or a file that holds anything else, opens nothing. Each time it appears it
// reports its own title and no news source, unless a web content row was the last one opened: that
// page stays the section (and names the master button) until a list is pushed.
//
// Made by the coordinator (no nib name, "KP&L"); the nib gives the table. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Models/CustomMainContent/KPLCustomMainContent.h"
#include "Classes/Models/Section/KPLSection.h"
#include "Classes/controllers/base/KPLAdvertisedViewController.h"
#include "Classes/controllers/news/KPLTeamChannelsNewsViewController.h"
#include "Classes/controllers/shell/KPLiPadExtraItem.h"
#include "Classes/controllers/shell/KPLiPadMasterCell.h"
#include "Classes/controllers/shell/KPLiPadMasterViewControllerDelegate.h"
#include "platform/ui/TableView.h"

enum KPLiPadMasterTableSection : int {
    KPLiPadMasterTableSectionExtraItems = 0,
    KPLiPadMasterTableSectionNewsSections = 1,
    KPLiPadMasterTableSectionCustomMainContents = 2,
};

class KPLiPadMasterViewController : public KPLAdvertisedViewController,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate,
                                    public KPLTeamChannelsNewsViewControllerDelegate {
public:
    NS_CLASS_NAME(KPLiPadMasterViewController)
    static constexpr const char* kNibName = "KPLiPadMasterViewController";
    static constexpr const char* kSavedSelectionFileName = "LastSelectedSelectionIndexPath";

    KPLiPadMasterViewController();
    ~KPLiPadMasterViewController() override;

    std::shared_ptr<KPLiPadMasterViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<KPLiPadMasterViewControllerDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }
    // Made on first use; dropped on a memory warning and in the background.
    const std::vector<std::shared_ptr<KPLiPadExtraItem>>& extraItems();
    const std::vector<std::shared_ptr<KPLSection>>& sections();
    const std::vector<std::shared_ptr<KPLCustomMainContent>>& customMainContents();
    bool clearsSelectionOnViewWillAppear() const { return clearsSelectionOnViewWillAppear_; }
    void setClearsSelectionOnViewWillAppear(bool clears) { clearsSelectionOnViewWillAppear_ = clears; }

    // --- Saved selection ---
    static std::string lastSelectedIndexPathCachePath();
    // Nil when there is no file or it does not hold an index path.
    static std::optional<ui::IndexPath> lastSelectedCachedIndexPath();
    static void setLastSelectedCachedIndexPath(ui::IndexPath indexPath);
    // A row of the current lists.
    bool isValidIndexPath(const std::optional<ui::IndexPath>& indexPath);

    // --- Rows ---
    void showExtraItem(const std::shared_ptr<KPLiPadExtraItem>& item, bool animated);
    void showSection(const std::shared_ptr<KPLSection>& section, bool animated);
    void showCustomMainContent(const std::shared_ptr<KPLCustomMainContent>& content, bool animated);
    void didSelectExtraItem(const std::shared_ptr<KPLiPadExtraItem>& item, ui::IndexPath indexPath);
    void didSelectSection(const std::shared_ptr<KPLSection>& section, ui::IndexPath indexPath);
    void didSelectCustomMainContent(const std::shared_ptr<KPLCustomMainContent>& content, ui::IndexPath indexPath);
    std::shared_ptr<ui::ViewController> viewControllerToPushForExtraItem(const std::shared_ptr<KPLiPadExtraItem>& item);
    std::shared_ptr<ui::ViewController> viewControllerToPushForCustomMainContent(const std::shared_ptr<KPLCustomMainContent>& content);
    static bool shouldPushViewControllerForCustomMainContent(const KPLCustomMainContent& content);
    static std::optional<std::string> newsCategoryForSection(const KPLSection& section);
    // The section's name as its cell shows it.
    static std::string nameOfSection(const KPLSection& section);
    void didChangeToSectionTitled(const std::string& title);
    void didChangeValidNewsSource(const std::shared_ptr<KPLBrowsing>& source);
    void configureCell(KPLiPadMasterCell& cell, ui::IndexPath indexPath);

    // --- Team channels ---
    void teamChannelsNewsViewControllerDidChangeSelectedTeam(KPLTeamChannelsNewsViewController& list,
                                                             const std::shared_ptr<KPLTeam>& team) override;

    // --- Table ---
    int numberOfSectionsInTableView(ui::TableView&) override { return 3; }
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    void tableViewWillDisplayCell(ui::TableView& tableView, ui::TableViewCell& cell, ui::IndexPath indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;

    // --- Base-chain hooks ---
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void didReceiveMemoryWarning() override;
    void applicationDidEnterBackground(const ns::Notification& notification) override;

private:
    void dropLists();
    void push(const std::shared_ptr<ui::ViewController>& controller, bool animated);

    std::weak_ptr<KPLiPadMasterViewControllerDelegate> delegate_;
    std::weak_ptr<ui::TableView> tableView_;
    std::optional<std::vector<std::shared_ptr<KPLiPadExtraItem>>> extraItems_;
    std::optional<std::vector<std::shared_ptr<KPLSection>>> sections_;
    std::optional<std::vector<std::shared_ptr<KPLCustomMainContent>>> customMainContents_;
    bool clearsSelectionOnViewWillAppear_ = true;
    bool alreadyTestedCachedIndexPath_ = false;
    // A web content row was the last one opened, and no list has been pushed since.
    bool showsWebContentOfItsOwn_ = false;
};
