#pragma once
// KPLiPadDetailViewController: what a screen that can fill the tablet's detail pane offers the
// coordinator: its state to save and restore at the next launch, and the split view's master button
// (in portrait the button that opens the master list in a popover), which the coordinator hands from
// one detail screen to the next.
//
// Restoring: the coordinator makes the class the saved state names through ns::ClassRegistry; only
// a registered class that adopts this protocol is used, and `restoreWithInstanceState` may refuse
// the state (false), in which case the coordinator falls back to its default screen.
// Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "Classes/Models/InstanceState/KPLInstanceState.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/PopoverController.h"

namespace ui { class ViewController; }

class KPLiPadDetailViewController {
public:
    virtual ~KPLiPadDetailViewController() = default;

    // The screen itself (the object that adopts the protocol).
    virtual ui::ViewController& detailScreen() = 0;
    // `initWithInstanceState:` on an object made by the class registry: reads what `instanceState`
    // wrote; false when the state does not make a screen.
    virtual bool restoreWithInstanceState(const KPLInstanceState& state) = 0;
    // The state to save; nil means nothing to save (an earlier file stays).
    virtual std::shared_ptr<KPLInstanceState> instanceState() = 0;
    // Lays out the master button from the properties below; the coordinator calls it after it
    // changed them.
    virtual void layoutMasterBarButtonItem() = 0;
    // Just before the split view shows the master list in its popover.
    virtual void willDisplayMasterPopover() = 0;

    const std::shared_ptr<ui::PopoverController>& masterPopoverController() const { return masterPopoverController_; }
    void setMasterPopoverController(std::shared_ptr<ui::PopoverController> popover) { masterPopoverController_ = std::move(popover); }
    const std::shared_ptr<ui::BarButtonItem>& masterBarButtonItem() const { return masterBarButtonItem_; }
    void setMasterBarButtonItem(std::shared_ptr<ui::BarButtonItem> item) { masterBarButtonItem_ = std::move(item); }
    bool showsMasterBarButtonItem() const { return showsMasterBarButtonItem_; }
    void setShowsMasterBarButtonItem(bool shows) { showsMasterBarButtonItem_ = shows; }
    const std::optional<std::string>& masterBarButtonItemTitle() const { return masterBarButtonItemTitle_; }
    // Stores the title and retitles the button held now, if any.
    virtual void setMasterBarButtonItemTitle(std::optional<std::string> title) {
        masterBarButtonItemTitle_ = std::move(title);
        if (masterBarButtonItem_ && masterBarButtonItemTitle_) masterBarButtonItem_->setTitle(*masterBarButtonItemTitle_);
    }

private:
    std::shared_ptr<ui::PopoverController> masterPopoverController_;
    std::shared_ptr<ui::BarButtonItem> masterBarButtonItem_;
    bool showsMasterBarButtonItem_ = false;
    std::optional<std::string> masterBarButtonItemTitle_;
};
