/*
 * Shows the first two of its controllers side by side as master and detail, and takes the master
 * out of its pane when the orientation or the delegate says so. A hidden master stays a child
 * controller and can be shown in a popover from a bar button; both are created on first use.
 * Replacing the controllers and changing the master's visibility each pair the appearance calls
 * around the moves in the view tree, then lay out again. The hidden flag is shared by layout,
 * appearance and printing, so it has to change before those run.
 */
#include "platform/ui/SplitViewController.h"

#include <algorithm>

#include "platform/ui/Application.h"
#include "platform/ui/ContainerView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenPrinter.h"

namespace ui {
namespace {

// The split view's root: prints the master pane (or, while it is hidden, that it waits behind its
// button) and then the detail pane, each under its own heading, whatever their reading order.
class SplitView_ : public ContainerView {
public:
    NS_CLASS_NAME(UISplitView)
    SplitView_(cg::Rect frame, const SplitViewController* owner) : ContainerView(frame), owner_(owner) {}
    void describe(ScreenDescription& out) const override {
        const ViewController* master = owner_->masterViewController();
        const ViewController* detail = owner_->detailViewController();
        if (owner_->isMasterHidden()) {
            out.line("split view: master hidden");
        } else {
            out.line("split view:");
            out.line("master pane:");
            // The indent's scope ends with this branch, before the detail heading is printed.
            ScreenDescription::Indent indent(out);
            if (master && master->viewIfLoaded()) out.describeView(*master->viewIfLoaded());
        }
        out.line("detail pane:");
        ScreenDescription::Indent indent(out);
        if (detail && detail->viewIfLoaded()) out.describeView(*detail->viewIfLoaded());
    }

private:
    // Not owned; the controller must be alive whenever this view is printed.
    const SplitViewController* owner_;
};

}  // namespace

SplitViewController::SplitViewController() = default;
SplitViewController::~SplitViewController() = default;

void SplitViewController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers) {
    // While the split view is on screen, a pane's controller that goes away disappears and one that
    // comes in appears (the hidden master excepted).
    const bool shown = appearState() == AppearState::Appeared;
    // Visible means standing in one of the first two places and not being the hidden master. With
    // the master hidden, places 0, 1 and 2 give false, true and false.
    const auto visible = [this](const std::vector<std::shared_ptr<ViewController>>& list, const std::shared_ptr<ViewController>& c) {
        auto at = std::find(list.begin(), list.end(), c);
        if (at == list.end() || at - list.begin() >= 2) return false;
        return !(at == list.begin() && masterHidden_);
    };
    std::vector<std::shared_ptr<ViewController>> appearing;
    for (std::size_t i = 0; i < controllers.size() && i < 2; ++i) {
        // Both lists are judged under the same hidden flag. Going from A, B to A, C makes only C
        // appear, as A was visible before.
        if (shown && controllers[i] && visible(controllers, controllers[i]) && !visible(controllers_, controllers[i])) {
            appearing.push_back(controllers[i]);
        }
    }
    for (auto& c : controllers_) {
        if (std::find(controllers.begin(), controllers.end(), c) == controllers.end() && c->parentViewController() == this) {
            // Judged against the old list, which is why controllers_ is not replaced until after
            // this loop.
            const bool disappears = shown && visible(controllers_, c);
            if (disappears) c->beginAppearanceTransition(false, false);
            c->willMoveToParentViewController(nullptr);
            if (c->viewIfLoaded()) c->viewIfLoaded()->removeFromSuperview();
            c->removeFromParentViewController();
            if (disappears) c->endAppearanceTransition();
        }
    }
    // The panes that come in have their size in the container before they are told they will appear.
    if (viewIfLoaded() && !appearing.empty()) {
        // Asking for the view loads it; placePanes skips views not loaded yet. It gets the new
        // list because controllers_ still holds the old one.
        for (auto& c : appearing) c->view();
        placePanes(controllers);
    }
    for (auto& c : appearing) c->beginAppearanceTransition(true, false);
    controllers_ = std::move(controllers);
    for (auto& c : controllers_) {
        // Controllers kept from the old list are not added twice. Those beyond the second become
        // children too, though they get no pane.
        if (c && c->parentViewController() != this) {
            addChildViewController(c);
            c->didMoveToParentViewController(this);
        }
    }
    if (auto& v = viewIfLoaded()) {
        for (std::size_t i = 0; i < controllers_.size() && i < 2; ++i) {
            if (i == 0 && masterHidden_) continue;
            v->addSubview(controllers_[i]->view());
        }
        layoutChildViews();
    }
    // Ended last, when the views are in the container and have their frames.
    for (auto& c : appearing) c->endAppearanceTransition();
}

const std::shared_ptr<BarButtonItem>& SplitViewController::masterBarButtonItem() {
    if (!masterItem_) {
        // The controller holds this item, so a strong capture in its action would keep both alive
        // for good.
        std::weak_ptr<ns::Object> weak = weak_from_this();
        masterItem_ = BarButtonItem::initWithTitle("Master", BarButtonItemStyle::Bordered, [weak](BarButtonItem&) {
            if (auto self = std::static_pointer_cast<SplitViewController>(weak.lock())) self->showMasterInPopover();
        });
    }
    return masterItem_;
}

const std::shared_ptr<PopoverController>& SplitViewController::masterPopoverController() {
    if (!masterPopover_) masterPopover_ = std::make_shared<PopoverController>(nullptr);
    return masterPopover_;
}

