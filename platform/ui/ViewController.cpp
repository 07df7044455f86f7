/*
 * Runs the life of a screen: its view is loaded on first use, and it is told when it appears,
 * disappears or rotates, and can hold child screens or present another over itself. Appearance
 * goes in two steps, begin and end, which a container calls in pairs and which pass down to the
 * children whose views are inside this one. Presentation begins both sides, then a finish step,
 * run at once or after the transition time, ends them; dismissal mirrors it. Parents and
 * presenters are held weakly, children and presented controllers strongly, so ownership runs one
 * way.
 */
#include "platform/ui/ViewController.h"

#include <algorithm>
#include <cstdio>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SplitViewController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

namespace ui {
namespace {

// Plain pointers to the existing controllers: the constructor adds, the destructor removes. The
// list is created on first use, so it does not depend on the order of static initialization.
std::vector<ViewController*>& live() {
    static std::vector<ViewController*> controllers;
    return controllers;
}

// Whether a presented controller covers the whole screen (sheets do not, on the tablet).
bool coversTheScreen(const ViewController& presented) {
    return presented.modalPresentationStyle() == ModalPresentationStyle::FullScreen ||
           presented.modalPresentationStyle() == ModalPresentationStyle::CurrentContext || !isPad();
}

}  // namespace

ViewController::ViewController(std::string nibName, std::string nibBundleName)
    : nibName_(std::move(nibName)), nibBundleName_(std::move(nibBundleName)) {
    live().push_back(this);
    // Lets a nib connect the view by outlet name. It goes through setView, so the view's delegate
    // is set as well.
    registerOutlet<View>("view", [this](std::shared_ptr<View> v) { setView(std::move(v)); }, [this] { return view_; });
}

ViewController::~ViewController() {
    auto& l = live();
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
    for (auto& c : children_) c->parent_.reset();
    // The view may be held elsewhere and outlive the controller, so its plain pointer back is
    // cleared, unless another controller has taken the view over.
    if (view_ && view_->viewDelegate() == this) view_->setViewDelegate(nullptr);
}

std::vector<std::shared_ptr<ViewController>> ViewController::liveControllers() {
    std::vector<std::shared_ptr<ViewController>> out;
    for (ViewController* c : live()) {
        // A controller still under construction, already being destroyed, or not held by a shared
        // pointer gives null here and is skipped.
        if (auto s = std::static_pointer_cast<ViewController>(c->weak_from_this().lock())) out.push_back(std::move(s));
    }
    return out;
}

const std::shared_ptr<View>& ViewController::view() {
    // The flag stops recursion: a loadView that asks for view() gets the view as it stands,
    // possibly null, and does not start a second load.
    if (!view_ && !loadingView_) {
        loadingView_ = true;
        loadView();
        loadingView_ = false;
        if (!view_) {
            // Covers a loadView that set no view, such as a nib without the outlet, so viewDidLoad
            // can rely on having one.
            setView(std::make_shared<View>(Screen::mainScreen().bounds()));
        }
        viewDidLoad();
    }
    return view_;
}

void ViewController::setView(std::shared_ptr<View> view) {
    // The old view loses its delegate just when it still points here; another controller may have
    // claimed it.
    if (view_ && view_->viewDelegate() == this) view_->setViewDelegate(nullptr);
    view_ = std::move(view);
    if (view_) view_->setViewDelegate(this);
}

void ViewController::loadView() {
    // Without a nib name the class name is tried. When no such nib is found, a plain view is made
    // further down.
    std::string name = nibName_.empty() ? std::string(className()) : nibName_;
    if (auto nib = Nib::nibWithName(name, nibBundleName_)) {
        auto self = weak_from_this().lock();
        nib->instantiateWithOwner(self);
        if (!view_) {
            std::fprintf(stderr, "ui::ViewController: nib %s did not set the view outlet of %s\n", name.c_str(), className());
        }
        return;
    }
    cg::Rect frame = Screen::mainScreen().bounds();
    // Moves the top down and shortens the height by the same amount, so the bottom edge stays: a
    // 320 by 480 screen gives (0, 20, 320, 460).
    frame.origin.y = 20;
    frame.size.height -= 20;
    auto v = std::make_shared<View>(frame);
    v->setAutoresizingMask(kAutoresizingFlexibleWidth | kAutoresizingFlexibleHeight);
    setView(v);
}

// Children take part only when their view is loaded and lies inside this controller's view. It
// reads view_ directly, so asking does not load a view.
std::vector<ViewController*> ViewController::appearanceChildren() const {
    std::vector<ViewController*> out;
    if (!view_) return out;
    for (const auto& c : children_) {
        if (c->view_ && c->view_->isDescendantOfView(view_.get())) out.push_back(c.get());
    }
    return out;
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    // A hook may drop the last outside reference to this controller; this one keeps it alive to
    // the end of the call.
    auto keep = weak_from_this().lock();
    if (appearing) {
        // A repeated begin in the same direction does nothing, for the children too. A begin in
        // the other direction, made midway, turns the transition round.
        if (appearState_ == AppearState::Appeared || appearState_ == AppearState::Appearing) return;
        // Loads the view if needed, so viewDidLoad comes before viewWillAppear.
        view();
        appearState_ = AppearState::Appearing;
        viewWillAppear(animated);
    } else {
        if (appearState_ == AppearState::Disappeared || appearState_ == AppearState::Disappearing) return;
        appearState_ = AppearState::Disappearing;
        viewWillDisappear(animated);
    }
    // Records which children were begun, so that the end step reaches these and not ones added in
    // between.
    appearingChildren_.clear();
    for (ViewController* c : appearanceChildren()) {
        appearingChildren_.push_back(c);
        c->beginAppearanceTransition(appearing, animated);
    }
    // Kept for the end step, which takes no argument and hands the value to the viewDid hooks.
    lastTransitionAnimated_ = animated;
}

void ViewController::endAppearanceTransition() {
    auto keep = weak_from_this().lock();
    bool animated = lastTransitionAnimated_;
    if (appearState_ == AppearState::Appearing) {
        appearState_ = AppearState::Appeared;
        viewDidAppear(animated);
    } else if (appearState_ == AppearState::Disappearing) {
        appearState_ = AppearState::Disappeared;
        viewDidDisappear(animated);
    } else {
        // An end without a begin, or a second end, has no effect.
        return;
    }
    // Children may have gone while the transition ran: only those still ours are ended.
    auto started = std::move(appearingChildren_);
    // A moved-from vector is not guaranteed to be empty, so it is cleared before the children's
    // hooks run.
    appearingChildren_.clear();
    for (ViewController* c : started) {
        // Compares addresses without following the pointer, so a child that has since been
        // destroyed is skipped unharmed.
        bool stillChild = std::any_of(children_.begin(), children_.end(), [&](const auto& s) { return s.get() == c; });
        if (stillChild) c->endAppearanceTransition();
    }
}

void ViewController::setTitle(const std::string& title) {
    title_ = title;
    // Just the items that exist are updated; one made later takes title_ when it is created.
    if (navigationItem_) navigationItem_->setTitle(title);
    if (tabBarItem_) tabBarItem_->setTitle(title);
    // A navigation controller without a title of its own shows its root's title on its tab.
    if (auto* nav = dynamic_cast<NavigationController*>(parentViewController())) {
        // Applies when this controller is the first in the stack and the navigation controller has
        // no title.
        if (nav->title().empty() && !nav->viewControllers().empty() && nav->viewControllers().front().get() == this) {
            nav->tabBarItem()->setTitle(title);
            if (auto* tabs = nav->tabBarController()) tabs->tabBarItemsChanged();
        }
    }
}

const std::shared_ptr<NavigationItem>& ViewController::navigationItem() {
    if (!navigationItem_) navigationItem_ = std::make_shared<NavigationItem>(title_);
    return navigationItem_;
}

const std::shared_ptr<TabBarItem>& ViewController::tabBarItem() {
    if (!tabBarItem_) {
        tabBarItem_ = std::make_shared<TabBarItem>();
        tabBarItem_->setTitle(title_);
    }
    return tabBarItem_;
}

void ViewController::setTabBarItem(std::shared_ptr<TabBarItem> item) {
    tabBarItem_ = std::move(item);
    // The search begins at the parent, so a controller outside a tab bar just stores the item.
    if (auto* tabs = tabBarController()) tabs->tabBarItemsChanged();
}

void ViewController::setToolbarItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool) {
    toolbarItems_ = std::move(items);
    if (auto* nav = navigationController()) nav->toolbarItemsChanged(this);
}

