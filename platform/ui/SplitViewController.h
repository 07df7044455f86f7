#pragma once
// ui::SplitViewController: the tablet's master and detail screens side by side. Keeps of the
// original: the two controllers, the master shown in landscape and hidden in portrait (unless the
// delegate says otherwise), the delegate's will-hide call with a bar button item and a popover
// controller that shows the master, its will-show call when the master comes back, the call before
// that popover presents the master, every orientation allowed. The master is 320 pt wide.
// Main thread only.
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/BarItems.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/ViewController.h"

namespace ui {

class SplitViewController;

class SplitViewControllerDelegate {
public:
    virtual ~SplitViewControllerDelegate() = default;
    virtual void splitViewControllerWillHideViewController(SplitViewController&, ViewController& /*master*/,
                                                           BarButtonItem& /*item*/, PopoverController& /*popover*/) {}
    virtual void splitViewControllerWillShowViewController(SplitViewController&, ViewController& /*master*/,
                                                           BarButtonItem& /*item*/) {}
    virtual void splitViewControllerPopoverWillPresentViewController(SplitViewController&, PopoverController&,
                                                                     ViewController&) {}
    // nullopt: not implemented (the master hides in portrait).
    virtual std::optional<bool> splitViewControllerShouldHideViewController(SplitViewController&, ViewController&,
                                                                            InterfaceOrientation) {
        return std::nullopt;
    }
};

class SplitViewController : public ViewController {
public:
    NS_CLASS_NAME(UISplitViewController)
    SplitViewController();
    ~SplitViewController() override;

    // [master, detail].
    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return controllers_; }
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers);
    ViewController* masterViewController() const { return controllers_.empty() ? nullptr : controllers_[0].get(); }
    ViewController* detailViewController() const { return controllers_.size() < 2 ? nullptr : controllers_[1].get(); }
    // Held weakly.
    void setDelegate(const std::shared_ptr<SplitViewControllerDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<SplitViewControllerDelegate> delegate() const { return delegate_.lock(); }
    bool presentsWithGesture() const { return presentsWithGesture_; }
    void setPresentsWithGesture(bool presents) { presentsWithGesture_ = presents; }

    bool isMasterHidden() const { return masterHidden_; }
    // The item that shows the master in its popover while the master is hidden.
    const std::shared_ptr<BarButtonItem>& masterBarButtonItem();
    const std::shared_ptr<PopoverController>& masterPopoverController();

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void willAnimateRotationToInterfaceOrientation(InterfaceOrientation orientation, double duration) override;
    std::vector<ViewController*> appearanceChildren() const override;
    void layoutChildViews() override;
    InterfaceOrientationMask supportedInterfaceOrientations() const override { return kInterfaceOrientationMaskAll; }
    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation) const override { return true; }

private:
    void updateMasterVisibility(InterfaceOrientation orientation);
    void showMasterInPopover();
    // Gives the loaded views of the two panes of `panes` their frames side by side.
    void placePanes(const std::vector<std::shared_ptr<ViewController>>& panes);

    std::vector<std::shared_ptr<ViewController>> controllers_;
    std::weak_ptr<SplitViewControllerDelegate> delegate_;
    bool presentsWithGesture_ = true;
    bool masterHidden_ = false;
    bool decided_ = false;
    std::shared_ptr<BarButtonItem> masterItem_;
    std::shared_ptr<PopoverController> masterPopover_;
};

}  // namespace ui
