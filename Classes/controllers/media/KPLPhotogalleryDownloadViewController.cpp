/*
 * Lets the user pick the image quality for saving an album, then hands over to the progress
 * screen. The table's row number doubles as the quality value, and both the caption and the
 * download are derived from it by the same method, so a row cannot promise one quality and fetch
 * another. Selecting a row passes the album, the quality and this screen's delegate to a new
 * progress screen and pushes it. Aborting on either screen therefore reaches the same delegate.
 */
#include "Classes/controllers/media/KPLPhotogalleryDownloadViewController.h"

#include <algorithm>

#include "Classes/additions/UIColor+KPLAdditions.h"
#include "Classes/additions/UIImageView+KPLAdditions.h"
#include "Classes/controllers/media/KPLPhotogalleryDownloadProgressViewController.h"
#include "Classes/views/KPLLocalizedString.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableViewCell.h"

// The chooser is created through make_shared because loadView and setupNavigationBar ask for a
// shared reference to it.
std::shared_ptr<KPLPhotogalleryDownloadViewController> KPLPhotogalleryDownloadViewController::initWithDelegate(
    const std::shared_ptr<KPLPhotogalleryDownloadDelegate>& delegate, std::shared_ptr<KPLAlbum> album) {
    auto chooser = std::make_shared<KPLPhotogalleryDownloadViewController>();
    chooser->setDelegate(delegate);
    chooser->setAlbum(std::move(album));
    return chooser;
}

KPLPhotogalleryDownloadViewController::~KPLPhotogalleryDownloadViewController() {
    // The table is missing if the view was never loaded. Otherwise its links are cleared, so that
    // a table still held elsewhere does not call back into a destroyed screen.
    if (tableView_) {
        tableView_->setDataSource(nullptr);
        tableView_->setDelegate(nullptr);
    }
}

// Goes through the quality instead of the row, so the caption follows the same clamping as the
// download. High is the default branch, which gives the function a result on all paths.
std::string KPLPhotogalleryDownloadViewController::captionForCellAtIndexPath(ui::IndexPath indexPath) {
    switch (qualityForCellAtIndexPath(indexPath)) {
        case KPLPhotoQualityLow: return KPLLocalizedString("PHOTO_QUALITY_LOW", "Low");
        case KPLPhotoQualityMedium: return KPLLocalizedString("PHOTO_QUALITY_MEDIUM", "Medium");
        default: return KPLLocalizedString("PHOTO_QUALITY_HIGH", "High");
    }
}

// Rows 0, 1 and 2 map to low, medium and high. Rows outside that range are pulled to the nearest
// end, so 5 gives high and -1 gives low; the section plays no part.
KPLPhotoQuality KPLPhotogalleryDownloadViewController::qualityForCellAtIndexPath(ui::IndexPath indexPath) {
    return std::clamp<KPLPhotoQuality>(indexPath.row, KPLPhotoQualityLow, KPLPhotoQualityHigh);
}

// The table itself is the screen's view. It is stored in tableView_ as well, which viewDidLoad
// uses without a null check, so it must be set here. The fixed frame is a starting size that the
// resizing mask lets grow or shrink.
void KPLPhotogalleryDownloadViewController::loadView() {
    tableView_ = std::make_shared<ui::TableView>(cg::Rect(0, 0, 320, 460), ui::TableViewStyle::Grouped);
    tableView_->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleHeight);
    auto self = std::static_pointer_cast<KPLPhotogalleryDownloadViewController>(sharedController());
    tableView_->setDataSource(self);
    tableView_->setDelegate(self);
    setView(tableView_);
}

void KPLPhotogalleryDownloadViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupNavigationBar();
    tableView_->setBackgroundColor(KPLAdditions::darkBackgroundColor());
    // A grouped table can bring a background view of its own, which would cover the colour set
    // above.
    tableView_->setBackgroundView(nullptr);
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
}

void KPLPhotogalleryDownloadViewController::setupNavigationBar() {
    // Held weakly because the button is owned by this screen's navigation item; a strong capture
    // would keep the screen alive.
    std::weak_ptr<KPLPhotogalleryDownloadViewController> weak =
        std::static_pointer_cast<KPLPhotogalleryDownloadViewController>(sharedController());
    navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::initWithTitle(
        KPLLocalizedString("ABORT", "Abort"), ui::BarButtonItemStyle::Bordered, [weak](ui::BarButtonItem&) {
            if (auto chooser = weak.lock()) chooser->abortButtonPressed();
        }));
    navigationItem()->setTitleView(KPLAdditions::imageViewOfNavigationBarLogo());
}

void KPLPhotogalleryDownloadViewController::abortButtonPressed() { abort(); }

// There is no work to stop at this stage, so aborting just tells the delegate, which takes the
// screen away.
void KPLPhotogalleryDownloadViewController::abort() {
    if (auto d = delegate()) d->photogalleryDownloadControllerDidFinish();
}