void ViewController::setEditing(bool editing, bool) { editing_ = editing; }

void ViewController::setParent(ViewController* parent) {
    if (parent) {
        // Held weakly, because the parent owns the child and a strong link back would keep both
        // alive. A parent not owned by a shared pointer leaves the child without one.
        parent_ = std::static_pointer_cast<ViewController>(parent->weak_from_this().lock());
    } else {
        parent_.reset();
    }
}

void ViewController::addChildViewController(const std::shared_ptr<ViewController>& child) {
    if (!child || child.get() == this) return;
    // Adding a child again leaves its place and runs no hooks.
    if (child->parentViewController() == this) return;
    child->willMoveToParentViewController(this);
    // Leaves the old parent first, so a controller is listed under one parent at a time. This call
    // resets parent_, so setParent has to follow it.
    child->removeFromParentViewController();
    children_.push_back(child);
    child->setParent(this);
}

void ViewController::removeFromParentViewController() {
    ViewController* parent = parentViewController();
    if (!parent) return;
    // The parent's list may hold the last reference, and the hook below still needs the object.
    auto keep = weak_from_this().lock();
    auto& siblings = parent->children_;
    siblings.erase(std::remove_if(siblings.begin(), siblings.end(), [&](const auto& c) { return c.get() == this; }),
                   siblings.end());
    parent_.reset();
    didMoveToParentViewController(nullptr);
}

