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
#include "platform/ui/PickerView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TableView.h"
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

// Something a finger can tap, with the texts it shows.
struct Target {
    std::vector<std::string> texts;
    std::function<bool()> tap;
};

// What one view offers to tap, in reading order (a table's rows, a bar's items).
using TargetGroup = std::vector<Target>;

// The views visible now, back to front (the front-most last), and what can be tapped in them.
class Scan {
public:
    explicit Scan(ui::Window& window) { visit(window, window.bounds()); }

    const std::vector<ui::View*>& views() const { return views_; }
    // One group per view that offers targets, back to front.
    const std::vector<TargetGroup>& targets() const { return targets_; }
    // The front-most alert showing, if any: it takes every touch until it is answered.
    ui::AlertView* alert() const { return alert_; }
    // The buttons of that alert.
    const TargetGroup* alertTargets() const { return alertGroup_ ? &targets_[*alertGroup_] : nullptr; }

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
        views_.push_back(&view);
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
    }

    void visitDetached(ui::View& view) {
        if (view.isHidden() || view.alpha() < 0.01f) return;
        views_.push_back(&view);
        if (collectParts(view)) return;
        collect(view);
        for (const auto& child : view.subviews()) visitDetached(*child);
    }

    static void addItems(TargetGroup& group, const std::vector<std::shared_ptr<ui::BarButtonItem>>& items) {
        for (const auto& item : items) {
            if (item->customView()) continue;  // its own view is visited
            std::weak_ptr<ui::BarButtonItem> weak = item;
            group.push_back({{item->displayText()}, [weak] {
                                 auto strong = weak.lock();
                                 return strong && strong->press();
                             }});
        }
    }

    // A view that names its own parts stands for its subviews.
    bool collectParts(ui::View& view) {
        auto parts = view.tapParts();
        if (parts.empty()) return false;
        TargetGroup group;
        for (auto& part : parts) group.push_back({{part.name}, std::move(part.tap)});
        targets_.push_back(std::move(group));
        return true;
    }

    void collect(ui::View& view) {
        TargetGroup group;
        collectInto(view, group);
        if (auto* shown = dynamic_cast<ui::AlertView*>(&view)) {
            alert_ = shown;
            alertGroup_ = group.empty() ? std::nullopt : std::optional<std::size_t>(targets_.size());
        }
        if (!group.empty()) targets_.push_back(std::move(group));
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
                // A segment of an image goes by the image's name, as printed.
                if (text.empty()) text = ui::nameOfImage(segments->imageForSegmentAtIndex(i).get());
                group.push_back({{text}, [segments, i] { return segments->simulateTapOnSegment(i); }});
            }
        } else if (auto* picker = dynamic_cast<ui::PickerView*>(&view)) {
            // A row is reached by turning its wheel to it.
            auto delegate = picker->delegate();
            for (int component = 0; component < picker->numberOfComponents(); ++component) {
                for (int row = 0; row < picker->numberOfRowsInComponent(component); ++row) {
                    auto title = delegate ? delegate->pickerViewTitleForRow(*picker, row, component) : std::nullopt;
                    if (!title) continue;
                    group.push_back({{*title}, [picker, row, component] { return picker->simulateSelectRow(row, component); }});
                }
            }
        } else if (auto* button = dynamic_cast<ui::Button*>(&view)) {
            group.push_back({{button->currentTitle()}, [button] {
                                    if (!button->isEnabled()) return false;
                                    button->simulateTap();
                                    return true;
                                }});
        } else if (auto* table = dynamic_cast<ui::TableView*>(&view)) {
            for (const auto& indexPath : table->indexPathsForVisibleRows()) {
                auto cell = table->cellForRowAtIndexPath(indexPath);
                if (!cell) continue;
                group.push_back({labelTexts(*cell), [table, indexPath] { return table->simulateTapOnRow(indexPath); }});
            }
        }
    }

    std::vector<ui::View*> views_;
    std::vector<TargetGroup> targets_;
    ui::AlertView* alert_ = nullptr;
    std::optional<std::size_t> alertGroup_;
};

ui::Window* keyWindow() { return ui::Application::sharedApplication()->keyWindow(); }

std::string inQuotes(const std::string& text) { return "\"" + text + "\""; }

