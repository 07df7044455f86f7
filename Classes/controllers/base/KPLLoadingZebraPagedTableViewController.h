#pragma once
// KPLLoadingZebraPagedTableViewController: a zebra loading table with a last "more" section whose
// single row loads the next page (reason 5) while the table stays visible and the row's spinner
// turns. The lists answer their content sections, rows and cells through the hooks below.
// On the tablet the content row selected last is selected again 0.17 s after the "more" row was
// tapped (when it still exists then), so that the detail pane's row stays marked.
// The nib gives the "more" cell through the outlet "moreCell". Main thread only; the delayed
// reselection holds the screen until it has run.
#include <memory>
#include <optional>

#include "Classes/controllers/base/KPLLoadingZebraTableViewController.h"
#include "Classes/views/KPLMoreCell.h"

class KPLLoadingZebraPagedTableViewController : public KPLLoadingZebraTableViewController {
public:
    NS_CLASS_NAME(KPLLoadingZebraPagedTableViewController)
    static constexpr double kReselectionDelay = 0.17;

    explicit KPLLoadingZebraPagedTableViewController(std::string nibName = "", std::string bundleName = "");

    const std::shared_ptr<KPLMoreCell>& moreCell() const { return moreCell_; }
    void setMoreCell(std::shared_ptr<KPLMoreCell> cell) { moreCell_ = std::move(cell); }
    const std::optional<ui::IndexPath>& indexPathSelectUntilMore() const { return indexPathSelectUntilMore_; }

    // --- Hooks ---
    virtual int numberOfSectionsOfContent() { return 0; }
    virtual int numberOfRowsOfContentInSection(int) { return 0; }
    virtual std::shared_ptr<ui::TableViewCell> cellForContentAtIndexPath(ui::IndexPath);
    virtual void didSelectContentAtIndexPath(ui::IndexPath) {}
    virtual int indexOfMoreSection() { return -1; }
    virtual bool shouldDisplayMoreRow() { return true; }

    bool isMoreSection(int section) { return section == indexOfMoreSection(); }
    // Will-load 5, then load 5.
    void didSelectMore();
    // YES on the tablet only.
    bool restoresSelectionAfterSelectingMoreCell();
    // The more cell's spinner shows (and the selected row is deselected, animated) or hides.
    void showMoreLoading(bool loading);

    int numberOfSectionsInTableView(ui::TableView&) override;
    int tableViewNumberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;

    void showLoadingContentsForReason(KPLLoadingContentsReason reason) override;
    void showLoadedContents() override;
    void showLoadingContentsErrorWithMessage(const std::string& message) override;

private:
    std::shared_ptr<KPLMoreCell> moreCell_;
    std::optional<ui::IndexPath> indexPathSelectUntilMore_;
};