std::shared_ptr<ui::TableViewCell> KPLPhotogalleryDownloadViewController::createOrDequeueQualityCell() {
    // A reused cell already carries its caption label, so it is returned untouched; adding the
    // label here too would stack a new one at each reuse.
    if (auto cell = tableView_ ? tableView_->dequeueReusableCellWithIdentifier(kQualityCellIdentifier) : nullptr) return cell;
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kQualityCellIdentifier);
    auto label = std::make_shared<ui::Label>(cg::Rect(10, 0, 300, 44));
    label->setTag(kCaptionLabelTag);
    label->setFont(ui::Font::boldSystemFontOfSize(18));
    label->setBackgroundColor(cg::Color::clear());
    label->setTextColor(KPLAdditions::darkTitleColor());
    label->setShadowColor(KPLAdditions::lightTitleShadowColor());
    label->setShadowOffset({0, 1});
    label->setHighlightedTextColor(cg::Color::white());
    label->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleHeight);
    cell->contentView()->addSubview(label);
    return cell;
}

void KPLPhotogalleryDownloadViewController::configureQualityCell(ui::TableViewCell& cell, ui::IndexPath atIndexPath) {
    // The label is found by its tag, not kept in a member, because the cells come from the reuse
    // pool. The text is set each time since a reused cell still shows its former row's caption.
    if (auto* label = dynamic_cast<ui::Label*>(cell.contentView()->viewWithTag(kCaptionLabelTag))) {
        label->setText(captionForCellAtIndexPath(atIndexPath));
    }
}

std::shared_ptr<ui::TableViewCell> KPLPhotogalleryDownloadViewController::tableViewCellForRowAtIndexPath(ui::TableView&,
                                                                                                        ui::IndexPath indexPath) {
    auto cell = createOrDequeueQualityCell();
    configureQualityCell(*cell, indexPath);
    return cell;
}

void KPLPhotogalleryDownloadViewController::tableViewWillDisplayCell(ui::TableView&, ui::TableViewCell& cell, ui::IndexPath indexPath) {
    cell.setBackgroundColor(KPLAdditions::lightBackgroundColor());
    // The background view and the separating line are made at the cell's first display and found
    // again later, the line by its tag, so repeated displays do not pile up views.
    if (!cell.backgroundView()) cell.setBackgroundView(std::make_shared<ui::View>(cell.bounds()));
    const auto& background = cell.backgroundView();
    ui::View* line = background->viewWithTag(kLineViewTag);
    if (!line) {
        auto view = std::make_shared<ui::View>(cg::Rect(1, 0, 299, 1));
        view->setTag(kLineViewTag);
        view->setBackgroundColor(KPLAdditions::darkTitleShadowColor());
        background->addSubview(view);
        line = view.get();
    }
    // Decided at each display, not at creation: a cell first shown in row 0 hides its line and
    // must show it again when reused for row 2. The top row has no row above to be separated from.
    line->setHidden(indexPath.row == 0);
}

std::shared_ptr<ui::View> KPLPhotogalleryDownloadViewController::tableViewViewForHeaderInSection(ui::TableView& tableView, int) {
    auto header = std::make_shared<ui::View>(cg::Rect(0, 0, tableView.bounds().width(), 20));
    // Takes the table's own colour so the header blends in, or stays transparent when the table
    // has none.
    header->setBackgroundColor(tableView.backgroundColor().value_or(cg::Color::clear()));
    auto label = std::make_shared<ui::Label>(cg::Rect(15, 8, 0, 0));
    label->setText(KPLLocalizedString("CHOOSE_PHOTOGALLERY_DOWNLOAD_QUALITY", "Choose Quality"));
    label->setFont(ui::Font::boldSystemFontOfSize(16));
    label->setBackgroundColor(cg::Color::clear());
    label->setTextColor(KPLAdditions::lightTitleColor());
    label->setShadowColor(KPLAdditions::darkTitleShadowColor());
    label->setShadowOffset({0, 1});
    // The label starts with no size, takes the size of its translated text here, and is then put
    // back at 15, 8 with that width and height.
    label->sizeToFit();
    label->setFrame(cg::Rect(15, 8, label->frame().width(), label->frame().height()));
    header->addSubview(label);
    return header;
}

void KPLPhotogalleryDownloadViewController::tableViewDidSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) {
    auto progress = std::make_shared<KPLPhotogalleryDownloadProgressViewController>("", "KP&L");
    // The delegate, album and quality are set before the push, because the progress screen begins
    // downloading when its view loads. Each selection creates a fresh screen, as an aborted one
    // cannot be started again.
    progress->setDelegate(delegate());
    progress->setAlbum(album_);
    progress->setQuality(qualityForCellAtIndexPath(indexPath));
    // Without a navigation controller the new screen is released when this method returns, before
    // any download has begun.
    if (auto* navigation = navigationController()) navigation->pushViewController(progress, true);
}