NavigationController* ViewController::navigationController() const {
    // Starts at the parent, so a navigation controller does not find itself but one further out.
    for (ViewController* p = parentViewController(); p; p = p->parentViewController()) {
        if (auto* n = dynamic_cast<NavigationController*>(p)) return n;
    }
    return nullptr;
}

TabBarController* ViewController::tabBarController() const {
    for (ViewController* p = parentViewController(); p; p = p->parentViewController()) {
        if (auto* t = dynamic_cast<TabBarController*>(p)) return t;
    }
    return nullptr;
}

SplitViewController* ViewController::splitViewController() const {
    for (ViewController* p = parentViewController(); p; p = p->parentViewController()) {
        if (auto* s = dynamic_cast<SplitViewController*>(p)) return s;
    }
    return nullptr;
}

ViewController* ViewController::rootAncestor() {
    ViewController* c = this;
    while (ViewController* p = c->parentViewController()) c = p;
    return c;
}

ViewController* ViewController::presentedViewController() const {
    // Looks up the parent chain, so a child also sees what its container presents; the nearest one
    // wins.
    for (const ViewController* c = this; c; c = c->parentViewController()) {
        if (c->presented_) return c->presented_.get();
    }
    return nullptr;
}

ViewController* ViewController::presentingViewController() const {
    for (const ViewController* c = this; c; c = c->parentViewController()) {
        if (auto p = c->presenting_.lock()) return p.get();
    }
    return nullptr;
}

