#pragma once
// JXKMediaThumbnailsViewController: the gallery's first screen: a JXKMediaThumbnailsView full
// screen under translucent black bars; a tapped thumbnail pushes a JXKMediaCarouselViewController
// on the same assets. Meant to be subclassed: a subclass calls the base first wherever it
// overrides, and configures each new carousel in `configureCarouselViewController` after the base.
//
// The completion block given at creation runs once, at the end of `viewDidLoad`, so a subclass's
// own set-up after calling the base sees it done. The bar styles found on the first appearance are
// restored when the screen disappears without pushing a carousel.
// Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/ViewController.h"
#include "toolkit/media-gallery/JXKMediaThumbnailsView.h"

class JXKMediaCarouselViewController;

class JXKMediaThumbnailsViewController : public ui::ViewController {
public:
    NS_CLASS_NAME(JXKMediaThumbnailsViewController)
    using Completion = std::function<void(JXKMediaThumbnailsViewController& controller)>;
    using CarouselConfigurator = std::function<void(JXKMediaCarouselViewController& carousel, long index)>;

    static std::shared_ptr<JXKMediaThumbnailsViewController> initWithNibName(std::string nibName, std::string nibBundleName,
                                                                             Completion completion = {});
    explicit JXKMediaThumbnailsViewController(std::string nibName = "", std::string nibBundleName = "",
                                              Completion completion = {});
    ~JXKMediaThumbnailsViewController() override;

    const std::shared_ptr<JXKMediaThumbnailsView>& thumbnailsView() const { return thumbnailsView_; }
    void setThumbnailsView(std::shared_ptr<JXKMediaThumbnailsView> view) { thumbnailsView_ = std::move(view); }
    bool managesBarsTransparency() const { return managesBarsTransparency_; }
    void setManagesBarsTransparency(bool manages) { managesBarsTransparency_ = manages; }
    // The last step of configuring each new carousel.
    CarouselConfigurator carouselConfigurator;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const override;
    ui::InterfaceOrientationMask supportedInterfaceOrientations() const override;
    void willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration) override;

    virtual void attachHandlersToThumbnailsView(JXKMediaThumbnailsView& view);
    virtual void detachHandlersFromThumbnailsView(JXKMediaThumbnailsView& view);
    // A carousel whose view, once loaded, shows the assets from the index (owned by the caller).
    std::shared_ptr<JXKMediaCarouselViewController> newCarouselViewControllerToShowMediaAssetAtIndex(long index);
    // The assets, the thumbnails already in memory, the position, the title, then the configurator.
    virtual void configureCarouselViewController(JXKMediaCarouselViewController& carousel, long index);
    // The status bar's height (its width in landscape) plus the navigation bar's.
    cg::Float topPadding_() const;

private:
    std::shared_ptr<JXKMediaThumbnailsView> thumbnailsView_;
    bool managesBarsTransparency_ = true;
    Completion completionHandler_;
    int prevStatusBarStyle_ = 0;
    int prevNavBarStyle_ = 0;
    bool viewWillAppearCalled_ = false;
    bool isPushingCarousel_ = false;
    bool hasTopPadding_ = false;
};
