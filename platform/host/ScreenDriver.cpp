#include "platform/host/ScreenDriver.h"

#include <algorithm>

#include "platform/foundation/StringUtilities.h"
#include "platform/host/DemoFeeds.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Button.h"
#include "platform/ui/CellGrid.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ScreenPrinter.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"

namespace host {
namespace {

ns::Error notFound(const std::string& what) { return ns::Error::withDescription(kHostErrorDomain, 4, what); }

cg::Rect intersection(cg::Rect a, cg::Rect b) {
    cg::Float x0 = std::max(a.minX(), b.minX()), y0 = std::max(a.minY(), b.minY());
    cg::Float x1 = std::min(a.maxX(), b.maxX()), y1 = std::min(a.maxY(), b.maxY());
    if (x1 <= x0 || y1 <= y0) return cg::Rect(x0, y0, 0, 0);
    return cg::Rect(x0, y0, x1 - x0, y1 - y0);
}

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
// view that holds the front (an alert, an action sheet, a presented screen, or a view laid over the
// whole window) takes every touch: what lies behind it is left out, as a finger cannot reach it. A
// view that takes every touch (ui::View::holdsTouches: a menu, an ad grown over the screen) leaves
// out what lies over it too.
class Scan {
public:
    explicit Scan(ui::Window& window) : window_(window) {
        visit(window, window.bounds());
        keepWhatIsInFront();
    }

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
    static std::vector<std::string> labelTexts(const ui::View& view) {
        std::vector<std::string> texts;
        collectLabels(view, texts);
        return texts;
    }

private:
    static void collectLabels(const ui::View& view, std::vector<std::string>& texts) {
        if (view.isHidden() || view.alpha() < 0.01f) return;
        if (auto* label = dynamic_cast<const ui::Label*>(&view); label && !label->text().empty()) {
            texts.push_back(label->text());
        }
        for (const auto& child : view.subviews()) collectLabels(*child, texts);
    }

    void visit(ui::View& view, cg::Rect clip) {
        if (view.isHidden() || view.alpha() < 0.01f) return;
        cg::Rect inWindow = view.convertRectToView(view.bounds(), nullptr);
        if (inWindow.isEmpty()) {
            if (view.subviews().empty() || view.clipsToBounds()) return;
        } else if (!inWindow.intersects(clip)) {
            return;
        }
        if (view.clipsToBounds()) clip = intersection(clip, inWindow);
        const std::size_t at = views_.size();
        views_.push_back(&view);
        subtreeEnds_.push_back(at + 1);
        if (collectParts(view)) return;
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
                for (const auto& shownView : shown) visitDetached(*shownView);
            }
        }
        subtreeEnds_[at] = views_.size();
    }

