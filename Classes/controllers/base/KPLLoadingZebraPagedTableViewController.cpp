/*
 * Splits the table's sections into two kinds: the one named by indexOfMoreSection is answered
 * here, the others go to the content hooks. A tap on the more row runs didSelectMore, which makes
 * the base class's pair of load calls, and the overridden show methods start or stop the row's
 * spinner after the parent has updated its own display. The last content selection is kept between
 * taps so that it can be put back after the more row was tapped.
 */
#include "Classes/controllers/base/KPLLoadingZebraPagedTableViewController.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Device.h"

KPLLoadingZebraPagedTableViewController::KPLLoadingZebraPagedTableViewController(std::string nibName, std::string bundleName)
    : KPLLoadingZebraTableViewController(std::move(nibName), std::move(bundleName)) {
    // moreCell_ stays null until the nib or setMoreCell fills it, so its users below check it
    // first.
    registerOutlet("moreCell", moreCell_);
}

std::shared_ptr<ui::TableViewCell> KPLLoadingZebraPagedTableViewController::cellForContentAtIndexPath(ui::IndexPath) {
    return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "");
}

void KPLLoadingZebraPagedTableViewController::didSelectMore() {
    willLoadContentsForReason(KPLLoadingContentsReasonMore);
    loadContentsForReason(KPLLoadingContentsReasonMore);
}

bool KPLLoadingZebraPagedTableViewController::restoresSelectionAfterSelectingMoreCell() { return ui::isPad(); }

void KPLLoadingZebraPagedTableViewController::showMoreLoading(bool loading) {
    if (moreCell_) {
        if (auto spinner = moreCell_->spinner()) {
            if (loading) {
                spinner->startAnimating();
                spinner->setHidden(false);
            } else {
                spinner->stopAnimating();
                spinner->setHidden(true);
            }
        }
    }
    // Only the start of a load clears the selection; when loading ends, a row selected in the
    // meantime stays selected.
    if (!loading) return;
    if (auto table = tableView()) {
        if (auto selected = table->indexPathForSelectedRow()) table->deselectRowAtIndexPath(*selected, true);
    }
}

int KPLLoadingZebraPagedTableViewController::numberOfSectionsInTableView(ui::TableView&) {
    // The extra section is counted even when its row is hidden, so section indexes do not shift.
    // With 2 content sections the table has 3, and a more section placed last has index 2.
    return numberOfSectionsOfContent() + 1;
}

int KPLLoadingZebraPagedTableViewController::tableViewNumberOfRowsInSection(ui::TableView&, int section) {
    if (isMoreSection(section)) return shouldDisplayMoreRow() ? 1 : 0;
    return numberOfRowsOfContentInSection(section);
}

std::shared_ptr<ui::TableViewCell> KPLLoadingZebraPagedTableViewController::tableViewCellForRowAtIndexPath(ui::TableView&,
                                                                                                         ui::IndexPath indexPath) {
    // Without a more cell the path falls through to the content hook, which must then cope with
    // the more section's index.
    if (isMoreSection(indexPath.section) && shouldDisplayMoreRow() && moreCell_) return moreCell_;
    return cellForContentAtIndexPath(indexPath);
}

void KPLLoadingZebraPagedTableViewController::tableViewDidSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) {
    if (isMoreSection(indexPath.section)) {
        // Empty until a content row has been selected; then nothing is restored.
        std::optional<ui::IndexPath> previous = indexPathSelectUntilMore_;
        didSelectMore();
        if (restoresSelectionAfterSelectingMoreCell() && previous) {
            // The shared pointer captured below keeps the screen alive until the delayed block has
            // run.
            auto self = std::static_pointer_cast<KPLLoadingZebraPagedTableViewController>(sharedController());
            ns::RunLoop::main().performAfter(kReselectionDelay, [self, previous] {
                // The rows may have changed meanwhile (a new first page): only a row that still
                // exists is selected again.
                auto table = self->tableView();
                if (!table || !self->tableContainsIndexPath(previous)) return;
                table->selectRowAtIndexPath(previous, false, ui::TableViewScrollPosition::None);
            });
        }
        return;
    }
    if (restoresSelectionAfterSelectingMoreCell()) indexPathSelectUntilMore_ = indexPath;
    didSelectContentAtIndexPath(indexPath);
}

void KPLLoadingZebraPagedTableViewController::showLoadingContentsForReason(KPLLoadingContentsReason reason) {
    KPLLoadingZebraTableViewController::showLoadingContentsForReason(reason);
    // Any other reason passes false, which also stops a spinner left turning by an earlier page
    // load.
    showMoreLoading(reason == KPLLoadingContentsReasonMore);
}

void KPLLoadingZebraPagedTableViewController::showLoadedContents() {
    KPLLoadingZebraTableViewController::showLoadedContents();
    showMoreLoading(false);
}

void KPLLoadingZebraPagedTableViewController::showLoadingContentsErrorWithMessage(const std::string& message) {
    KPLLoadingZebraTableViewController::showLoadingContentsErrorWithMessage(message);
    showMoreLoading(false);
}
