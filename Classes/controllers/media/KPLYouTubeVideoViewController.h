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
#include "Classes/controllers/JXWebViewController.h"
#include "platform/ui/PopoverController.h"

class KPLYouTubeVideoViewController;

class KPLYouTubeVideoViewControllerDelegate {
public:
    virtual ~KPLYouTubeVideoViewControllerDelegate() = default;
    virtual void youTubeVideoViewControllerDidFinish(KPLYouTubeVideoViewController& page) = 0;
};

class KPLYouTubeVideoViewController : public JXWebViewController {
public:
    NS_CLASS_NAME(KPLYouTubeVideoViewController)
    static constexpr const char* kVideoURLKey = "videoURL";

    static std::shared_ptr<KPLYouTubeVideoViewController> initWithVideoURL(const std::optional<ns::URL>& videoURL);
    static std::shared_ptr<KPLYouTubeVideoViewController> initWithInstanceState(KPLInstanceState& state);
    ~KPLYouTubeVideoViewController() override;

    std::shared_ptr<KPLInstanceState> instanceState() const;
    const std::optional<ns::URL>& videoURL_() const { return videoURL__; }
    std::shared_ptr<KPLYouTubeVideoViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<KPLYouTubeVideoViewControllerDelegate>& delegate) { delegate_ = delegate; }

    // The tablet's master button, set by the coordinator.
    const std::shared_ptr<ui::PopoverController>& masterPopoverController() const { return masterPopoverController_; }
    void setMasterPopoverController(std::shared_ptr<ui::PopoverController> popover) { masterPopoverController_ = std::move(popover); }
    const std::shared_ptr<ui::BarButtonItem>& masterBarButtonItem() const { return masterBarButtonItem_; }
    void setMasterBarButtonItem(std::shared_ptr<ui::BarButtonItem> item) { masterBarButtonItem_ = std::move(item); }
    bool showsMasterBarButtonItem() const { return showsMasterBarButtonItem_; }
    void setShowsMasterBarButtonItem(bool shows) { showsMasterBarButtonItem_ = shows; }
    const std::optional<std::string>& masterBarButtonItemTitle() const { return masterBarButtonItemTitle_; }
    // Stores the title and puts it on the current master button at once.
    void setMasterBarButtonItemTitle(std::optional<std::string> title);
    // The stored title on the master button, which becomes the left item.
    void layoutMasterBarButtonItem();
    void willDisplayMasterPopover() {}

    void doneButtonPressed_();

    ui::InterfaceOrientationMask supportedInterfaceOrientations() const override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const override;
    void didRotateFromInterfaceOrientation(ui::InterfaceOrientation from) override;
    cg::Color contentViewBackgroundColor() override { return cg::Color::white(); }
    cg::Color advertisingViewBackgroundColor() override { return cg::Color::white(); }

private:
    std::optional<ns::URL> videoURL__;
    std::weak_ptr<KPLYouTubeVideoViewControllerDelegate> delegate_;
    std::shared_ptr<ui::PopoverController> masterPopoverController_;
    std::shared_ptr<ui::BarButtonItem> masterBarButtonItem_;
    bool showsMasterBarButtonItem_ = false;
    std::optional<std::string> masterBarButtonItemTitle_;
};