    void visitDetached(ui::View& view) {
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
    static std::string nameOfItem(const ui::BarButtonItem& item) {
        if (!item.title().empty()) return item.title();
        if (item.systemItem()) return ui::nameOf(*item.systemItem());
        if (!item.imageName().empty()) return ui::displayNameOfImage(item.imageName());
        return ui::displayNameOfImage(item.image().get());
    }

    static void addItems(TargetGroup& group, const std::vector<std::shared_ptr<ui::BarButtonItem>>& items) {
        for (const auto& item : items) {
            if (item->customView()) continue;  // its own view is visited
            std::string name = nameOfItem(*item);
            if (name.empty()) continue;  // a space between items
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
    bool collectParts(ui::View& view) {
        auto parts = view.tapParts();
        if (parts.empty()) return false;
        TargetGroup group;
        for (auto& part : parts) group.push_back({{part.name}, std::move(part.tap)});
        targets_.push_back(std::move(group));
        groupViews_.push_back(views_.size() - 1);
        return true;
    }

    void collect(ui::View& view) {
        TargetGroup group;
        collectInto(view, group);
        if (!group.empty()) {
            targets_.push_back(std::move(group));
            groupViews_.push_back(views_.size() - 1);
        }
    }

    // Whether the view takes every touch meant for what lies behind it.
    bool holdsFront(ui::View& view) const {
        if (dynamic_cast<ui::AlertView*>(&view) || dynamic_cast<ui::ActionSheet*>(&view) || view.holdsTouches()) return true;
        if (view.superview() != &window_ || !view.isUserInteractionEnabled()) return false;
        auto root = window_.rootViewController();
        if (root && root->viewIfLoaded().get() == &view) return false;
        auto* controller = dynamic_cast<ui::ViewController*>(view.viewDelegate());
        if (controller && controller->presentingViewController()) return true;
        const cg::Rect area = window_.bounds(), frame = view.frame();
        return frame.minX() <= area.minX() && frame.minY() <= area.minY() && frame.maxX() >= area.maxX() &&
               frame.maxY() >= area.maxY();
    }

    void keepWhatIsInFront() {
        std::size_t at = views_.size();
        while (at > 0 && !holdsFront(*views_[at - 1])) --at;
        if (at == 0) return;
        const std::size_t first = at - 1;
        front_ = views_[first];
        const std::size_t end = front_->holdsTouches() ? subtreeEnds_[first] : views_.size();
        std::vector<ui::View*> kept;
        for (std::size_t i = 0; i < views_.size(); ++i) (i >= first && i < end ? kept : outOfReach_).push_back(views_[i]);
        std::vector<TargetGroup> keptTargets;
        for (std::size_t g = 0; g < targets_.size(); ++g) {
            const bool inReach = groupViews_[g] >= first && groupViews_[g] < end;
            (inReach ? keptTargets : targetsOutOfReach_).push_back(std::move(targets_[g]));
        }
        views_ = std::move(kept);
        targets_ = std::move(keptTargets);
    }

    static void collectInto(ui::View& view, TargetGroup& group) {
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
                                         return segments->isEnabled() && segments->isEnabledForSegmentAtIndex(i);
                                     }
                                     return segments->simulateTapOnSegment(i);
                                 },
                                 true, segments->isEnabled() && segments->isEnabledForSegmentAtIndex(i)});
            }
        } else if (auto* picker = dynamic_cast<ui::PickerView*>(&view)) {
            // A row is reached by turning its wheel to it.
            auto delegate = picker->delegate();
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
                                 if (!button->isEnabled()) return false;
                                 button->simulateTap();
                                 return true;
                             },
                             true, button->isEnabled()});
        } else if (auto* table = dynamic_cast<ui::TableView*>(&view)) {
            for (const auto& indexPath : table->indexPathsForVisibleRows()) {
                auto cell = table->cellForRowAtIndexPath(indexPath);
                if (!cell) continue;
                group.push_back({labelTexts(*cell), [table, indexPath] { return table->simulateTapOnRow(indexPath); }, false});
            }
        }
    }

    ui::Window& window_;
    std::vector<ui::View*> views_;
    std::vector<TargetGroup> targets_;
    std::vector<std::size_t> groupViews_;   // for each group, the index of its view in views_
    std::vector<std::size_t> subtreeEnds_;  // for each view, the index past its last descendant
    ui::View* front_ = nullptr;
    std::vector<ui::View*> outOfReach_;
    std::vector<TargetGroup> targetsOutOfReach_;
};

ui::Window* keyWindow() { return ui::Application::sharedApplication()->keyWindow(); }

std::string inQuotes(const std::string& text) { return "\"" + text + "\""; }

// Whether a control's name says it closes what shows it.
bool namesClosing(const std::string& name) {
    const std::string folded = ns::foldForSearch(name);
    return folded == "done" || folded == "close" || folded == "cancel";
}

// The texts of the controls in front, quoted, once each: the enabled or the disabled ones, all or
// only those that close what shows them.
std::vector<std::string> controlsOffered(const Scan& scan, bool enabled, bool closingOnly) {
    std::vector<std::string> offered;
    for (const auto& group : scan.targets()) {
        for (const auto& target : group) {
            if (!target.control || target.enabled != enabled || target.texts.empty() || target.texts.front().empty()) continue;
            if (closingOnly && !namesClosing(target.texts.front())) continue;
            if (std::ranges::find(offered, inQuotes(target.texts.front())) == offered.end()) offered.push_back(inQuotes(target.texts.front()));
        }
    }
    return offered;
}