void ViewController::presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                                           std::function<void()> completion) {
    if (!controller) return;
    // Looks at this controller's own presentation alone. The refused call does not run its
    // completion.
    if (presented_) {
        std::fprintf(stderr, "ui::ViewController: %s is already presenting %s; presentation of %s ignored\n", className(),
                     presented_->className(), controller->className());
        return;
    }
    auto self = std::static_pointer_cast<ViewController>(weak_from_this().lock());
    presented_ = controller;
    controller->presenting_ = self;
    // The outermost container is what gets covered, even when a child deep inside presents.
    ViewController* covered = rootAncestor();
    bool fullScreen = coversTheScreen(*controller);
    Window* window = covered->view_ ? covered->view_->window() : nullptr;
    // Loads the view before its frame is set. With no window the view is not added anywhere, yet
    // the appearance steps still run.
    auto& v = controller->view();
    if (window) {
        // A sheet has a frame of its own; a controller that covers the screen gets the application
        // frame.
        v->setFrame(controller->sheetFrame(*window).value_or(window->applicationFrame()));
        v->setAutoresizingMask(kAutoresizingFlexibleWidth | kAutoresizingFlexibleHeight);
        window->addSubview(v);
        // A screen that cannot be shown in the interface's orientation turns it as it prefers.
        if (fullScreen) window->attemptRotationToDeviceOrientation();
    }
    // The covered screen is told first that it goes, then the new one that it comes; finish ends
    // them in the same order. Under a sheet the covered screen stays visible and hears nothing.
    if (fullScreen) covered->beginAppearanceTransition(false, animated);
    controller->beginAppearanceTransition(true, animated);
    // Holds both controllers strongly, so they survive until a delayed finish has run.
    auto finish = [self, controller, fullScreen, window, completion = std::move(completion)] {
        // Looked up again, as the presenter may have been moved to another container during the
        // animation.
        ViewController* coveredNow = self->rootAncestor();
        if (fullScreen) {
            coveredNow->endAppearanceTransition();
            if (window && coveredNow->view_ && coveredNow->view_->superview() == window) {
                // The covered view leaves the window while it is hidden; this reference keeps it
                // for finishDismissal to put back.
                self->presentationHost_ = coveredNow->view_;
                coveredNow->view_->removeFromSuperview();
            }
        }
        controller->endAppearanceTransition();
        if (completion) completion();
    };
    if (animated) {
        ns::RunLoop::main().performAfter(kModalTransitionDuration, finish);
    } else {
        finish();
    }
}

std::optional<cg::Rect> ViewController::sheetFrame(const Window& window) const {
    if (coversTheScreen(*this)) return std::nullopt;
    cg::Rect frame = window.applicationFrame();
    // With an application frame of (0, 20, 768, 1004) a form sheet lands at (384 - 270, 522 -
    // 310), so its frame is (114, 212, 540, 620).
    cg::Size size = modalPresentationStyle_ == ModalPresentationStyle::FormSheet ? cg::Size{540, 620} : cg::Size{768, frame.height()};
    return cg::Rect(frame.midX() - size.width / 2, frame.midY() - size.height / 2, size.width, size.height);
}

void ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
    ViewController* holder = nullptr;
    // First the nearest controller, from this one upwards, that presents something: called on a
    // presenter, it closes what lies above.
    for (ViewController* c = this; c; c = c->parentViewController()) {
        if (c->presented_) {
            holder = c;
            break;
        }
    }
    if (!holder) {
        // Nothing is presented from this chain, so the screen itself was perhaps presented; its
        // presenter then does the dismissal. The link sits on the outermost container, hence
        // rootAncestor.
        if (auto p = rootAncestor()->presenting_.lock()) holder = p.get();
    }
    if (!holder) {
        // With nothing to dismiss, the completion still runs, at once.
        if (completion) completion();
        return;
    }
    holder->finishDismissal(animated, std::move(completion));
}

