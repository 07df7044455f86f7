/*
 * Keeps a stack of view controllers and shows the top one's view in a container, between a
 * navigation bar and a toolbar. Pushes, pops and stack replacements change stack_ first, then hand
 * the new top and the removed controllers to transition(), which swaps the views;
 * finishTransition() ends the appearance calls, releases the removed controllers and tells the
 * delegate. stack_ is what should show and shownChild_ what does show, and the two differ while a
 * change is under way. Until the container's view is loaded no child view is inserted; loadView()
 * puts it in later.
 */
#include "platform/ui/NavigationController.h"

#include <algorithm>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/ContainerView.h"
#include "platform/ui/Screen.h"

namespace ui {

NavigationController::NavigationController() = default;
NavigationController::~NavigationController() = default;

std::shared_ptr<NavigationController> NavigationController::initWithRootViewController(
    const std::shared_ptr<ViewController>& root) {
    // A shared_ptr must own the controller before its root is set, since transition() reaches it
    // through weak_from_this(), which is still empty inside a constructor.
    auto nav = std::make_shared<NavigationController>();
    nav->setRootViewController(root);
    return nav;
}

void NavigationController::setRootViewController(const std::shared_ptr<ViewController>& root) {
    // Replaces the whole stack without animation; a null root leaves the stack as it is.
    if (root) setViewControllers({root}, false);
}

const std::shared_ptr<NavigationBar>& NavigationController::navigationBar() {
    if (!navigationBar_) {
        navigationBar_ = std::make_shared<NavigationBar>();
        // The controller owns the bar and the bar its handler, so the handler holds the controller
        // weakly; a strong pointer would close a cycle that keeps both alive.
        std::weak_ptr<ns::Object> weak = weak_from_this();
        navigationBar_->setBackHandler([weak] {
            if (auto self = std::static_pointer_cast<NavigationController>(weak.lock())) self->popViewControllerAnimated(true);
        });
        // navigationBar_ is set by now, so this gives the new bar the items of a stack that was
        // built before it.
        syncBars();
    }
    return navigationBar_;
}

const std::shared_ptr<Toolbar>& NavigationController::toolbar() {
    if (!toolbar_) {
        toolbar_ = std::make_shared<Toolbar>();
        syncBars();
    }
    return toolbar_;
}

void NavigationController::loadView() {
    auto container = std::make_shared<ContainerView>(Screen::mainScreen().bounds());
    std::weak_ptr<ns::Object> weak = weak_from_this();
    container->setLayoutHandler([weak] {
        if (auto self = std::static_pointer_cast<NavigationController>(weak.lock())) self->layoutChildViews();
    });
    container->setAutoresizingMask(kAutoresizingFlexibleWidth | kAutoresizingFlexibleHeight);
    setView(container);
    container->addSubview(navigationBar());
    container->addSubview(toolbar());
    if (shownChild_) {
        // Loading the child's view may push another screen (a root that opens its saved screen in
        // its viewDidLoad): only the child shown once it has loaded goes in.
        auto child = shownChild_;
        const auto& childView = child->view();
        // Index 0 puts the view behind the bars, so that a translucent navigation bar can lie over
        // it.
        if (shownChild_ == child) container->insertSubview(childView, 0);
    }
    layoutChildViews();
}

void NavigationController::layoutChildViews() {
    auto& v = viewIfLoaded();
    if (!v) return;
    cg::Rect b = v->bounds();
    // Bars not made yet are skipped. Both are 44 high: in a container of 320 by 480 the toolbar
    // gets (0, 436, 320, 44).
    if (navigationBar_) {
        navigationBar_->setHidden(navigationBarHidden_);
        navigationBar_->setFrame(cg::Rect(0, 0, b.width(), 44));
    }
    if (toolbar_) {
        toolbar_->setHidden(toolbarHidden_);
        toolbar_->setFrame(cg::Rect(0, b.height() - 44, b.width(), 44));
    }
    if (shownChild_) placeChildView(*shownChild_);
}

void NavigationController::placeChildView(ViewController& child) {
    auto& v = viewIfLoaded();
    auto& childView = child.viewIfLoaded();
    if (!v || !childView) return;
    // With a container 480 high and both bars shown and opaque, top is 44 and bottom 436, so the
    // child is 392 high; a translucent navigation bar leaves top at 0 and gives 436.
    cg::Rect b = v->bounds();
    cg::Float top = 0, bottom = b.height();
    if (navigationBar_) {
        // A translucent bar lies over the top screen's view, which then starts under it.
        const bool translucent = navigationBar_->isTranslucent() || navigationBar_->barStyle() == BarStyle::BlackTranslucent;
        if (!navigationBarHidden_ && !translucent) top = 44;
    }
    if (toolbar_ && !toolbarHidden_) bottom -= 44;
    // In a container lower than its bars bottom falls below top (a height of 60 gives 16 and 44),
    // and the child's height is then held at 0.
    childView->setFrame(cg::Rect(0, top, b.width(), std::max(0.f, bottom - top)));
    childView->setAutoresizingMask(kAutoresizingFlexibleWidth | kAutoresizingFlexibleHeight);
}

ViewController* NavigationController::visibleViewController() const {
    // What this controller presents itself comes before what its top controller presents.
    if (presentedViewController()) return presentedViewController();
    ViewController* top = topViewController();
    if (!top) return nullptr;
    if (ViewController* p = top->presentedViewController()) return p;
    return top;
}

std::vector<ViewController*> NavigationController::appearanceChildren() const {
    // The child on show, not the top of the stack, which has already changed when a transition has
    // yet to swap the views.
    if (shownChild_) return {shownChild_.get()};
    return {};
}

void NavigationController::adopt(const std::shared_ptr<ViewController>& controller) {
    // setViewControllers() adopts its whole new stack, and controllers that stay in it must not be
    // added or told of the move a second time.
    if (controller->parentViewController() == this) return;
    addChildViewController(controller);
    controller->didMoveToParentViewController(this);
}

void NavigationController::release(const std::shared_ptr<ViewController>& controller) {
    if (controller->parentViewController() != this) return;
    // A controller removed by one change may be back on the stack when that change finishes,
    // because setViewControllers() stores the new stack before transition() ends the old
    // transition. It then has to stay a child.
    if (std::find(stack_.begin(), stack_.end(), controller) != stack_.end()) return;
    controller->willMoveToParentViewController(nullptr);
    controller->removeFromParentViewController();
}

void NavigationController::syncBars() {
    if (navigationBar_) {
        std::vector<std::shared_ptr<NavigationItem>> items;
        // Items go in from the bottom of the stack to the top, so the last one belongs to the top
        // controller.
        for (auto& c : stack_) items.push_back(c->navigationItem());
        navigationBar_->setItems(std::move(items));
    }
    if (toolbar_) {
        ViewController* top = topViewController();
        // An empty stack clears the toolbar, so the items of the last screen do not linger.
        toolbar_->setItems(top ? top->toolbarItems() : std::vector<std::shared_ptr<BarButtonItem>>{});
    }
}

void NavigationController::toolbarItemsChanged(ViewController* child) {
    // A covered controller needs no update now: the transition that brings it to the top runs
    // syncBars() again.
    if (child == topViewController()) syncBars();
}

void NavigationController::transition(std::shared_ptr<ViewController> to, std::vector<std::shared_ptr<ViewController>> removed,
                                      bool animated) {
    // The delegate and appearance calls below may drop the last outside reference to this
    // controller; self keeps it alive until the return.
    auto self = std::static_pointer_cast<NavigationController>(weak_from_this().lock());
    // The transition fields have room for one transition, so an earlier one is ended before they
    // are overwritten.
    finishTransition();
    if (to && viewIfLoaded()) {
        // Its view goes in the container: loaded first, as it may push a screen of its own (a root
        // that opens its saved screen in viewDidLoad), whose transition then stands for this one.
        to->view();
        if (topViewController() != to.get()) {
            for (auto& r : removed) release(r);
            return;
        }
    }
    // Leaving is the screen shown now, which is not the old top when that one never came to show.
    const auto from = shownChild_;
    // While this controller is not on screen its children get no begin calls here and nothing is
    // animated, so the transition finishes before this method returns.
    bool shown = appearState() == AppearState::Appeared || appearState() == AppearState::Appearing;
    if (!shown) animated = false;
    if (to) {
        if (auto d = delegate()) d->navigationControllerWillShowViewController(*this, *to, animated);
    }
    if (shown && from && from != to) from->beginAppearanceTransition(false, animated);
    // As on the device, the screen that comes in has its size in the container before it is told
    // it will appear, whichever way the window stands: what it lays out then is what it shows.
    if (to && from != to) placeChildView(*to);
    if (shown && to && from != to) to->beginAppearanceTransition(true, animated);
    if (auto& v = viewIfLoaded()) {
        // The old view is taken out only while it still sits in this container; one that has moved
        // elsewhere is left there.
        if (from && from != to && from->viewIfLoaded() && from->viewIfLoaded()->superview() == v.get()) {
            from->viewIfLoaded()->removeFromSuperview();
        }
        if (to) v->insertSubview(to->view(), 0);
    }
    // Must come before layoutChildViews(), which places the view of shownChild_.
    shownChild_ = to;
    syncBars();
    layoutChildViews();
    // When the same screen stays on top both fields are null, so finishTransition() ends no
    // appearance that was not begun.
    transitionFrom_ = from != to ? from : nullptr;
    transitionTo_ = from != to ? to : nullptr;
    transitionRemoved_ = std::move(removed);
    transitionAnimated_ = animated;
    // One counter serves all navigation controllers, and each transition takes the next number as
    // its own.
    static unsigned generation = 0;
    unsigned mine = ++generation;
    transitionInFlight_ = mine;
    if (animated) {
        std::weak_ptr<ns::Object> weak = weak_from_this();
        ns::RunLoop::main().performAfter(kNavigationTransitionDuration, [weak, mine] {
            auto nav = std::static_pointer_cast<NavigationController>(weak.lock());
            // A transition cut short leaves 0 or a later number in the field, so its late timer
            // does nothing: if 7 is interrupted by 8, the timer of 7 finds 8 and stops.
            if (nav && nav->transitionInFlight_ == mine) nav->finishTransition();
        });
    } else {
        finishTransition();
    }
}

void NavigationController::finishTransition() {
    if (!transitionInFlight_) return;
    auto self = std::static_pointer_cast<NavigationController>(weak_from_this().lock());
    transitionInFlight_ = 0;
    // The fields are emptied into locals before anyone is called, as a callback may start a
    // transition that fills them again.
    auto from = std::move(transitionFrom_);
    auto to = std::move(transitionTo_);
    auto removed = std::move(transitionRemoved_);
    transitionFrom_.reset();
    transitionTo_.reset();
    transitionRemoved_.clear();
    if (from) from->endAppearanceTransition();
    if (to) to->endAppearanceTransition();
    // Release waits until the appearance calls have ended, so a leaving child still has its parent
    // during them.
    for (auto& r : removed) release(r);
    if (to) {
        if (auto d = delegate()) d->navigationControllerDidShowViewController(*this, *to, transitionAnimated_);
    }
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated) {
    controllers.erase(std::remove(controllers.begin(), controllers.end(), nullptr), controllers.end());
    std::vector<std::shared_ptr<ViewController>> removed;
    for (auto& c : stack_) {
        // Compared against the old stack before it is overwritten: going from [A, B, C] to [A, D]
        // removes B and C, while A stays adopted.
        if (std::find(controllers.begin(), controllers.end(), c) == controllers.end()) removed.push_back(c);
    }
    stack_ = std::move(controllers);
    for (auto& c : stack_) adopt(c);
    // Without a title of its own the controller's tab shows its root's title.
    if (title().empty() && !stack_.empty() && !stack_.front()->title().empty()) {
        tabBarItem()->setTitle(stack_.front()->title());
    }
    auto newTop = stack_.empty() ? nullptr : stack_.back();
    transition(newTop, std::move(removed), animated);
}

void NavigationController::pushViewController(const std::shared_ptr<ViewController>& controller, bool animated) {
    // Pushing null, or a controller that already stands anywhere in the stack, does nothing.
    if (!controller || std::find(stack_.begin(), stack_.end(), controller) != stack_.end()) return;
    // Ended before the stack changes, so the callbacks of the earlier transition still see the
    // stack it led to.
    finishTransition();
    stack_.push_back(controller);
    adopt(controller);
    transition(controller, {}, animated);
}

std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated) {
    // The last controller cannot be popped; the caller gets null.
    if (stack_.size() < 2) return nullptr;
    finishTransition();
    auto popped = stack_.back();
    stack_.pop_back();
    transition(stack_.back(), {popped}, animated);
    return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewControllerAnimated(bool animated) {
    if (stack_.size() < 2) return {};
    return popToViewController(stack_.front().get(), animated);
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(const ViewController* controller,
                                                                                       bool animated) {
    auto it = std::find_if(stack_.begin(), stack_.end(), [&](const auto& c) { return c.get() == controller; });
    // Nothing is popped when the controller is not in the stack or is already its top.
    if (it == stack_.end() || it + 1 == stack_.end()) return {};
    finishTransition();
    // Copied out before the erase: popping [A, B, C] to A returns [B, C], in stack order.
    std::vector<std::shared_ptr<ViewController>> popped(it + 1, stack_.end());
    stack_.erase(it + 1, stack_.end());
    transition(stack_.back(), popped, animated);
    return popped;
}

void NavigationController::setNavigationBarHidden(bool hidden, bool) {
    navigationBarHidden_ = hidden;
    layoutChildViews();
}

void NavigationController::setToolbarHidden(bool hidden, bool) {
    toolbarHidden_ = hidden;
    // Makes the toolbar if there is none yet, so the layout below has one to show or hide.
    toolbar();
    layoutChildViews();
}

bool NavigationController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const {
    ViewController* top = topViewController();
    return top ? top->shouldAutorotateToInterfaceOrientation(orientation)
               : ViewController::shouldAutorotateToInterfaceOrientation(orientation);
}

}  // namespace ui