// The title of a presented screen: its own, else that of the first screen of its stack (what its
// bar showed when it opened), else that of the screen on top; empty when none has one.
std::string titleOfScreen(ui::ViewController& controller) {
    if (!controller.title().empty()) return controller.title();
    auto* navigation = dynamic_cast<ui::NavigationController*>(&controller);
    if (!navigation || navigation->viewControllers().empty()) return "";
    for (ui::ViewController* screen : {navigation->viewControllers().front().get(), navigation->topViewController()}) {
        if (!screen->navigationItem()->title().empty()) return screen->navigationItem()->title();
        if (!screen->title().empty()) return screen->title();
    }
    return "";
}

// What the view in front is, as a person would name it.
std::string nameOfFront(ui::View& front, ui::Window& window) {
    if (auto* alert = dynamic_cast<ui::AlertView*>(&front)) {
        return "the alert " + inQuotes(alert->title().empty() ? alert->message() : alert->title());
    }
    if (auto* sheet = dynamic_cast<ui::ActionSheet*>(&front)) {
        return sheet->title().empty() ? "an action sheet" : "the action sheet " + inQuotes(sheet->title());
    }
    if (!front.accessibilityLabel().empty()) return "the " + front.accessibilityLabel();
    auto* controller = dynamic_cast<ui::ViewController*>(front.viewDelegate());
    if (controller && controller->presentingViewController()) {
        const std::string title = titleOfScreen(*controller);
        return title.empty() ? "a modal screen" : "the screen " + inQuotes(title);
    }
    // Else the first line it prints.
    ui::ScreenDescription printed(window.bounds());
    printed.describeView(front);
    for (const auto& line : printed.lines()) {
        auto start = line.find_first_not_of(' ');
        if (start != std::string::npos) return inQuotes(line.substr(start));
    }
    return "a view over the whole screen";
}

// The enabled control of a bar item that closes what shows it, if any.
std::optional<std::string> closingItem(const ui::NavigationItem& item) {
    for (const auto* items : {&item.leftBarButtonItems(), &item.rightBarButtonItems()}) {
        for (const auto& button : *items) {
            if (!button->isEnabled()) continue;
            std::string name = !button->title().empty() ? button->title()
                               : button->systemItem()   ? std::string(ui::nameOf(*button->systemItem()))
                                                        : std::string();
            if (namesClosing(name)) return name;
        }
    }
    return std::nullopt;
}

// How to close the view in front (not an alert or a sheet) with what works now: its enabled
// control that closes it; else the way back to an earlier screen of its stack that has one; else
// what enables its disabled one; else, with its bars hidden, the tap that brings them back; else
// whatever it offers to tap.
std::string howToClose(const Scan& scan) {
    if (auto closers = controlsOffered(scan, true, true); !closers.empty()) return "tap " + ns::join(closers, " or ");
    for (auto* bar : scan.allFrontFirst<ui::NavigationBar>()) {
        const auto& items = bar->items();
        if (!bar->showsBackButton() || items.size() < 2) continue;
        for (std::size_t below = items.size() - 1; below-- > 0;) {
            auto closer = closingItem(*items[below]);
            if (!closer) continue;
            const std::size_t backs = items.size() - 1 - below;
            return (backs == 1 ? std::string("back") : "back " + std::to_string(backs) + " times") + ", then tap " + inQuotes(*closer);
        }
    }
    if (auto disabled = controlsOffered(scan, false, true); !disabled.empty()) {
        std::string choice = scan.frontMost<ui::TableView>() ? "choose a row (row SECTION ROW)"
                             : scan.frontMost<ui::PickerView>() ? "choose in its picker (tap a picker row)"
                                                                : "answer what it asks";
        return choice + ", which enables " + ns::join(disabled, " or ") + ", then tap it";
    }
    const bool barsHidden = std::ranges::any_of(scan.views(), [](ui::View* view) {
        auto* navigation = dynamic_cast<ui::NavigationController*>(view->viewDelegate());
        return navigation && navigation->isNavigationBarHidden();
    });
    if (auto* grid = scan.frontMost<ui::CellGrid>(); grid && barsHidden && grid->indexOfCellInView() >= 0) {
        return "tap what it shows to bring its hidden bars back (cell " + std::to_string(grid->indexOfCellInView()) + ")";
    }
    if (auto offered = controlsOffered(scan, true, false); !offered.empty()) return "tap " + ns::join(offered, " or ");
    return "it offers nothing to tap";
}

