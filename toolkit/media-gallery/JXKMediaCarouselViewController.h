#pragma once
// JXKMediaCarouselViewController: the gallery's page screen: a JXKMediaCarouselView full screen,
// titled "n of m" after the page in view, whose bars (status and navigation) hide when the pages
// scroll or a movie plays full screen and come back on a tap. The controller drives the caption
// overlay itself, so overlay and bars go together.
//
// The completion block given at creation runs once, at the end of `viewDidLoad` (the thumbnails
// screen configures the carousel there); the first appearance then sets the bars, the overlay's
// insets and the page. It observes the movie player's full-screen notifications for its life.
// Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ViewController.h"
#include "toolkit/media-gallery/JXKMediaCarouselView.h"

class JXKMediaCarouselViewController : public ui::ViewController {
public:
    NS_CLASS_NAME(JXKMediaCarouselViewController)
    using Completion = std::function<void(JXKMediaCarouselViewController& controller)>;
    static constexpr double kBarsAnimationDuration = 0.3;

    static std::shared_ptr<JXKMediaCarouselViewController> initWithNibName(std::string nibName, std::string nibBundleName,
                                                                           Completion completion = {});
    explicit JXKMediaCarouselViewController(std::string nibName = "", std::string nibBundleName = "",
                                            Completion completion = {});
    ~JXKMediaCarouselViewController() override;

    const std::shared_ptr<JXKMediaCarouselView>& carouselView() const { return carouselView_; }
    void setCarouselView(std::shared_ptr<JXKMediaCarouselView> view) { carouselView_ = std::move(view); }
    bool managesBarsTransparency() const { return managesBarsTransparency_; }
    void setManagesBarsTransparency(bool manages) { managesBarsTransparency_ = manages; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const override;
    ui::InterfaceOrientationMask supportedInterfaceOrientations() const override;
    void willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration) override;
    void didRotateFromInterfaceOrientation(ui::InterfaceOrientation orientation) override;
    void willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration) override;

    // The title becomes "n of m" for the page in view, or nothing when no page is.
    void updateTitle();
    std::optional<std::string> localizedTitle_() const;

    virtual void attachHandlersToCarouselView(JXKMediaCarouselView& view);
    virtual void detachHandlersFromCarouselView(JXKMediaCarouselView& view);

    void setBarsHidden_(bool hidden, bool animated);
    // Both the navigation bar and the status bar are hidden.
    bool areBarsHidden_() const;
    cg::EdgeInsets carouselInset_() const;
    cg::EdgeInsets carouselInsetWithHiddenBars_(bool hidden) const;

private:
    void registerToMoviePlayerNotifications_();
    void unregisterFromMoviePlayerNotifications_();
    void moviePlayerWillEnterFullscreenNotification_();
    void moviePlayerDidExitFullscreenNotification_();

    std::shared_ptr<JXKMediaCarouselView> carouselView_;
    bool managesBarsTransparency_ = true;
    Completion completionHandler_;
    int prevStatusBarStyle_ = 0;
    int prevNavBarStyle_ = 0;
    bool viewWillAppearCalled_ = false;
    bool isRotating_ = false;
    bool fullscreenMoviePlayer_ = false;
    long mediaAssetIndexAfterCompletion_ = JXKMediaAssetIndexNotFound;
    ns::ObserverToken willEnterFullscreenObserver_;
    ns::ObserverToken didExitFullscreenObserver_;
};