// While an alert shows, nothing behind it can be touched: the error says how to answer it.
std::optional<ns::Error> blockedByAlert(ui::Window* window) {
    if (!window) return std::nullopt;
    auto* alert = Scan(*window).alert();
    if (!alert) return std::nullopt;
    std::vector<std::string> buttons;
    for (int i = 0; i < alert->numberOfButtons(); ++i) buttons.push_back(inQuotes(alert->buttonTitleAtIndex(i)));
    std::string named = alert->title().empty() ? alert->message() : alert->title();
    return notFound("the alert " + inQuotes(named) + " is in front; answer it first: " +
                    (buttons.empty() ? std::string("it has no buttons") : "tap " + ns::join(buttons, " or ")));
}

// The key window, to touch what it shows: an error when there is none, or when an alert in front
// takes every touch.
ns::Result<ui::Window*> touchableWindow() {
    auto* window = keyWindow();
    if (!window) return notFound("no window");
    if (auto blocked = blockedByAlert(window)) return *blocked;
    return window;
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

// Taps the target the text means; a note tells which one when several could be meant.
ns::Result<void> tapMatching(const std::vector<const Target*>& targets, const std::string& text, const std::string& what,
                             const std::string& listName, std::vector<std::string>& notes) {
    auto found = candidates(targets, text);
    if (found.empty()) {
        return notFound("no " + what + " " + inQuotes(text) + " on the screen; " + listName + ": " + listOfTexts(targets));
    }
    const auto& [target, matched] = found.front();
    if (found.size() > 1) {
        // Each candidate by all it shows, so rows that share a text are told apart.
        auto shows = [](const Target& t) { return inQuotes(ns::join(t.texts, " ")); };
        std::vector<std::string> others;
        for (std::size_t i = 1; i < found.size(); ++i) others.push_back(shows(*found[i].first));
        notes.push_back(inQuotes(text) + " matched " + shows(*target) + " (also " + ns::join(others, ", ") + ")");
    }
    if (!target->tap()) return notFound(what + " " + inQuotes(matched) + " does not respond");
    return {};
}

}  // namespace

ScreenDriver::ScreenDriver(std::function<void()> settle) : settle_(std::move(settle)) {}

ns::Result<void> ScreenDriver::tapTab(const std::string& title) {
    auto touchable = touchableWindow();
    if (!touchable) return touchable.error();
    ui::Window* window = *touchable;
    auto* tabBar = Scan(*window).frontMost<ui::TabBar>();
    if (!tabBar) return notFound("no tab bar on the screen");
    const auto& items = tabBar->items();
    std::vector<Target> tabs;
    std::optional<std::size_t> moreItem;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i]->systemItem() == ui::TabBarSystemItem::More) moreItem = i;
        tabs.push_back({{items[i]->title()}, [tabBar, i] { return tabBar->simulateTapOnItem(i); }});
    }
    std::vector<const Target*> shown;
    for (const auto& tab : tabs) shown.push_back(&tab);
    if (!candidates(shown, title).empty() || !moreItem) {
        auto tapped = tapMatching(shown, title, "tab", "tabs", notes_);
        if (!tapped && candidates(shown, title).empty()) return notFound("no tab " + inQuotes(title) + "; tabs: " + listOfTexts(shown));
        return tapped;
    }
    // The tab may sit in the More list.
    tabBar->simulateTapOnItem(*moreItem);
    if (settle_) settle_();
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
    if (candidates(listed, title).empty()) {
        shown.insert(shown.end(), listed.begin(), listed.end());
        return notFound("no tab " + inQuotes(title) + "; tabs: " + listOfTexts(shown));
    }
    return tapMatching(listed, title, "tab", "tabs", notes_);
}

ns::Result<void> ScreenDriver::tap(const std::string& text) {
    auto* window = keyWindow();
    if (!window) return notFound("no window");
    Scan scan(*window);
    if (scan.alert()) {
        // Only the alert's buttons can be reached while it shows.
        std::vector<const Target*> buttons;
        if (const auto* group = scan.alertTargets()) {
            for (const auto& target : *group) buttons.push_back(&target);
        }
        if (candidates(buttons, text).empty()) return *blockedByAlert(window);
        return tapMatching(buttons, text, "button", "the alert's buttons", notes_);
    }
    return tapMatching(frontFirst(scan.targets()), text, "target", "there are", notes_);
}

