#pragma once
// KPLNavigationController: the navigation controller of the application's tabs and modal screens;
// it answers the rotation questions with those of its top screen. Main thread only.
#include <memory>

#include "platform/ui/NavigationController.h"

class KPLNavigationController : public ui::NavigationController {
public:
    NS_CLASS_NAME(KPLNavigationController)
    static std::shared_ptr<KPLNavigationController> initWithRootViewController(const std::shared_ptr<ui::ViewController>& root);

    ui::InterfaceOrientationMask supportedInterfaceOrientations() const override;
    ui::InterfaceOrientation preferredInterfaceOrientationForPresentation() const override;
    bool shouldAutorotate() const override;
};