void ViewController::finishDismissal(bool animated, std::function<void()> completion) {
    auto self = std::static_pointer_cast<ViewController>(weak_from_this().lock());
    auto presented = presented_;
    if (!presented) return;
    // Whatever the presented screen presents goes first.
    if (presented->presented_) presented->finishDismissal(false, {});
    auto host = std::move(presentationHost_);
    presentationHost_.reset();
    ViewController* covered = rootAncestor();
    Window* window = presented->view_ ? presented->view_->window() : nullptr;
    if (host && window) {
        auto below = presented->view_;
        // The covered view goes back under the presented one before the transition starts, so it
        // is there when that one goes. Its frame is set afresh, as the window may have changed
        // size while it was out.
        window->insertSubviewBelow(host, below.get());
        host->setFrame(window->applicationFrame());
    }
    // A kept host proves that the screen was covered, even if the presentation style has been
    // changed since.
    bool fullScreen = host != nullptr || coversTheScreen(*presented);
    // The animated finish runs later, when the window may be gone; a weak reference shows that.
    std::weak_ptr<ns::Object> weakWindow = window ? window->weak_from_this() : std::weak_ptr<ns::Object>();
    presented->beginAppearanceTransition(false, animated);
    if (fullScreen) covered->beginAppearanceTransition(true, animated);
    auto finish = [self, presented, fullScreen, weakWindow, completion = std::move(completion)] {
        // When dismissal is asked for twice, the second finish may find a newer presentation here
        // and must leave it alone.
        if (self->presented_ == presented) self->presented_.reset();
        presented->presenting_.reset();
        if (presented->view_) presented->view_->removeFromSuperview();
        // The screen in front again may not be shown in the orientation the presentation had.
        if (auto shown = std::static_pointer_cast<Window>(weakWindow.lock()); shown && fullScreen) shown->attemptRotationToDeviceOrientation();
        // Comes after the view has left the window, so viewDidDisappear sees it detached; the
        // covered screen's end follows.
        presented->endAppearanceTransition();
        if (fullScreen) self->rootAncestor()->endAppearanceTransition();
        if (completion) completion();
    };
    if (animated) {
        ns::RunLoop::main().performAfter(kModalTransitionDuration, finish);
    } else {
        finish();
    }
}

InterfaceOrientationMask ViewController::supportedInterfaceOrientations() const {
    return isPad() ? kInterfaceOrientationMaskAll : kInterfaceOrientationMaskAllButUpsideDown;
}

bool ViewController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const {
    return orientation == InterfaceOrientation::Portrait;
}

bool ViewController::allowsRotationTo(InterfaceOrientation orientation) const {
    // From version 6 two questions must both say yes: whether the controller turns at all and
    // whether its mask holds the orientation. Earlier versions ask one question per orientation.
    if (Device::currentDevice()->systemMajorVersion() >= 6) return shouldAutorotate() && supportsInterfaceOrientation(orientation);
    return shouldAutorotateToInterfaceOrientation(orientation);
}

bool ViewController::supportsInterfaceOrientation(InterfaceOrientation orientation) const {
    // Leaves shouldAutorotate out, unlike allowsRotationTo: it tells whether the orientation can
    // be shown, not whether the interface may turn to it.
    if (Device::currentDevice()->systemMajorVersion() >= 6) return (supportedInterfaceOrientations() & maskOf(orientation)) != 0;
    return shouldAutorotateToInterfaceOrientation(orientation);
}

// Finds the next full screen above this one. A sheet does not count itself, but what it or its
// children present does; after that this controller's own children are searched in order.
ViewController* ViewController::fullScreenPresentation() {
    if (presented_) {
        if (coversTheScreen(*presented_)) return presented_.get();
        if (ViewController* above = presented_->fullScreenPresentation()) return above;
    }
    for (const auto& child : children_) {
        if (ViewController* found = child->fullScreenPresentation()) return found;
    }
    return nullptr;
}

ViewController* ViewController::frontFullScreenController() {
    // Climbs one full-screen presentation at a time until nothing covers the last one found.
    ViewController* front = this;
    while (ViewController* above = front->fullScreenPresentation()) front = above;
    return front;
}

InterfaceOrientation ViewController::interfaceOrientation() const {
    return Application::sharedApplication()->statusBarOrientation();
}

void ViewController::performRotation(InterfaceOrientation from, InterfaceOrientation to, double duration, int phase) {
    // Rotation hooks may release this controller, so it is held until the children and the
    // presented screen have been told.
    auto keep = weak_from_this().lock();
    switch (phase) {
        case 0: willRotateToInterfaceOrientation(to, duration); break;
        case 1: willAnimateRotationToInterfaceOrientation(to, duration); break;
        // Phase 0 comes before the turn and 1 during it; other values mean it is over, and that
        // hook gets the old orientation, not the new one.
        default: didRotateFromInterfaceOrientation(from); break;
    }
    // Passes one phase through the tree, parent first, then the children in view, then the
    // presented controller. The caller makes one call per phase.
    for (ViewController* c : appearanceChildren()) c->performRotation(from, to, duration, phase);
    if (presented_) presented_->performRotation(from, to, duration, phase);
}

}  // namespace ui