// What holds the front, by name, and what to do first to reach what lies behind it ("answer it
// first: tap ...", "close it first: ...").
struct FrontAdvice {
    std::string name;
    std::string first;
};

FrontAdvice adviceOnFront(const Scan& scan, ui::Window& window) {
    ui::View& front = *scan.front();
    FrontAdvice advice{nameOfFront(front, window), ""};
    if (dynamic_cast<ui::AlertView*>(&front)) {
        auto offered = controlsOffered(scan, true, false);
        advice.first = "answer it first: " + (offered.empty() ? std::string("it has no buttons") : "tap " + ns::join(offered, " or "));
        return advice;
    }
    if (dynamic_cast<ui::ActionSheet*>(&front)) {
        auto offered = controlsOffered(scan, true, false);
        advice.first = "close it first: " +
                       (offered.empty() ? std::string("dismiss closes it") : "tap " + ns::join(offered, " or ") + ", or dismiss");
        return advice;
    }
    advice.first = "close it first: " + howToClose(scan);
    if (front.closesAtTapOutside()) advice.first += ", or dismiss";
    return advice;
}

// The error of a call that cannot reach what it wants because a view holds the front: it names
// that view and says how to close it.
ns::Error blockedBy(const Scan& scan, ui::Window& window) {
    auto advice = adviceOnFront(scan, window);
    return notFound(advice.name + " is in front; " + advice.first);
}

// The error of a call that found nothing it could act on: what holds the front when a view does
// (a presented screen hides what it covers, which a finger cannot reach then), unless the caller
// knows that nothing it wants lies out of reach (`outOfReach` false), else `what`.
ns::Error nothingToTouch(const Scan& scan, ui::Window& window, const std::string& what, bool outOfReach = true) {
    return scan.front() && outOfReach ? blockedBy(scan, window) : notFound(what);
}

// Every target, front-most view first and in reading order within a view.
std::vector<const Target*> frontFirst(const std::vector<TargetGroup>& groups) {
    std::vector<const Target*> found;
    for (auto group = groups.rbegin(); group != groups.rend(); ++group) {
        for (const auto& target : *group) found.push_back(&target);
    }
    return found;
}

// The targets a text could mean, at the first level that has any: the text exactly, then in other
// case, then contained (case and accents aside). Each comes with the text of it that matched.
std::vector<std::pair<const Target*, std::string>> candidates(const std::vector<const Target*>& targets,
                                                             const std::string& text) {
    const std::string folded = ns::foldForSearch(text);
    const std::vector<std::function<bool(const std::string&)>> levels = {
        [&](const std::string& t) { return t == text; },
        [&](const std::string& t) { return ns::foldForSearch(t) == folded; },
        [&](const std::string& t) { return !folded.empty() && ns::contains(ns::foldForSearch(t), folded); },
    };
    for (const auto& matches : levels) {
        std::vector<std::pair<const Target*, std::string>> found;
        for (const auto* target : targets) {
            auto hit = std::ranges::find_if(target->texts, matches);
            if (hit != target->texts.end()) found.emplace_back(target, *hit);
        }
        if (!found.empty()) return found;
    }
    return {};
}

// The texts shown by the targets, once each, for an error that says what is there.
std::string listOfTexts(const std::vector<const Target*>& targets) {
    std::vector<std::string> shown;
    for (const auto* target : targets) {
        for (const auto& text : target->texts) {
            if (text.empty()) continue;
            if (std::ranges::find(shown, inQuotes(text)) == shown.end()) shown.push_back(inQuotes(text));
            break;
        }
    }
    return shown.empty() ? "nothing" : ns::join(shown, ", ");
}

