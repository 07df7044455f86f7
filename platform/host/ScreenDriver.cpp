#include "platform/host/ScreenDriver.h"

#include <algorithm>

#include "platform/foundation/StringUtilities.h"
#include "platform/host/DemoFeeds.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/PickerView.h"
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

    void collect(ui::View& view) {
        TargetGroup group;
        collectInto(view, group);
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
                group.push_back(
                    {{segments->titleForSegmentAtIndex(i)}, [segments, i] { return segments->simulateTapOnSegment(i); }});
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
};

ui::Window* keyWindow() { return ui::Application::sharedApplication()->keyWindow(); }

// The first target, front-most view first and in reading order within a view, that `matches`.
const Target* findTarget(const std::vector<TargetGroup>& groups, const std::function<bool(const std::string&)>& matches) {
    for (auto group = groups.rbegin(); group != groups.rend(); ++group) {
        for (const auto& target : *group) {
            if (std::ranges::any_of(target.texts, matches)) return &target;
        }
    }
    return nullptr;
}

ns::Result<void> tapTarget(const std::vector<TargetGroup>& groups, const std::string& text, const std::string& what) {
    const Target* target = findTarget(groups, [&](const std::string& t) { return t == text; });
    if (!target) target = findTarget(groups, [&](const std::string& t) { return ns::contains(t, text); });
    if (!target) return notFound("no " + what + " \"" + text + "\" on the screen");
    if (!target->tap()) return notFound(what + " \"" + text + "\" does not respond");
    return {};
}

}  // namespace

ScreenDriver::ScreenDriver(std::function<void()> settle) : settle_(std::move(settle)) {}

ns::Result<void> ScreenDriver::tapTab(const std::string& title) {
    auto* window = keyWindow();
    if (!window) return notFound("no window");
    auto* tabBar = Scan(*window).frontMost<ui::TabBar>();
    if (!tabBar) return notFound("no tab bar on the screen");
    const auto& items = tabBar->items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i]->title() == title) {
            if (tabBar->simulateTapOnItem(i)) return {};
            return notFound("the tab \"" + title + "\" is disabled");
        }
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i]->systemItem() != ui::TabBarSystemItem::More) continue;
        tabBar->simulateTapOnItem(i);
        if (settle_) settle_();
        Scan scan(*window);
        auto* list = scan.frontMost<ui::TableView>();
        if (!list) break;
        for (const auto& indexPath : list->indexPathsForVisibleRows()) {
            auto cell = list->cellForRowAtIndexPath(indexPath);
            if (!cell) continue;
            auto texts = Scan::labelTexts(*cell);
            if (std::ranges::find(texts, title) != texts.end()) {
                list->simulateTapOnRow(indexPath);
                return {};
            }
        }
        return notFound("no tab \"" + title + "\" in the More list");
    }
    return notFound("no tab \"" + title + "\"");
}

ns::Result<void> ScreenDriver::tap(const std::string& text) {
    auto* window = keyWindow();
    if (!window) return notFound("no window");
    return tapTarget(Scan(*window).targets(), text, "target");
}

ns::Result<void> ScreenDriver::tapRow(int section, int row) {
    auto* window = keyWindow();
    if (!window) return notFound("no window");
    auto* table = Scan(*window).frontMost<ui::TableView>();
    if (!table) return notFound("no table on the screen");
    if (section >= table->numberOfSections() || row >= table->numberOfRowsInSection(section)) {
        return notFound("no row " + std::to_string(section) + " " + std::to_string(row) + " in the table");
    }
    ui::IndexPath indexPath{section, row};
    table->scrollToRowAtIndexPath(indexPath, ui::TableViewScrollPosition::None, false);
    if (!table->simulateTapOnRow(indexPath)) {
        return notFound("row " + std::to_string(section) + " " + std::to_string(row) + " cannot be tapped");
    }
    return {};
}

ns::Result<void> ScreenDriver::tapLastRow() {
    auto* window = keyWindow();
    if (!window) return notFound("no window");
    auto* table = Scan(*window).frontMost<ui::TableView>();
    if (!table) return notFound("no table on the screen");
    for (int section = table->numberOfSections() - 1; section >= 0; --section) {
        int rows = table->numberOfRowsInSection(section);
        if (rows > 0) return tapRow(section, rows - 1);
    }
    return notFound("the table has no rows");
}

ns::Result<void> ScreenDriver::tapBack() {
    auto* window = keyWindow();
    if (!window) return notFound("no window");
    for (auto* bar : Scan(*window).allFrontFirst<ui::NavigationBar>()) {
        if (bar->showsBackButton()) {
            bar->simulateBackTap();
            return {};
        }
    }
    return notFound("no back button on the screen");
}

ns::Result<void> ScreenDriver::tapLink(const std::string& url) {
    auto* window = keyWindow();
    if (!window) return notFound("no window");
    auto* page = Scan(*window).frontMost<ui::WebView>();
    if (!page) return notFound("no web page on the screen");
    page->simulateLinkTap(url);
    return {};
}

ns::Result<void> ScreenDriver::search(const std::string& text) {
    auto* window = keyWindow();
    if (!window) return notFound("no window");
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

void ScreenDriver::rotate(ui::InterfaceOrientation orientation) {
    ui::Application::sharedApplication()->rotateTo(orientation);
}

}  // namespace host
