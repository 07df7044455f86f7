/*
 * Adds the tablet's interface to the shared launch, which runs first.
 */
#include "Classes/controllers/shell/KPLiPadAppDelegate.h"

#include "platform/ui/Window.h"

bool KPLiPadAppDelegate::applicationDidFinishLaunchingWithOptions(ui::Application& application, const ns::Value& options) {
    KPLAppDelegate::applicationDidFinishLaunchingWithOptions(application, options);
    masterDetailCoordinator_ = KPLiPadMasterDetailCoordinator::init();
    // The box goes in before splitViewController() is called, because building the split view
    // makes the news reader, which takes the box at that moment.
    masterDetailCoordinator_->setNotificationBox(notificationBox());
    if (const auto& w = window()) w->setRootViewController(masterDetailCoordinator_->splitViewController());
    fetchInHouseNotifications();
    return true;
}