// The text split into a name and a number at its end ("forwardToolbarArrow 2"), if it ends so.
std::optional<std::pair<std::string, std::size_t>> numbered(const std::string& text) {
    auto space = text.rfind(' ');
    if (space == std::string::npos || space == 0 || space + 1 == text.size() || text.size() - space > 4) return std::nullopt;
    std::size_t number = 0;
    for (char c : text.substr(space + 1)) {
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + static_cast<std::size_t>(c - '0');
    }
    return std::pair{text.substr(0, space), number};
}

// Taps the target the text means; a note tells which one when several could be meant, and how to
// reach the others: "NAME N" taps the Nth of them.
ns::Result<void> tapMatching(const std::vector<const Target*>& targets, const std::string& text, const std::string& what,
                             const std::string& listName, std::vector<std::string>& notes) {
    auto found = candidates(targets, text);
    std::size_t chosen = 0;
    std::string name = text;
    if (found.empty()) {
        if (auto split = numbered(text)) {
            found = candidates(targets, split->first);
            name = split->first;
            chosen = split->second - 1;
        }
    }
    if (found.empty()) {
        return notFound("no " + what + " " + inQuotes(text) + " on the screen; " + listName + ": " + listOfTexts(targets));
    }
    // Each candidate by all it shows, so rows that share a text are told apart.
    auto shows = [](const Target& t) { return inQuotes(ns::join(t.texts, " ")); };
    if (chosen >= found.size()) {
        std::vector<std::string> listed;
        for (std::size_t i = 0; i < found.size(); ++i) listed.push_back(inQuotes(name + " " + std::to_string(i + 1)) + " " + shows(*found[i].first));
        return notFound("no " + what + " " + inQuotes(text) + "; " + inQuotes(name) + " names " + ns::join(listed, ", "));
    }
    const auto& [target, matched] = found[chosen];
    if (found.size() > 1 && name == text) {
        std::vector<std::string> others;
        for (std::size_t i = 1; i < found.size(); ++i) {
            others.push_back(shows(*found[i].first) + " (" + inQuotes(name + " " + std::to_string(i + 1)) + ")");
        }
        notes.push_back(inQuotes(text) + " matched " + shows(*target) + " (also " + ns::join(others, ", ") + ")");
    }
    if (!target->tap()) return notFound(what + " " + inQuotes(matched) + " does not respond");
    return {};
}

}  // namespace

ScreenDriver::ScreenDriver(std::function<void()> settle) : settle_(std::move(settle)) {}

ns::Result<void> ScreenDriver::tapTab(const std::string& title) {
    auto* window = keyWindow();
    if (!window) return notFound("no window");
    Scan scan(*window);
    auto* tabBar = scan.frontMost<ui::TabBar>();
    if (!tabBar) return nothingToTouch(scan, *window, "no tab bar on the screen");
    const auto& items = tabBar->items();
    std::vector<Target> tabs;
    std::optional<std::size_t> moreItem;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i]->systemItem() == ui::TabBarSystemItem::More) moreItem = i;
        tabs.push_back({{items[i]->title()}, [tabBar, i] { return tabBar->simulateTapOnItem(i); }});
    }
    std::vector<const Target*> shown;
    for (const auto& tab : tabs) shown.push_back(&tab);
    // The tabs of the More list, known before anything is tapped: a title that names no tab
    // changes nothing.
    std::vector<Target> inMore;
    if (moreItem) {
        for (const auto& item : tabBar->moreListItems()) inMore.push_back({{item->title()}, {}});
    }
    std::vector<const Target*> listedInMore;
    for (const auto& tab : inMore) listedInMore.push_back(&tab);
    auto names = [&](const std::vector<const Target*>& targets) {
        return !candidates(targets, title).empty() || (numbered(title) && !candidates(targets, numbered(title)->first).empty());
    };
    if (names(shown) || !names(listedInMore)) {
        auto tapped = tapMatching(shown, title, "tab", "tabs", notes_);
        if (!tapped && !names(shown)) {
            shown.insert(shown.end(), listedInMore.begin(), listedInMore.end());
            return notFound("no tab " + inQuotes(title) + "; tabs: " + listOfTexts(shown));
        }
        return tapped;
    }
    // The tab sits in the More list: the More tab shows the list, whose row is then tapped. A tab of
    // the list may show there: a second tap on the More tab, selected by then, goes back to the list.
    for (int tap = 0; tap < 2; ++tap) {
        tabBar->simulateTapOnItem(*moreItem);
        if (settle_) settle_();
    }
    auto* list = Scan(*window).frontMost<ui::TableView>();
    if (!list) return notFound("the More tab shows no list");
    std::vector<Target> rows;
    for (const auto& indexPath : list->indexPathsForVisibleRows()) {
        auto cell = list->cellForRowAtIndexPath(indexPath);
        if (!cell) continue;
        rows.push_back({Scan::labelTexts(*cell), [list, indexPath] { return list->simulateTapOnRow(indexPath); }});
    }
    std::vector<const Target*> listed;
    for (const auto& row : rows) listed.push_back(&row);
    return tapMatching(listed, title, "tab", "tabs", notes_);
}

