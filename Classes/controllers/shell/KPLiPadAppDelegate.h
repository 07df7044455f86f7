#pragma once
// KPLiPadAppDelegate: the tablet's application delegate. After the shared launch it makes the
// master/detail coordinator, gives it the notification box, puts the coordinator's split view at the
// root of the window and fetches the in-house notifications. Background, foreground, termination
// and opened URLs are the shared delegate's (the coordinator saves its detail pane by itself).
// Main thread only.
#include <memory>

#include "Classes/controllers/shell/KPLAppDelegate.h"
#include "Classes/controllers/shell/KPLiPadMasterDetailCoordinator.h"

class KPLiPadAppDelegate : public KPLAppDelegate {
public:
    NS_CLASS_NAME(KPLiPadAppDelegate)
    KPLiPadAppDelegate() = default;

    const std::shared_ptr<KPLiPadMasterDetailCoordinator>& masterDetailCoordinator() const { return masterDetailCoordinator_; }
    void setMasterDetailCoordinator(std::shared_ptr<KPLiPadMasterDetailCoordinator> coordinator) {
        masterDetailCoordinator_ = std::move(coordinator);
    }

    bool applicationDidFinishLaunchingWithOptions(ui::Application& application, const ns::Value& options) override;

private:
    std::shared_ptr<KPLiPadMasterDetailCoordinator> masterDetailCoordinator_;
};
