#pragma once
// KPLPhotogalleryDownloadViewController: the first of the two screens that save a whole album to the
// photo library: a grouped table of the three qualities (low, medium, high) under a header; a row
// pushes the progress screen for that quality, Abort ends the screens through the delegate.
// Main thread only.
#include <memory>
#include <string>

#include "Classes/Models/Album/KPLAlbum.h"
#include "Classes/controllers/media/KPLPhotogalleryDownloadDelegate.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

class KPLPhotogalleryDownloadViewController : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    NS_CLASS_NAME(KPLPhotogalleryDownloadViewController)
    static constexpr const char* kQualityCellIdentifier = "QualityCell";
    static constexpr int kCaptionLabelTag = 22;
    static constexpr int kLineViewTag = 77;

    static std::shared_ptr<KPLPhotogalleryDownloadViewController> initWithDelegate(
        const std::shared_ptr<KPLPhotogalleryDownloadDelegate>& delegate, std::shared_ptr<KPLAlbum> album);
    ~KPLPhotogalleryDownloadViewController() override;

    std::shared_ptr<KPLPhotogalleryDownloadDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<KPLPhotogalleryDownloadDelegate>& delegate) { delegate_ = delegate; }
    const std::shared_ptr<KPLAlbum>& album() const { return album_; }
    void setAlbum(std::shared_ptr<KPLAlbum> album) { album_ = std::move(album); }
    std::shared_ptr<ui::TableView> tableView() const { return tableView_; }

    // The row's caption ("Low", "Medium", "High") and quality (rows past 2 give 2).
    static std::string captionForCellAtIndexPath(ui::IndexPath indexPath);
    static KPLPhotoQuality qualityForCellAtIndexPath(ui::IndexPath indexPath);
    std::shared_ptr<ui::TableViewCell> createOrDequeueQualityCell();
    void configureQualityCell(ui::TableViewCell& cell, ui::IndexPath atIndexPath);
    void setupNavigationBar();
    void abortButtonPressed();
    void abort();

    void loadView() override;
    void viewDidLoad() override;

    int tableViewNumberOfRowsInSection(ui::TableView&, int) override { return 3; }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    void tableViewWillDisplayCell(ui::TableView&, ui::TableViewCell& cell, ui::IndexPath indexPath) override;
    std::optional<cg::Float> tableViewHeightForHeaderInSection(ui::TableView&, int) override { return 40; }
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView& tableView, int section) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;

private:
    std::weak_ptr<KPLPhotogalleryDownloadDelegate> delegate_;
    std::shared_ptr<KPLAlbum> album_;
    std::shared_ptr<ui::TableView> tableView_;
};