ns::Result<void> ScreenDriver::tap(const std::string& text) {
    auto* window = keyWindow();
    if (!window) return notFound("no window");
    Scan scan(*window);
    auto targets = frontFirst(scan.targets());
    if (!scan.front()) return tapMatching(targets, text, "target", "there are", notes_);
    // What holds the front is matched first, by name or "NAME N"; a text that names only what lies
    // out of reach gets the advice that closes the front, one that names nothing what it offers.
    auto matches = [&](const std::vector<const Target*>& among) {
        if (!candidates(among, text).empty()) return true;
        auto split = numbered(text);
        return split && !candidates(among, split->first).empty();
    };
    if (matches(targets)) return tapMatching(targets, text, "target", "there are", notes_);
    if (matches(frontFirst(scan.targetsOutOfReach()))) return blockedBy(scan, *window);
    auto advice = adviceOnFront(scan, *window);
    std::vector<const Target*> offered;
    for (const auto* target : targets) {
        if (target->enabled) offered.push_back(target);
    }
    return notFound("no target " + inQuotes(text) + " on the screen; " + advice.name + " is in front and offers " + listOfTexts(offered) +
                    "; to reach what lies behind it, " + advice.first);
}

namespace {

enum class RowTouch { Tap, Accessory, Hold };

// The row of the front-most table, scrolled into view, tapped on its body or its accessory button,
// or held.
ns::Result<void> touchRowOfFrontTable(int section, int row, RowTouch touch) {
    auto* window = keyWindow();
    if (!window) return notFound("no window");
    Scan scan(*window);
    auto* table = scan.frontMost<ui::TableView>();
    if (!table) return nothingToTouch(scan, *window, "no table on the screen");
    const std::string name = "row " + std::to_string(section) + " " + std::to_string(row);
    if (section >= table->numberOfSections() || row >= table->numberOfRowsInSection(section)) {
        return notFound("no " + name + " in the table");
    }
    ui::IndexPath indexPath{section, row};
    table->scrollToRowAtIndexPath(indexPath, ui::TableViewScrollPosition::None, false);
    switch (touch) {
        case RowTouch::Tap:
            if (!table->simulateTapOnRow(indexPath)) return notFound(name + " cannot be tapped");
            break;
        case RowTouch::Accessory:
            if (!table->simulateTapOnAccessory(indexPath)) return notFound(name + " has no accessory button");
            break;
        case RowTouch::Hold:
            if (!table->simulateLongPressOnRow(indexPath)) return notFound(name + " has no menu");
            break;
    }
    return {};
}

}  // namespace

ns::Result<void> ScreenDriver::tapRow(int section, int row) { return touchRowOfFrontTable(section, row, RowTouch::Tap); }