namespace {

enum class RowTouch { Tap, Accessory, Hold };

// The row of the front-most table, scrolled into view, tapped on its body or its accessory button,
// or held.
ns::Result<void> touchRowOfFrontTable(int section, int row, RowTouch touch) {
    auto touchable = touchableWindow();
    if (!touchable) return touchable.error();
    ui::Window* window = *touchable;
    auto* table = Scan(*window).frontMost<ui::TableView>();
    if (!table) return notFound("no table on the screen");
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
    auto touchable = touchableWindow();
    if (!touchable) return touchable.error();
    ui::Window* window = *touchable;
    auto* table = Scan(*window).frontMost<ui::TableView>();
    if (!table) return notFound("no table on the screen");
    for (int section = table->numberOfSections() - 1; section >= 0; --section) {
        int rows = table->numberOfRowsInSection(section);
        if (rows > 0) return tapRow(section, rows - 1);
    }
    return notFound("the table has no rows");
}

ns::Result<void> ScreenDriver::tapCell(long index) {
    auto touchable = touchableWindow();
    if (!touchable) return touchable.error();
    ui::Window* window = *touchable;
    auto* grid = Scan(*window).frontMost<ui::CellGrid>();
    if (!grid) return notFound("no grid on the screen");
    if (index < 0 || index >= grid->numberOfCellsInGrid()) {
        return notFound("no cell " + std::to_string(index) + " in the grid of " + std::to_string(grid->numberOfCellsInGrid()));
    }
    if (!grid->simulateTapOnCell(index)) return notFound("cell " + std::to_string(index) + " cannot be tapped");
    return {};
}

ns::Result<void> ScreenDriver::swipe(bool towardsLeft) {
    auto touchable = touchableWindow();
    if (!touchable) return touchable.error();
    ui::Window* window = *touchable;
    ui::ScrollView* pages = nullptr;
    for (auto* scroll : Scan(*window).allFrontFirst<ui::ScrollView>()) {
        if (scroll->isPagingEnabled() && scroll->isScrollEnabled()) {
            pages = scroll;
            break;
        }
    }
    if (!pages) return notFound("nothing to swipe on the screen");
    const cg::Float width = pages->bounds().width();
    const cg::Float from = pages->contentOffset().x;
    const cg::Float to = towardsLeft ? from + width : from - width;
    // The finger goes past half a page and lets go; the page comes to rest on the next one.
    pages->simulateDrag({from + (to - from) * 0.6f, pages->contentOffset().y}, cg::Point{to, pages->contentOffset().y});
    return {};
}

ns::Result<void> ScreenDriver::tapBack() {
    auto touchable = touchableWindow();
    if (!touchable) return touchable.error();
    ui::Window* window = *touchable;
    for (auto* bar : Scan(*window).allFrontFirst<ui::NavigationBar>()) {
        if (bar->showsBackButton()) {
            bar->simulateBackTap();
            return {};
        }
    }
    return notFound("no back button on the screen");
}

ns::Result<void> ScreenDriver::tapLink(const std::string& numberOrURL) {
    auto touchable = touchableWindow();
    if (!touchable) return touchable.error();
    ui::Window* window = *touchable;
    auto* page = Scan(*window).frontMost<ui::WebView>();
    if (!page) return notFound("no web page on the screen");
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
    auto touchable = touchableWindow();
    if (!touchable) return touchable.error();
    ui::Window* window = *touchable;
    Scan scan(*window);
    ui::ScrollView* view = scan.frontMost<ui::TableView>();
    if (!view) view = scan.frontMost<ui::ScrollView>();
    if (!view) return notFound("nothing to scroll on the screen");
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
    auto touchable = touchableWindow();
    if (!touchable) return touchable.error();
    ui::Window* window = *touchable;
    auto* field = Scan(*window).frontMost<ui::SearchBar>();
    if (!field) {
        // No field shows: a search button in a bar brings one.
        bool pressed = false;
        for (auto* bar : Scan(*window).allFrontFirst<ui::NavigationBar>()) {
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
        if (!pressed) return notFound("no search field on the screen");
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
