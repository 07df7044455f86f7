#pragma once
// The screen driver's view of the key window: what is visible now, back to front, what of it a
// finger can tap, and which view holds the front. Internal to platform/host; main thread only.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/ui/View.h"

namespace ui {
class BarButtonItem;
class Window;
}  // namespace ui

namespace host::driver {

// Something a finger can tap, with the texts it shows; `control` for a button, bar item, segment or
// sheet button (what closes a screen in front), not a row or a picker's row; `enabled` false for a
// control that takes the tap and does nothing.
struct Target {
    std::vector<std::string> texts;
    std::function<bool()> tap;
    bool control = true;
    bool enabled = true;
};

// What one view offers to tap, in reading order (a table's rows, a bar's items).
using TargetGroup = std::vector<Target>;

// The views visible now, back to front (the front-most last), and what can be tapped in them. A
// view that holds the front (an alert, an action sheet, a popover, a presented screen, or a view
// laid over the whole window) takes every touch: what lies behind it is left out, as a finger
// cannot reach it, but for what it lets touches through to (ui::View::passesTouchesTo: a popover's
// bar). A view that takes every touch (ui::View::holdsTouches: a menu, an ad grown over the
// screen) leaves out what lies over it too.
class Scan {
public:
    explicit Scan(ui::Window& window);

    const std::vector<ui::View*>& views() const { return views_; }
    // One group per view that offers targets, back to front.
    const std::vector<TargetGroup>& targets() const { return targets_; }
    // The view that holds the front, if any: only it and what lies over it can be touched.
    ui::View* front() const { return front_; }
    // What the view in front keeps out of reach: the views and the targets behind it (or over a
    // view that takes every touch).
    const std::vector<ui::View*>& viewsOutOfReach() const { return outOfReach_; }
    const std::vector<TargetGroup>& targetsOutOfReach() const { return targetsOutOfReach_; }
    template <class T>
    bool anyOutOfReach(const std::function<bool(T&)>& wanted = {}) const {
        return std::ranges::any_of(outOfReach_, [&](ui::View* view) {
            auto* found = dynamic_cast<T*>(view);
            return found && (!wanted || wanted(*found));
        });
    }

    template <class T>
    T* frontMost() const {
        for (auto it = views_.rbegin(); it != views_.rend(); ++it) {
            if (auto* view = dynamic_cast<T*>(*it)) return view;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> allFrontFirst() const {
        std::vector<T*> found;
        for (auto it = views_.rbegin(); it != views_.rend(); ++it) {
            if (auto* view = dynamic_cast<T*>(*it)) found.push_back(view);
        }
        return found;
    }

    // The labels' texts inside a view, in tree order.
    static std::vector<std::string> labelTexts(const ui::View& view);

private:
    static void collectLabels(const ui::View& view, std::vector<std::string>& texts);
    void visit(ui::View& view, cg::Rect clip);
    void visitDetached(ui::View& view);
    static std::string nameOfItem(const ui::BarButtonItem& item);
    static void addItems(TargetGroup& group, const std::vector<std::shared_ptr<ui::BarButtonItem>>& items);
    bool collectParts(ui::View& view);
    void collect(ui::View& view);
    bool holdsFront(ui::View& view) const;
    void keepWhatIsInFront();
    static void collectInto(ui::View& view, TargetGroup& group);

    ui::Window& window_;
    std::vector<ui::View*> views_;
    std::vector<TargetGroup> targets_;
    std::vector<std::size_t> groupViews_;   // for each group, the index of its view in views_
    std::vector<std::size_t> subtreeEnds_;  // for each view, the index past its last descendant
    ui::View* front_ = nullptr;
    std::vector<ui::View*> outOfReach_;
    std::vector<TargetGroup> targetsOutOfReach_;
};

// The application's key window, if it has one.
ui::Window* keyWindow();

}  // namespace host::driver