ns::Result<void> ScreenDriver::tapAccessory(int section, int row) { return touchRowOfFrontTable(section, row, RowTouch::Accessory); }

ns::Result<void> ScreenDriver::holdRow(int section, int row) { return touchRowOfFrontTable(section, row, RowTouch::Hold); }

ns::Result<void> ScreenDriver::tapLastRow() {
    auto* window = keyWindow();
    if (!window) return notFound("no window");
    Scan scan(*window);
    auto* table = scan.frontMost<ui::TableView>();
    if (!table) return nothingToTouch(scan, *window, "no table on the screen");
    for (int section = table->numberOfSections() - 1; section >= 0; --section) {
        int rows = table->numberOfRowsInSection(section);
        if (rows > 0) return tapRow(section, rows - 1);
    }
    return notFound("the table has no rows");
}

ns::Result<void> ScreenDriver::tapCell(long index) {
    auto* window = keyWindow();
    if (!window) return notFound("no window");
    Scan scan(*window);
    auto* grid = scan.frontMost<ui::CellGrid>();
    if (!grid) return nothingToTouch(scan, *window, "no grid on the screen");
    if (index < 0 || index >= grid->numberOfCellsInGrid()) {
        return notFound("no cell " + std::to_string(index) + " in the grid of " + std::to_string(grid->numberOfCellsInGrid()));
    }
    // A cell out of view comes in first, as a finger brings it (a paging grid turns to its page),
    // and what follows the move settles before the tap.
    if (grid->bringCellIntoView(index) && settle_) {
        settle_();
        grid = Scan(*window).frontMost<ui::CellGrid>();
        if (!grid || index >= grid->numberOfCellsInGrid()) return notFound("the grid went away as cell " + std::to_string(index) + " came into view");
    }
    if (!grid->simulateTapOnCell(index)) return notFound("cell " + std::to_string(index) + " cannot be tapped");
    return {};
}

ns::Result<void> ScreenDriver::swipe(bool towardsLeft) {
    auto* window = keyWindow();
    if (!window) return notFound("no window");
    Scan scan(*window);
    ui::ScrollView* pages = nullptr;
    for (auto* scroll : scan.allFrontFirst<ui::ScrollView>()) {
        if (scroll->isPagingEnabled() && scroll->isScrollEnabled()) {
            pages = scroll;
            break;
        }
    }
    if (!pages) {
        return nothingToTouch(scan, *window, "nothing to swipe on the screen",
                              scan.anyOutOfReach<ui::ScrollView>([](ui::ScrollView& view) { return view.isPagingEnabled() && view.isScrollEnabled(); }));
    }
    const cg::Float width = pages->bounds().width();
    const cg::Float from = pages->contentOffset().x;
    const cg::Float to = towardsLeft ? from + width : from - width;
    // The finger goes past half a page and lets go; the page comes to rest on the next one.
    pages->simulateDrag({from + (to - from) * 0.6f, pages->contentOffset().y}, cg::Point{to, pages->contentOffset().y});
    return {};
}

ns::Result<void> ScreenDriver::tapBack() {
    auto* window = keyWindow();
    if (!window) return notFound("no window");
    Scan scan(*window);
    for (auto* bar : scan.allFrontFirst<ui::NavigationBar>()) {
        if (bar->showsBackButton()) {
            bar->simulateBackTap();
            return {};
        }
    }
    return nothingToTouch(scan, *window, "no back button on the screen");
}

ns::Result<void> ScreenDriver::dismiss() {
    auto* window = keyWindow();
    if (!window) return notFound("no window");
    Scan scan(*window);
    ui::View* front = scan.front();
    if (!front || !front->closesAtTapOutside()) return nothingToTouch(scan, *window, "no action sheet or menu on the screen");
    front->simulateTapOutside();
    return {};
}

