#pragma once
// ui::PopoverController: a screen shown in a bubble over the others (tablet), anchored to a bar
// button item or to a rectangle of a view. Keeps of the original: the content controller, the
// content size (by default the content's size for popovers), the arrow directions, passthrough
// views, presentation and dismissal (the delegate hears nothing of a dismissal in code), and the
// dismissal by a tap outside, which asks the delegate first and tells it after. While it shows, a
// touch anywhere but in it, its passthrough views and the bar of the button it came from is that
// tap outside: the bubble says so through View::closesAtTapOutside and View::passesTouchesTo.
// When the interface turns, a popover that shows stays: its content hears the rotation callbacks
// and the bubble is placed again at its anchor, the content's size clamped to the room the window
// has after the turn.
// Differs: the bubble is a view on top of the key window, labelled "popover from" its anchor;
// appearance callbacks of the content run at once. A popover that goes away while shown is
// dismissed. Main thread only.
#include <memory>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/graphics/Geometry.h"

namespace ui {

class BarButtonItem;
class PopoverController;
class View;
class ViewController;

using PopoverArrowDirection = unsigned;
inline constexpr PopoverArrowDirection kPopoverArrowDirectionUp = 1u << 0;
inline constexpr PopoverArrowDirection kPopoverArrowDirectionDown = 1u << 1;
inline constexpr PopoverArrowDirection kPopoverArrowDirectionLeft = 1u << 2;
inline constexpr PopoverArrowDirection kPopoverArrowDirectionRight = 1u << 3;
inline constexpr PopoverArrowDirection kPopoverArrowDirectionAny = 0xF;

class PopoverControllerDelegate {
public:
    virtual ~PopoverControllerDelegate() = default;
    virtual bool popoverControllerShouldDismissPopover(PopoverController&) { return true; }
    virtual void popoverControllerDidDismissPopover(PopoverController&) {}
};

class PopoverController : public ns::Object {
public:
    NS_CLASS_NAME(UIPopoverController)
    static std::shared_ptr<PopoverController> initWithContentViewController(std::shared_ptr<ViewController> content);
    explicit PopoverController(std::shared_ptr<ViewController> content);
    ~PopoverController() override;

    const std::shared_ptr<ViewController>& contentViewController() const { return content_; }
    void setContentViewController(std::shared_ptr<ViewController> content, bool animated = false);
    cg::Size popoverContentSize() const;
    void setPopoverContentSize(cg::Size size, bool animated = false) { contentSize_ = size; hasContentSize_ = true; (void)animated; }
    // Held weakly.
    void setDelegate(const std::shared_ptr<PopoverControllerDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<PopoverControllerDelegate> delegate() const { return delegate_.lock(); }
    const std::vector<std::shared_ptr<View>>& passthroughViews() const { return passthroughViews_; }
    void setPassthroughViews(std::vector<std::shared_ptr<View>> views) { passthroughViews_ = std::move(views); }

    bool isPopoverVisible() const { return visible_; }
    PopoverArrowDirection popoverArrowDirection() const { return arrowDirection_; }
    void presentPopoverFromBarButtonItem(const std::shared_ptr<BarButtonItem>& item, PopoverArrowDirection arrows,
                                         bool animated);
    void presentPopoverFromRect(cg::Rect rect, View* view, PopoverArrowDirection arrows, bool animated);
    // Dismisses without telling the delegate.
    void dismissPopoverAnimated(bool animated);
    // A tap outside the bubble: when the delegate allows it, dismisses and tells the delegate.
    // Returns whether the popover went away.
    bool simulateTapOutside();
    // What the popover is anchored to, for the printer ("[Results]" or "rect").
    const std::string& anchorDescription() const { return anchor_; }
    // The bar button item it was presented from, if any.
    std::shared_ptr<BarButtonItem> anchorItem() const { return anchorItem_.lock(); }

    // The popovers shown now, in the order they were presented.
    static std::vector<std::shared_ptr<PopoverController>> visiblePopovers();
    // Places the bubble again at its anchor for the key window's size now (after a turn).
    void placeBubble();

private:
    void present(PopoverArrowDirection arrows);
    // The anchor in the key window's coordinates, as it stands now.
    cg::Rect anchorInWindow();
    void removeBubble();

    std::shared_ptr<ViewController> content_;
    cg::Size contentSize_;
    bool hasContentSize_ = false;
    std::weak_ptr<PopoverControllerDelegate> delegate_;
    std::vector<std::shared_ptr<View>> passthroughViews_;
    bool visible_ = false;
    PopoverArrowDirection arrowDirection_ = 0;
    std::string anchor_;
    std::weak_ptr<BarButtonItem> anchorItem_;
    bool anchoredToItem_ = false;
    // A rectangle anchor: in the coordinates of its view, and where it stood in the window last.
    cg::Rect anchorInView_;
    std::weak_ptr<ns::Object> anchorView_;
    cg::Rect anchorInWindow_;
    std::shared_ptr<View> bubble_;
};

}  // namespace ui
