#pragma once
// ui::Window: the root of the visible view tree. It holds the root view controller's view and,
// above it, what is presented over the screens (modal screens, popovers, sheets, alerts).
// Keeps of the original: the root view controller, making the window key and visible, the layout
// pass run once per turn of the main run loop. Differs: one screen; no window levels; rotation is
// driven through ui::Application (`setInterfaceOrientation`). Main thread only.
#include <memory>

#include "platform/ui/Orientation.h"
#include "platform/ui/View.h"

namespace ui {

class ViewController;

class Window : public View {
public:
    NS_CLASS_NAME(UIWindow)
    using View::View;
    ~Window() override;

    const std::shared_ptr<ViewController>& rootViewController() const { return rootViewController_; }
    // Shows the controller's view filling the window below the status bar; when the window is
    // visible the old root disappears and the new one appears.
    void setRootViewController(std::shared_ptr<ViewController> controller);

    // Makes this the application's key window and shows it (the root appears).
    void makeKeyAndVisible();
    bool isKeyWindow() const;
    bool isVisibleWindow() const { return visible_; }

    // The area for the root view: the bounds less the status bar (20 pt) unless it is hidden.
    cg::Rect applicationFrame() const;

    // Lays the tree out at the next turn of the main run loop (views call it from setNeedsLayout).
    void scheduleLayoutPass();
    // Lays out the marked views now, again while the layout marks more (a bounded number of times).
    void runLayoutPass();

    // Rotates to the orientation when the root controller allows it: swaps the window's size for
    // the new orientation and runs the controllers' rotation callbacks (with `duration`).
    // Returns whether it rotated.
    bool rotateTo(InterfaceOrientation orientation, double duration = 0.4);
    InterfaceOrientation orientation() const { return orientation_; }

    void describe(ScreenDescription& out) const override;

private:
    void layoutRoot();

    std::shared_ptr<ViewController> rootViewController_;
    bool visible_ = false;
    bool layoutScheduled_ = false;
    bool layingOut_ = false;
    InterfaceOrientation orientation_ = InterfaceOrientation::Portrait;
};

}  // namespace ui
