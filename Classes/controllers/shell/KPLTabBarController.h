#pragma once
// KPLTabBarController: the phone's tab bar controller; it stays in portrait whatever its screens
// answer. Main thread only.
#include "platform/ui/TabBarController.h"

class KPLTabBarController : public ui::TabBarController {
public:
    NS_CLASS_NAME(KPLTabBarController)
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const override {
        return orientation == ui::InterfaceOrientation::Portrait;
    }
    ui::InterfaceOrientationMask supportedInterfaceOrientations() const override { return ui::kInterfaceOrientationMaskPortrait; }
    ui::InterfaceOrientation preferredInterfaceOrientationForPresentation() const override {
        return ui::InterfaceOrientation::Portrait;
    }
    bool shouldAutorotate() const override { return false; }
};
