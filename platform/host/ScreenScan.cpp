/*
 * Turns a window's view tree into flat lists that can be searched without walking the tree again.
 * The constructor does all the work: visit appends the visible views, parent before child, notes
 * where each subtree ends and gathers the targets each view offers; keepWhatIsInFront then splits
 * views and targets by what a finger can reach. The lists and the tap closures made for controls
 * hold bare view pointers, so a scan describes one moment and must be used while those views still
 * live.
 */
#include "platform/host/ScreenScan.h"

#include <algorithm>

#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"

namespace host::driver {

// The window's own bounds are the first clip. The lists must be complete before the split, which
// works by index into them.
Scan::Scan(ui::Window& window) : window_(window) {
    visit(window, window.bounds());
    keepWhatIsInFront();
}

std::vector<std::string> Scan::labelTexts(const ui::View& view) {
    std::vector<std::string> texts;
    collectLabels(view, texts);
    return texts;
}

// Goes by hiding and alpha alone, not by position: a label clipped or scrolled out of sight still
// gives its text.
void Scan::collectLabels(const ui::View& view, std::vector<std::string>& texts) {
    if (view.isHidden() || view.alpha() < 0.01f) return;
    if (auto* label = dynamic_cast<const ui::Label*>(&view); label && !label->text().empty()) {
        texts.push_back(label->text());
    }
    for (const auto& child : view.subviews()) collectLabels(*child, texts);
}

void Scan::visit(ui::View& view, cg::Rect clip) {
    if (view.isHidden() || view.alpha() < 0.01f) return;
    cg::Rect inWindow = view.convertRectToView(view.bounds(), nullptr);
    // A view of no area may still have children that show outside it, so it is passed over only
    // when it has none or clips them away.
    if (inWindow.isEmpty()) {
        if (view.subviews().empty() || view.clipsToBounds()) return;
    } else if (!inWindow.intersects(clip)) {
        return;
    }
    // Only a clipping view narrows the area for its children. Under a clip of y 0 to 480, one at y
    // 64 that is 368 high hands on 64 to 432, so a child starting at y 440 is dropped.
    if (view.clipsToBounds()) clip = clip.intersection(inWindow);
    const std::size_t at = views_.size();
    views_.push_back(&view);
    // Already right for a leaf and for the early return below; it is raised once the children are
    // in. A view at index 3 with two leaf children ends at 6.
    subtreeEnds_.push_back(at + 1);
    if (collectParts(view)) return;
    // Has to run before the children are appended, because a group is tied to whichever view is
    // last in views_ at that moment.
    collect(view);
    for (const auto& child : view.subviews()) visit(*child, clip);
    // A navigation bar shows its items' views without holding them as subviews.
    if (auto* bar = dynamic_cast<ui::NavigationBar*>(&view)) {
        if (auto top = bar->topItem()) {
            std::vector<std::shared_ptr<ui::View>> shown;
            if (top->titleView()) shown.push_back(top->titleView());
            for (const auto& item : top->leftBarButtonItems()) {
                if (item->customView()) shown.push_back(item->customView());
            }
            for (const auto& item : top->rightBarButtonItems()) {
                if (item->customView()) shown.push_back(item->customView());
            }
            // Done before the bar's end index is set, so these views count as its descendants and
            // stay in or out of reach together with it.
            for (const auto& shownView : shown) visitDetached(*shownView);
        }
    }
    subtreeEnds_[at] = views_.size();
}

// Does the bookkeeping of visit without its geometry tests, since the view has no superview chain
// here to place it in the window; only hidden or faded views are left out.
void Scan::visitDetached(ui::View& view) {
    if (view.isHidden() || view.alpha() < 0.01f) return;
    const std::size_t at = views_.size();
    views_.push_back(&view);
    subtreeEnds_.push_back(at + 1);
    if (collectParts(view)) return;
    collect(view);
    for (const auto& child : view.subviews()) visitDetached(*child);
    subtreeEnds_[at] = views_.size();
}

// The name a bar item is tapped by: its title, its system item's name, else its picture's name.
std::string Scan::nameOfItem(const ui::BarButtonItem& item) {
    if (!item.title().empty()) return item.title();
    if (item.systemItem()) return ui::nameOf(*item.systemItem());
    if (!item.imageName().empty()) return ui::displayNameOfImage(item.imageName());
    return ui::displayNameOfImage(item.image().get());
}

void Scan::addItems(TargetGroup& group, const std::vector<std::shared_ptr<ui::BarButtonItem>>& items) {
    for (const auto& item : items) {
        if (item->customView()) continue;  // its own view is visited
        std::string name = nameOfItem(*item);
        if (name.empty()) continue;  // a space between items
        // Held weakly because the bar may have got other items by the time the tap is played; the
        // tap of an item that is gone answers false.
        std::weak_ptr<ui::BarButtonItem> weak = item;
        group.push_back({{name},
                         [weak] {
                             auto strong = weak.lock();
                             return strong && strong->press();
                         },
                         true, item->isEnabled()});
    }
}

// A view that names its own parts stands for its subviews.
bool Scan::collectParts(ui::View& view) {
    auto parts = view.tapParts();
    if (parts.empty()) return false;
    TargetGroup group;
    for (auto& part : parts) group.push_back({{part.name}, std::move(part.tap)});
    targets_.push_back(std::move(group));
    groupViews_.push_back(views_.size() - 1);
    return true;
}

void Scan::collect(ui::View& view) {
    TargetGroup group;
    collectInto(view, group);
    // A group and its view's index are pushed together or not at all, so targets_ and groupViews_
    // stay parallel, as the split requires.
    if (!group.empty()) {
        targets_.push_back(std::move(group));
        groupViews_.push_back(views_.size() - 1);
    }
}

// Whether the view takes every touch meant for what lies behind it.
bool Scan::holdsFront(ui::View& view) const {
    if (dynamic_cast<ui::AlertView*>(&view) || dynamic_cast<ui::ActionSheet*>(&view) || view.holdsTouches()) return true;
    // A tap beside a view that such a tap closes (a popover) closes it and goes no further.
    if (view.closesAtTapOutside()) return true;
    // From here on only a direct subview of the window that takes touches can qualify; its frame
    // is then in the window's own coordinates.
    if (view.superview() != &window_ || !view.isUserInteractionEnabled()) return false;
    auto root = window_.rootViewController();
    // The root screen usually fills the window too, and would otherwise count as laid over it.
    // Asking for the view only if loaded keeps a scan from loading it.
    if (root && root->viewIfLoaded().get() == &view) return false;
    auto* controller = dynamic_cast<ui::ViewController*>(view.viewDelegate());
    // A presented screen holds the front even when it covers just part of the window.
    if (controller && controller->presentingViewController()) return true;
    // Compares edges, so a larger view counts as well. In a 320 by 480 window a view from y 20
    // down does not cover it, as 20 is more than 0.
    const cg::Rect area = window_.bounds(), frame = view.frame();
    return frame.minX() <= area.minX() && frame.minY() <= area.minY() && frame.maxX() >= area.maxX() &&
           frame.maxY() >= area.maxY();
}

void Scan::keepWhatIsInFront() {
    // Counts one past the candidate, so the unsigned index can end at 0, meaning that nothing
    // holds the front and both lists stay whole.
    std::size_t at = views_.size();
    while (at > 0 && !holdsFront(*views_[at - 1])) --at;
    if (at == 0) return;
    const std::size_t first = at - 1;
    front_ = views_[first];
    // With ten views, a front at index 4 and its subtree ending at 7, a view that holds touches
    // keeps 4 to 6, while an alert keeps 4 to 9. The front's ancestors have lower indexes and so
    // count as behind it.
    const std::size_t end = front_->holdsTouches() ? subtreeEnds_[first] : views_.size();
    std::vector<bool> inReach(views_.size(), false);
    std::fill(inReach.begin() + static_cast<std::ptrdiff_t>(first), inReach.begin() + static_cast<std::ptrdiff_t>(end), true);
    // What lies behind it and still takes touches, with all it holds.
    for (std::size_t i = 0; i < first; ++i) {
        if (!front_->passesTouchesTo(*views_[i])) continue;
        std::fill(inReach.begin() + static_cast<std::ptrdiff_t>(i), inReach.begin() + static_cast<std::ptrdiff_t>(subtreeEnds_[i]), true);
        // The whole subtree is marked already; the loop's increment lands on the first view after
        // it.
        i = subtreeEnds_[i] - 1;
    }
    std::vector<ui::View*> kept;
    for (std::size_t i = 0; i < views_.size(); ++i) (inReach[i] ? kept : outOfReach_).push_back(views_[i]);
    std::vector<TargetGroup> keptTargets;
    for (std::size_t g = 0; g < targets_.size(); ++g) {
        (inReach[groupViews_[g]] ? keptTargets : targetsOutOfReach_).push_back(std::move(targets_[g]));
    }
    // The end indexes and group indexes still refer to the full list, so they must not be used
    // with views_ or targets_ after this.
    views_ = std::move(kept);
    targets_ = std::move(keptTargets);
}

void Scan::collectInto(ui::View& view, TargetGroup& group) {
    if (auto* alert = dynamic_cast<ui::AlertView*>(&view)) {
        for (int i = 0; i < alert->numberOfButtons(); ++i) {
            group.push_back({{alert->buttonTitleAtIndex(i)}, [alert, i] { return alert->simulateTapOnButton(i); }});
        }
    } else if (auto* sheet = dynamic_cast<ui::ActionSheet*>(&view)) {
        for (int i = 0; i < sheet->numberOfButtons(); ++i) {
            group.push_back({{sheet->buttonTitleAtIndex(i)}, [sheet, i] { return sheet->simulateTapOnButton(i); }});
        }
    } else if (auto* bar = dynamic_cast<ui::NavigationBar*>(&view)) {
        if (auto top = bar->topItem()) {
            addItems(group, top->leftBarButtonItems());
            addItems(group, top->rightBarButtonItems());
        }
        if (bar->showsBackButton()) {
            group.push_back({{bar->backButtonTitle()}, [bar] { return bar->simulateBackTap(); }});
        }
    } else if (auto* toolbar = dynamic_cast<ui::Toolbar*>(&view)) {
        addItems(group, toolbar->items());
    } else if (auto* tabBar = dynamic_cast<ui::TabBar*>(&view)) {
        for (std::size_t i = 0; i < tabBar->items().size(); ++i) {
            group.push_back({{tabBar->items()[i]->title()}, [tabBar, i] { return tabBar->simulateTapOnItem(i); }});
        }
    } else if (auto* segments = dynamic_cast<ui::SegmentedControl*>(&view)) {
        for (int i = 0; i < segments->numberOfSegments(); ++i) {
            std::string text = segments->titleForSegmentAtIndex(i);
            // A segment of an image goes by the image's name.
            if (text.empty()) text = ui::displayNameOfImage(segments->imageForSegmentAtIndex(i).get());
            if (text.empty()) continue;
            group.push_back({{text},
                             [segments, i] {
                                 // The segment already selected takes the tap and nothing changes.
                                 if (!segments->isMomentary() && segments->selectedSegmentIndex() == i) {
                                     // Answers without calling the control, so no change is
                                     // reported to its owner; a disabled segment still answers
                                     // false. A momentary control skips this and takes each tap.
                                     return segments->isEnabled() && segments->isEnabledForSegmentAtIndex(i);
                                 }
                                 return segments->simulateTapOnSegment(i);
                             },
                             true, segments->isEnabled() && segments->isEnabledForSegmentAtIndex(i)});
        }
    } else if (auto* picker = dynamic_cast<ui::PickerView*>(&view)) {
        // A row is reached by turning its wheel to it.
        auto delegate = picker->delegate();
        // Every titled row is offered, whether its wheel shows it now or not, one wheel after
        // another: with two wheels of three titled rows, the second wheel's first row is the
        // fourth target.
        for (int component = 0; component < picker->numberOfComponents(); ++component) {
            for (int row = 0; row < picker->numberOfRowsInComponent(component); ++row) {
                auto title = delegate ? delegate->pickerViewTitleForRow(*picker, row, component) : std::nullopt;
                if (!title) continue;
                group.push_back({{*title}, [picker, row, component] { return picker->simulateSelectRow(row, component); }, false});
            }
        }
    } else if (auto* button = dynamic_cast<ui::Button*>(&view)) {
        std::string name = button->nameShown();
        if (name.empty()) return;  // a button of neither title, label nor picture cannot be told
        group.push_back({{name},
                         [button] {
                             // Asked again when the tap is played, since the flag stored with the
                             // target is only as fresh as the scan.
                             if (!button->isEnabled()) return false;
                             button->simulateTap();
                             return true;
                         },
                         true, button->isEnabled()});
    } else if (auto* table = dynamic_cast<ui::TableView*>(&view)) {
        for (const auto& indexPath : table->indexPathsForVisibleRows()) {
            auto cell = table->cellForRowAtIndexPath(indexPath);
            if (!cell) continue;
            // The row can be matched by the text of any label in its cell. The closure keeps the
            // index path, not the cell, so the tap goes to whatever row is at that position then.
            group.push_back({labelTexts(*cell), [table, indexPath] { return table->simulateTapOnRow(indexPath); }, false});
        }
    }
}

ui::Window* keyWindow() { return ui::Application::sharedApplication()->keyWindow(); }

}  // namespace host::driver