ns::Result<void> ScreenDriver::tapLink(const std::string& numberOrURL) {
    auto* window = keyWindow();
    if (!window) return notFound("no window");
    Scan scan(*window);
    auto* page = scan.frontMost<ui::WebView>();
    if (!page) return nothingToTouch(scan, *window, "no web page on the screen");
    const auto& links = page->links();
    std::vector<std::string> listed;
    for (std::size_t i = 0; i < links.size(); ++i) listed.push_back(std::to_string(i + 1) + " <" + links[i].url + ">");
    const std::string there = links.empty() ? "the page has no links" : "the page's links: " + ns::join(listed, ", ");
    std::optional<std::string> url;
    if (!numberOrURL.empty() && std::ranges::all_of(numberOrURL, [](char c) { return c >= '0' && c <= '9'; })) {
        std::size_t number = numberOrURL.size() > 6 ? 0 : std::stoul(numberOrURL);
        if (number < 1 || number > links.size()) return notFound("no link " + numberOrURL + "; " + there);
        url = links[number - 1].url;
    } else {
        for (const auto& link : links) {
            if (link.url == numberOrURL || link.href == numberOrURL) {
                url = link.url;
                break;
            }
        }
        if (!url) return notFound("the page has no link to " + numberOrURL + "; " + there);
    }
    page->simulateLinkTap(*url);
    return {};
}

ns::Result<void> ScreenDriver::scroll(ScrollDirection direction) {
    auto* window = keyWindow();
    if (!window) return notFound("no window");
    Scan scan(*window);
    ui::ScrollView* view = scan.frontMost<ui::TableView>();
    if (!view) view = scan.frontMost<ui::ScrollView>();
    if (!view) return nothingToTouch(scan, *window, "nothing to scroll on the screen");
    if (!view->isScrollEnabled()) return notFound("the list in front does not scroll");
    const cg::Rect bounds = view->bounds();
    const cg::EdgeInsets inset = view->contentInset();
    const cg::Float top = -inset.top;
    const cg::Float bottom = std::max(top, view->contentSize().height + inset.bottom - bounds.height());
    // A screen's drag keeps one row's height of what was shown.
    const cg::Float page = std::max<cg::Float>(bounds.height() - 44, bounds.height() / 2);
    cg::Float y = bounds.origin.y;
    switch (direction) {
        case ScrollDirection::Down: y = std::min(bottom, y + page); break;
        case ScrollDirection::Up: y = std::max(top, y - page); break;
        case ScrollDirection::Top: y = top; break;
        case ScrollDirection::Bottom: y = bottom; break;
    }
    if (y == bounds.origin.y) {
        notes_.push_back(direction == ScrollDirection::Down || direction == ScrollDirection::Bottom ? "already at the bottom"
                                                                                                     : "already at the top");
        return {};
    }
    view->simulateDrag(cg::Point{bounds.origin.x, y});
    return {};
}

std::vector<std::string> ScreenDriver::takeNotes() { return std::exchange(notes_, {}); }

ns::Result<void> ScreenDriver::search(const std::string& text) {
    auto* window = keyWindow();
    if (!window) return notFound("no window");
    Scan scan(*window);
    auto* field = scan.frontMost<ui::SearchBar>();
    if (!field) {
        // No field shows: a search button in a bar brings one.
        bool pressed = false;
        for (auto* bar : scan.allFrontFirst<ui::NavigationBar>()) {
            auto top = bar->topItem();
            if (!top) continue;
            std::vector<std::shared_ptr<ui::BarButtonItem>> items = top->leftBarButtonItems();
            items.insert(items.end(), top->rightBarButtonItems().begin(), top->rightBarButtonItems().end());
            for (const auto& item : items) {
                if (item->systemItem() == ui::BarButtonSystemItem::Search && item->press()) {
                    pressed = true;
                    break;
                }
            }
            if (pressed) break;
        }
        if (!pressed) return nothingToTouch(scan, *window, "no search field on the screen");
        if (settle_) settle_();
        field = Scan(*window).frontMost<ui::SearchBar>();
        if (!field) return notFound("the search button brought no search field");
    }
    field->simulateTyping(text);
    field->simulateSearchButton();
    return {};
}

bool ScreenDriver::rotate(ui::InterfaceOrientation orientation) {
    return ui::Application::sharedApplication()->rotateTo(orientation);
}

}  // namespace host