void SplitViewController::showMasterInPopover() {
    // While the master has its own pane there is nothing to present.
    if (!masterHidden_ || controllers_.empty()) return;
    auto& popover = masterPopoverController();
    if (popover->isPopoverVisible()) return;
    popover->setContentViewController(controllers_[0]);
    if (auto d = delegate()) d->splitViewControllerPopoverWillPresentViewController(*this, *popover, *controllers_[0]);
    popover->presentPopoverFromBarButtonItem(masterBarButtonItem(), kPopoverArrowDirectionAny, true);
}

void SplitViewController::loadView() {
    auto container = std::make_shared<SplitView_>(Screen::mainScreen().bounds(), this);
    std::weak_ptr<ns::Object> weak = weak_from_this();
    // The container belongs to this controller, so its handler holds the controller weakly to
    // avoid a cycle.
    container->setLayoutHandler([weak] {
        if (auto self = std::static_pointer_cast<SplitViewController>(weak.lock())) self->layoutChildViews();
    });
    container->setAutoresizingMask(kAutoresizingFlexibleWidth | kAutoresizingFlexibleHeight);
    container->setBackgroundColor(cg::Color::black());
    setView(container);
    for (std::size_t i = 0; i < controllers_.size() && i < 2; ++i) container->addSubview(controllers_[i]->view());
}

void SplitViewController::viewWillAppear(bool) {
    // Later appearances keep the decision; after it, a rotation asks again.
    if (!decided_) updateMasterVisibility(interfaceOrientation());
}

void SplitViewController::willAnimateRotationToInterfaceOrientation(InterfaceOrientation orientation, double) {
    updateMasterVisibility(orientation);
}

void SplitViewController::updateMasterVisibility(InterfaceOrientation orientation) {
    // Returns before decided_ is set, so a first appearance without controllers leaves the
    // decision open for the next one.
    if (controllers_.empty()) return;
    auto self = std::static_pointer_cast<SplitViewController>(weak_from_this().lock());
    auto master = controllers_[0];
    bool hide = isPortrait(orientation);
    if (auto d = delegate()) {
        // An empty answer keeps the default, hidden in portrait; an answer of false overrides it
        // even there.
        if (auto answer = d->splitViewControllerShouldHideViewController(*this, *master, orientation)) hide = *answer;
    }
    // The first pass goes on even when the flag already has the wanted value, so the views and the
    // delegate are brought into step once.
    if (decided_ && hide == masterHidden_) return;
    decided_ = true;
    bool shown = appearState() == AppearState::Appeared || appearState() == AppearState::Appearing;
    if (hide) {
        if (shown && !masterHidden_) master->beginAppearanceTransition(false, false);
        masterHidden_ = true;
        // The master's view may be sitting elsewhere, such as in the popover, so it is removed
        // only when this container is its parent.
        if (master->viewIfLoaded() && master->viewIfLoaded()->superview() == viewIfLoaded().get()) {
            master->viewIfLoaded()->removeFromSuperview();
        }
        if (shown) master->endAppearanceTransition();
        masterBarButtonItem()->setTitle(master->title().empty() ? "Master" : master->title());
        if (auto d = delegate()) d->splitViewControllerWillHideViewController(*this, *master, *masterBarButtonItem(), *masterPopoverController());
    } else {
        // The popover has to let go of the master before its view goes back into the pane.
        if (masterPopover_ && masterPopover_->isPopoverVisible()) masterPopover_->dismissPopoverAnimated(false);
        if (masterPopover_) masterPopover_->setContentViewController(nullptr);
        bool wasHidden = masterHidden_;
        masterHidden_ = false;
        if (auto& v = viewIfLoaded()) v->addSubview(master->view());
        if (shown && wasHidden) {
            master->beginAppearanceTransition(true, false);
            master->endAppearanceTransition();
        }
        // A first decision to show a master that was never hidden tells the delegate nothing.
        if (wasHidden) {
            if (auto d = delegate()) d->splitViewControllerWillShowViewController(*this, *master, *masterBarButtonItem());
        }
    }
    layoutChildViews();
}

std::vector<ViewController*> SplitViewController::appearanceChildren() const {
    std::vector<ViewController*> out;
    for (std::size_t i = 0; i < controllers_.size() && i < 2; ++i) {
        // The same choice as the visible test in setViewControllers; the two must stay in
        // agreement.
        if (i == 0 && masterHidden_) continue;
        out.push_back(controllers_[i].get());
    }
    return out;
}

void SplitViewController::layoutChildViews() {
    // placePanes calls view(), which would load the container; this check keeps a layout request
    // from doing so.
    if (viewIfLoaded()) placePanes(controllers_);
}

// Sizes only views already loaded. In bounds of 1024 by 748 the master takes x 0 to 320 and the
// detail starts at 321 with width 703, leaving one point of the black background as a divider.
// With the master hidden the detail gets all 1024.
void SplitViewController::placePanes(const std::vector<std::shared_ptr<ViewController>>& panes) {
    cg::Rect b = view()->bounds();
    ViewController* master = panes.empty() ? nullptr : panes[0].get();
    ViewController* detail = panes.size() < 2 ? nullptr : panes[1].get();
    cg::Float detailX = 0;
    if (master && !masterHidden_ && master->viewIfLoaded()) {
        master->viewIfLoaded()->setFrame(cg::Rect(0, 0, 320, b.height()));
        detailX = 321;
    }
    if (detail && detail->viewIfLoaded()) {
        // Bounds narrower than 321 would give a negative width beside the master, so it stops at
        // zero.
        detail->viewIfLoaded()->setFrame(cg::Rect(detailX, 0, std::max(0.f, b.width() - detailX), b.height()));
    }
}

}  // namespace ui
