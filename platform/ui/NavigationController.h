#pragma once
// ui::NavigationController: a stack of screens under a navigation bar, with an optional toolbar.
// Keeps of the original: push, pop, pop to root, pop to a controller, replacing the stack, the top
// and visible controllers, the bar's items following the stack (back button included), the
// toolbar showing the top controller's toolbar items, bar and toolbar hiding, a translucent bar
// lying over the top screen's view, tints, the delegate's
// will/did show calls, and the rotation defaults of the platform (the container's own policy).
// Differs: an animated push or pop ends on the clock after kNavigationTransitionDuration; a new
// push or pop finishes the transition in flight first. The back button of the bar pops.
// Main thread only.
#include <memory>
#include <vector>

#include "platform/ui/NavigationBar.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ViewController.h"

namespace ui {

class NavigationController;

class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void navigationControllerWillShowViewController(NavigationController&, ViewController&, bool /*animated*/) {}
    virtual void navigationControllerDidShowViewController(NavigationController&, ViewController&, bool /*animated*/) {}
};

class NavigationController : public ViewController {
public:
    NS_CLASS_NAME(UINavigationController)
    NavigationController();
    ~NavigationController() override;
    // A navigation controller with `root` at the bottom of its stack.
    static std::shared_ptr<NavigationController> initWithRootViewController(const std::shared_ptr<ViewController>& root);
    // For subclasses made with std::make_shared: puts `root` at the bottom of the stack.
    void setRootViewController(const std::shared_ptr<ViewController>& root);

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated = false);
    ViewController* topViewController() const { return stack_.empty() ? nullptr : stack_.back().get(); }
    // The top controller, or what it (or this controller) presents modally.
    ViewController* visibleViewController() const;

    void pushViewController(const std::shared_ptr<ViewController>& controller, bool animated);
    std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToRootViewControllerAnimated(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToViewController(const ViewController* controller, bool animated);
    bool isInTransition() const { return transitionInFlight_ != 0; }

    const std::shared_ptr<NavigationBar>& navigationBar();
    const std::shared_ptr<Toolbar>& toolbar();
    bool isNavigationBarHidden() const { return navigationBarHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    bool isToolbarHidden() const { return toolbarHidden_; }
    void setToolbarHidden(bool hidden, bool animated = false);

    // Held weakly.
    void setDelegate(const std::shared_ptr<NavigationControllerDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<NavigationControllerDelegate> delegate() const { return delegate_.lock(); }

    // Called by a child when its toolbar items change.
    void toolbarItemsChanged(ViewController* child);

    void loadView() override;
    std::vector<ViewController*> appearanceChildren() const override;
    void layoutChildViews() override;
    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const override;

private:
    // From the screen shown to `to`, which is the top of the stack.
    void transition(std::shared_ptr<ViewController> to, std::vector<std::shared_ptr<ViewController>> removed, bool animated);
    void finishTransition();
    // Gives a screen's view its frame in the container, between the bars it does not lie under.
    void placeChildView(ViewController& child);
    void syncBars();
    void adopt(const std::shared_ptr<ViewController>& controller);
    void release(const std::shared_ptr<ViewController>& controller);

    std::vector<std::shared_ptr<ViewController>> stack_;
    std::shared_ptr<NavigationBar> navigationBar_;
    std::shared_ptr<Toolbar> toolbar_;
    bool navigationBarHidden_ = false;
    bool toolbarHidden_ = true;
    std::weak_ptr<NavigationControllerDelegate> delegate_;
    // The transition in flight: the controllers still to end their appearance.
    unsigned transitionInFlight_ = 0;
    std::shared_ptr<ViewController> transitionFrom_;
    std::shared_ptr<ViewController> transitionTo_;
    std::vector<std::shared_ptr<ViewController>> transitionRemoved_;
    bool transitionAnimated_ = false;
    std::shared_ptr<ViewController> shownChild_;
};

}  // namespace ui
