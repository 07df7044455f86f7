/*
 * Derives the state mask from three flags and matches actions to events by bits. The tap path
 * raises the highlight and sends touch down, then lowers it and sends touch up inside, so actions
 * read the matching state.
 */
#include "platform/ui/Control.h"

#include <algorithm>

namespace ui {

ControlState Control::state() const {
    ControlState s = kControlStateNormal;
    if (highlighted_) s |= kControlStateHighlighted;
    if (!enabled_) s |= kControlStateDisabled;
    if (selected_) s |= kControlStateSelected;
    return s;
}

void Control::addTarget(const std::shared_ptr<ns::Object>& target, Action action, ControlEvents events) {
    if (!action) return;
    actions_.push_back(Entry{target, target != nullptr, std::move(action), events});
}

void Control::removeTarget(const ns::Object* target, ControlEvents events) {
    for (auto& e : actions_) {
        // An entry whose target has gone locks to null, so only a null `target` reaches it.
        if (target && e.target.lock().get() != target) continue;
        e.events &= ~events;
    }
    actions_.erase(std::remove_if(actions_.begin(), actions_.end(), [](const Entry& e) { return e.events == 0; }),
                   actions_.end());
}

ControlEvents Control::allControlEvents() const {
    ControlEvents all = 0;
    for (const auto& e : actions_) all |= e.events;
    return all;
}

void Control::sendActionsForControlEvents(ControlEvents events) {
    auto keep = weak_from_this().lock();
    // Actions may add or remove entries while they run; the loop walks a copy, so such changes
    // count from the next send.
    auto entries = actions_;
    for (auto& e : entries) {
        if ((e.events & events) == 0) continue;
        // An entry added without a target is expired too; `hasTarget` keeps it firing.
        if (e.hasTarget && e.target.expired()) continue;
        e.action(*this);
    }
}

void Control::simulateTap() {
    if (!enabled_ || isHidden() || !isUserInteractionEnabled()) return;
    auto keep = weak_from_this().lock();
    setHighlighted(true);
    sendActionsForControlEvents(kControlEventTouchDown);
    setHighlighted(false);
    sendActionsForControlEvents(kControlEventTouchUpInside);
}

}  // namespace ui
