#pragma once
// KPLYouTubeVideoViewController: the player page of one video: the in-app browser loading the
// video's page (no web controls, advertising on, the white spinner, the page's title once loaded).
// On the phone it is presented with a Done button that asks the delegate to dismiss it; on the
// tablet it fills the detail pane, where the coordinator drives its master button and saves and
// restores it through its instance state ("videoURL"). A video without page address loads nothing.
// Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "Classes/Models/InstanceState/KPLInstanceState.h"
#include "Classes/controllers/base/JXWebViewController.h"
#include "Classes/controllers/base/KPLiPadDetailViewController.h"

class KPLYouTubeVideoViewController;

class KPLYouTubeVideoViewControllerDelegate {
public:
    virtual ~KPLYouTubeVideoViewControllerDelegate() = default;
    virtual void youTubeVideoViewControllerDidFinish(KPLYouTubeVideoViewController& page) = 0;
};

class KPLYouTubeVideoViewController : public JXWebViewController, public KPLiPadDetailViewController {
public:
    NS_CLASS_NAME(KPLYouTubeVideoViewController)
    static constexpr const char* kVideoURLKey = "videoURL";

    static std::shared_ptr<KPLYouTubeVideoViewController> initWithVideoURL(const std::optional<ns::URL>& videoURL);
    // The page of the state's "videoURL" (a page without address when the state has none).
    static std::shared_ptr<KPLYouTubeVideoViewController> initWithInstanceState(const KPLInstanceState& state);
    ~KPLYouTubeVideoViewController() override;

    const std::optional<ns::URL>& videoURL_() const { return videoURL__; }
    std::shared_ptr<KPLYouTubeVideoViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<KPLYouTubeVideoViewControllerDelegate>& delegate) { delegate_ = delegate; }

    // --- The tablet's detail pane ---
    ui::ViewController& detailScreen() override { return *this; }
    // Sets the page up for the state's "videoURL"; used by the coordinator on an object the class
    // registry made.
    bool restoreWithInstanceState(const KPLInstanceState& state) override;
    std::shared_ptr<KPLInstanceState> instanceState() override;
    // The master button, titled, as the left item while it is to be shown; no left item otherwise.
    void layoutMasterBarButtonItem() override;
    void willDisplayMasterPopover() override {}

    void doneButtonPressed_();

    ui::InterfaceOrientationMask supportedInterfaceOrientations() const override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const override;
    void didRotateFromInterfaceOrientation(ui::InterfaceOrientation from) override;
    cg::Color contentViewBackgroundColor() override { return cg::Color::white(); }
    cg::Color advertisingViewBackgroundColor() override { return cg::Color::white(); }

private:
    void setUpWithVideoURL(const std::optional<ns::URL>& videoURL);

    std::optional<ns::URL> videoURL__;
    std::weak_ptr<KPLYouTubeVideoViewControllerDelegate> delegate_;
};
