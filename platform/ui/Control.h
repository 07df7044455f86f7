#pragma once
// ui::Control: a view that sends actions for events (touches, value changes, editing).
// Keeps of the original: enabled, selected and highlighted states, the state bit mask, the event
// bit values, several actions per event sent in the order they were added, removal by target.
// Differs: an action is a block given the sender; the target is an optional object kept weakly,
// only used to remove actions (`removeTarget`) — an action whose target has gone is skipped.
// `simulateTap` plays a touch-down and a touch-up inside. Main thread only.
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

using ControlEvents = unsigned;
inline constexpr ControlEvents kControlEventTouchDown = 1u << 0;
inline constexpr ControlEvents kControlEventTouchDownRepeat = 1u << 1;
inline constexpr ControlEvents kControlEventTouchDragInside = 1u << 2;
inline constexpr ControlEvents kControlEventTouchDragOutside = 1u << 3;
inline constexpr ControlEvents kControlEventTouchUpInside = 1u << 6;
inline constexpr ControlEvents kControlEventTouchUpOutside = 1u << 7;
inline constexpr ControlEvents kControlEventTouchCancel = 1u << 8;
inline constexpr ControlEvents kControlEventValueChanged = 1u << 12;
inline constexpr ControlEvents kControlEventEditingDidBegin = 1u << 16;
inline constexpr ControlEvents kControlEventEditingChanged = 1u << 17;
inline constexpr ControlEvents kControlEventEditingDidEnd = 1u << 18;
inline constexpr ControlEvents kControlEventEditingDidEndOnExit = 1u << 19;
inline constexpr ControlEvents kControlEventAllTouchEvents = 0x00000FFFu;
inline constexpr ControlEvents kControlEventAllEvents = 0xFFFFFFFFu;

using ControlState = unsigned;
inline constexpr ControlState kControlStateNormal = 0;
inline constexpr ControlState kControlStateHighlighted = 1u << 0;
inline constexpr ControlState kControlStateDisabled = 1u << 1;
inline constexpr ControlState kControlStateSelected = 1u << 2;

class Control : public View {
public:
    NS_CLASS_NAME(UIControl)
    using View::View;
    using Action = std::function<void(Control& sender)>;

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled) { enabled_ = enabled; setNeedsLayout(); }
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected) { selected_ = selected; setNeedsLayout(); }
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted) { highlighted_ = highlighted; setNeedsLayout(); }
    ControlState state() const;

    // Adds an action for the events; `target` (may be null) only identifies it for removeTarget.
    void addTarget(const std::shared_ptr<ns::Object>& target, Action action, ControlEvents events);
    void addAction(Action action, ControlEvents events) { addTarget(nullptr, std::move(action), events); }
    // Removes the actions of `target` (all actions when target is null) for the events.
    void removeTarget(const ns::Object* target, ControlEvents events);
    ControlEvents allControlEvents() const;
    void sendActionsForControlEvents(ControlEvents events);

    // A finger taps the control: touch down (highlighted), touch up inside (not highlighted).
    // Nothing happens when the control is disabled, hidden or not interactive.
    virtual void simulateTap();

private:
    struct Entry {
        std::weak_ptr<ns::Object> target;
        bool hasTarget;
        Action action;
        ControlEvents events;
    };
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    std::vector<Entry> actions_;
};

}  // namespace ui
