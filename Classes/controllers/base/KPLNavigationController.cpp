/*
 * Passes the three rotation questions to the screen on top of the stack, so the allowed
 * orientations change as screens are pushed and popped.
 */
#include "Classes/controllers/base/KPLNavigationController.h"

std::shared_ptr<KPLNavigationController> KPLNavigationController::initWithRootViewController(
    const std::shared_ptr<ui::ViewController>& root) {
    auto navigation = std::make_shared<KPLNavigationController>();
    navigation->setRootViewController(root);
    return navigation;
}

ui::InterfaceOrientationMask KPLNavigationController::supportedInterfaceOrientations() const {
    auto* top = topViewController();
    // An empty stack has no top screen, so the parent class's answer stands in; the two methods
    // below follow the same rule.
    return top ? top->supportedInterfaceOrientations() : ui::NavigationController::supportedInterfaceOrientations();
}

ui::InterfaceOrientation KPLNavigationController::preferredInterfaceOrientationForPresentation() const {
    auto* top = topViewController();
    return top ? top->preferredInterfaceOrientationForPresentation()
               : ui::NavigationController::preferredInterfaceOrientationForPresentation();
}

bool KPLNavigationController::shouldAutorotate() const {
    auto* top = topViewController();
    return top ? top->shouldAutorotate() : ui::NavigationController::shouldAutorotate();
}
