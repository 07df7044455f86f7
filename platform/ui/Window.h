#pragma once
// ui::Window: the root of the visible view tree. It holds the root view controller's view and,
// above it, what is presented over the screens (modal screens, popovers, sheets, alerts).
// Keeps of the original: the root view controller, making the window key and visible, the layout
// pass run once per turn of the main run loop, and the orientation rules: the device's orientation
// (where the person holds it) apart from the interface's, which follows it when the screen in front
// allows (the root, or the front-most screen presented full screen); when the screen in front
// changes, the interface turns to the device's orientation if the new screen allows it, and turns
// away from an orientation that screen does not support (to its preferred orientation for
// presentation, else the first it supports). Differs: one screen; no window levels; the device
// turns through ui::Application (`rotateTo`); the screens a full-screen presentation covers hear of
// a rotation when it happens, not when they show again. Main thread only.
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

    // The device turns to the orientation; the interface follows when the screen in front allows
    // it: the window's size is swapped for the new orientation, what shows over part of the screens
    // (presented sheets, popovers, action sheets) takes its place again for that size, an edit
    // menu closes, and the rotation callbacks run (with `duration`) on the screens and on the
    // popovers' content. Returns whether the interface is in that orientation now.
    bool rotateTo(InterfaceOrientation orientation, double duration = 0.4);
    // The interface's orientation.
    InterfaceOrientation orientation() const { return orientation_; }
    // Where the person holds the device (the orientation last asked of `rotateTo`).
    InterfaceOrientation deviceOrientation() const { return deviceOrientation_; }
    // The controller whose rotation rules hold: the root's front-most full-screen presentation, or
    // the root itself (null without a root).
    ViewController* orientationController() const;
    // After the screen in front changed (a presentation shown or dismissed): turns the interface to
    // the device's orientation when the screen in front allows it, or away from an orientation it
    // does not support.
    void attemptRotationToDeviceOrientation();

    void describe(ScreenDescription& out) const override;

private:
    void layoutRoot();
    void turnInterfaceTo(InterfaceOrientation orientation, double duration);

    std::shared_ptr<ViewController> rootViewController_;
    bool visible_ = false;
    bool layoutScheduled_ = false;
    bool layingOut_ = false;
    InterfaceOrientation orientation_ = InterfaceOrientation::Portrait;
    InterfaceOrientation deviceOrientation_ = InterfaceOrientation::Portrait;
};

}  // namespace ui
