#include "platform/ui/Window.h"

#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/ScreenPrinter.h"
#include "platform/ui/ViewController.h"

namespace ui {

Window::~Window() = default;

cg::Rect Window::applicationFrame() const {
    cg::Rect b = bounds();
    if (Application::sharedApplication()->isStatusBarHidden()) return b;
    return cg::Rect(b.x(), b.y() + 20, b.width(), b.height() - 20);
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    if (controller == rootViewController_) return;
    auto old = rootViewController_;
    rootViewController_ = std::move(controller);
    if (old && visible_) old->beginAppearanceTransition(false, false);
    if (old && old->viewIfLoaded() && old->viewIfLoaded()->superview() == this) old->viewIfLoaded()->removeFromSuperview();
    if (rootViewController_) {
        auto& v = rootViewController_->view();
        v->setFrame(applicationFrame());
        v->setAutoresizingMask(kAutoresizingFlexibleWidth | kAutoresizingFlexibleHeight);
        insertSubview(v, 0);
        if (visible_) rootViewController_->beginAppearanceTransition(true, false);
    }
    if (old && visible_) old->endAppearanceTransition();
    if (rootViewController_ && visible_) rootViewController_->endAppearanceTransition();
}

void Window::makeKeyAndVisible() {
    auto self = sharedAs<Window>();
    Application::sharedApplication()->setKeyWindow(self);
    setHidden(false);
    if (visible_) return;
    visible_ = true;
    if (rootViewController_) {
        rootViewController_->beginAppearanceTransition(true, false);
        rootViewController_->endAppearanceTransition();
    }
    runLayoutPass();
}

bool Window::isKeyWindow() const { return Application::sharedApplication()->keyWindow() == this; }

void Window::scheduleLayoutPass() {
    // Views marked while the pass runs are laid out by that pass.
    if (layoutScheduled_ || layingOut_) return;
    auto weak = weak_from_this();
    if (weak.expired()) return;  // not owned yet: laid out when shown or by layoutIfNeeded
    layoutScheduled_ = true;
    ns::RunLoop::main().perform([weak] {
        if (auto self = std::static_pointer_cast<Window>(weak.lock())) {
            self->layoutScheduled_ = false;
            self->runLayoutPass();
        }
    });
}

namespace {
bool treeNeedsLayout(const View& view) {
    if (view.needsLayout()) return true;
    for (const auto& v : view.subviews()) {
        if (treeNeedsLayout(*v)) return true;
    }
    return false;
}
}  // namespace

void Window::runLayoutPass() {
    // A layout that marks views again is run again, a bounded number of times: a view that marks
    // itself at every layout must not keep the run loop busy for ever.
    layingOut_ = true;
    for (int i = 0; i < 8 && treeNeedsLayout(*this); ++i) layoutIfNeeded();
    layingOut_ = false;
}

ViewController* Window::orientationController() const {
    return rootViewController_ ? rootViewController_->frontFullScreenController() : nullptr;
}

bool Window::rotateTo(InterfaceOrientation orientation, double duration) {
    auto self = sharedAs<Window>();
    deviceOrientation_ = orientation;
    if (orientation == orientation_) return true;
    if (ViewController* decider = orientationController(); decider && !decider->allowsRotationTo(orientation)) return false;
    turnInterfaceTo(orientation, duration);
    return true;
}

void Window::attemptRotationToDeviceOrientation() {
    auto self = sharedAs<Window>();
    ViewController* decider = orientationController();
    if (!decider) return;
    if (!decider->supportsInterfaceOrientation(orientation_)) {
        // The screen now in front cannot be shown this way: it turns the interface its own way.
        std::vector<InterfaceOrientation> choices = {decider->preferredInterfaceOrientationForPresentation(), deviceOrientation_,
                                                     InterfaceOrientation::Portrait, InterfaceOrientation::LandscapeLeft,
                                                     InterfaceOrientation::LandscapeRight, InterfaceOrientation::PortraitUpsideDown};
        for (InterfaceOrientation choice : choices) {
            if (decider->supportsInterfaceOrientation(choice)) {
                turnInterfaceTo(choice, 0);
                return;
            }
        }
        return;
    }
    if (deviceOrientation_ != orientation_ && decider->allowsRotationTo(deviceOrientation_)) turnInterfaceTo(deviceOrientation_, 0);
}

void Window::turnInterfaceTo(InterfaceOrientation orientation, double duration) {
    auto app = Application::sharedApplication();
    auto root = rootViewController_;
    InterfaceOrientation from = orientation_;
    // The screens and the content of the popovers shown over them (asked anew at each step: a
    // screen may close a popover or take its content back as it turns).
    auto rotate = [&](int phase) {
        if (root) root->performRotation(from, orientation, duration, phase);
        for (const auto& popover : PopoverController::visiblePopovers()) {
            const auto& content = popover->contentViewController();
            if (content && content->viewIfLoaded() && content->viewIfLoaded()->window() == this) {
                content->performRotation(from, orientation, duration, phase);
            }
        }
    };
    rotate(0);
    orientation_ = orientation;
    app->setStatusBarOrientation(orientation);
    cg::Rect b = bounds();
    cg::Float longSide = std::max(b.width(), b.height()), shortSide = std::min(b.width(), b.height());
    cg::Size size = isPortrait(orientation) ? cg::Size{shortSide, longSide} : cg::Size{longSide, shortSide};
    setFrame(cg::Rect(frame().origin, size));
    if (root && root->viewIfLoaded() && root->viewIfLoaded()->superview() == this) root->viewIfLoaded()->setFrame(applicationFrame());
    // What is shown over the screens (presented sheets, popovers, action sheets) takes its place
    // again for the new size; what covers the screen was resized with the window.
    for (const auto& child : std::vector<std::shared_ptr<View>>(subviews())) {
        if (child->superview() != this) continue;
        auto* controller = dynamic_cast<ViewController*>(child->viewDelegate());
        if (controller && controller->presentingViewController()) {
            if (auto frame = controller->sheetFrame(*this)) child->setFrame(*frame);
        } else {
            child->windowDidChangeSize();
        }
    }
    runLayoutPass();
    rotate(1);
    rotate(2);
}

void Window::describe(ScreenDescription& out) const {
    // Back to front: the screens, then what was presented over them.
    auto children = subviews();
    for (const auto& child : children) {
        auto* controller = dynamic_cast<ViewController*>(child->viewDelegate());
        if (controller && controller->presentingViewController() && out.isVisible(*child)) {
            out.line("modal");
            ScreenDescription::Indent indent(out);
            out.describeView(*child);
        } else {
            out.describeView(*child);
        }
    }
}

}  // namespace ui
