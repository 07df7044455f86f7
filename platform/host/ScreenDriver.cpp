#include "platform/host/ScreenDriver.h"

#include <algorithm>
#include <optional>

#include "platform/foundation/StringUtilities.h"
#include "platform/host/DriverErrors.h"
#include "platform/host/FrontAdvice.h"
#include "platform/host/ScreenScan.h"
#include "platform/host/TargetMatching.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/CellGrid.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"

namespace host {

ScreenDriver::ScreenDriver(std::function<void()> settle) : settle_(std::move(settle)) {}

ns::Result<void> ScreenDriver::tapTab(const std::string& title) {
    auto* window = driver::keyWindow();
    if (!window) return driver::notFound("no window");
    driver::Scan scan(*window);
    auto* tabBar = scan.frontMost<ui::TabBar>();
    if (!tabBar) return driver::nothingToTouch(scan, *window, "no tab bar on the screen");
    const auto& items = tabBar->items();
    std::vector<driver::Target> tabs;
    std::optional<std::size_t> moreItem;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i]->systemItem() == ui::TabBarSystemItem::More) moreItem = i;
        tabs.push_back({{items[i]->title()}, [tabBar, i] { return tabBar->simulateTapOnItem(i); }});
    }
    std::vector<const driver::Target*> shown;
    for (const auto& tab : tabs) shown.push_back(&tab);
    // The tabs of the More list, known before anything is tapped: a title that names no tab
    // changes nothing.
    std::vector<driver::Target> inMore;
    if (moreItem) {
        for (const auto& item : tabBar->moreListItems()) inMore.push_back({{item->title()}, {}});
    }
    std::vector<const driver::Target*> listedInMore;
    for (const auto& tab : inMore) listedInMore.push_back(&tab);
    auto names = [&](const std::vector<const driver::Target*>& targets) {
        return !driver::candidates(targets, title).empty() || (driver::numbered(title) && !driver::candidates(targets, driver::numbered(title)->first).empty());
    };
    if (names(shown) || !names(listedInMore)) {
        auto tapped = driver::tapMatching(shown, title, "tab", "tabs", notes_);
        if (!tapped && !names(shown)) {
            shown.insert(shown.end(), listedInMore.begin(), listedInMore.end());
            return driver::notFound("no tab " + driver::inQuotes(title) + "; tabs: " + driver::listOfTexts(shown));
        }
        return tapped;
    }
    // The tab sits in the More list: the More tab shows the list, whose row is then tapped. A tab of
    // the list may show there: a second tap on the More tab, selected by then, goes back to the list.
    for (int tap = 0; tap < 2; ++tap) {
        tabBar->simulateTapOnItem(*moreItem);
        if (settle_) settle_();
    }
    auto* list = driver::Scan(*window).frontMost<ui::TableView>();
    if (!list) return driver::notFound("the More tab shows no list");
    std::vector<driver::Target> rows;
    for (const auto& indexPath : list->indexPathsForVisibleRows()) {
        auto cell = list->cellForRowAtIndexPath(indexPath);
        if (!cell) continue;
        rows.push_back({driver::Scan::labelTexts(*cell), [list, indexPath] { return list->simulateTapOnRow(indexPath); }});
    }
    std::vector<const driver::Target*> listed;
    for (const auto& row : rows) listed.push_back(&row);
    return driver::tapMatching(listed, title, "tab", "tabs", notes_);
}

ns::Result<void> ScreenDriver::tap(const std::string& text) {
    auto* window = driver::keyWindow();
    if (!window) return driver::notFound("no window");
    driver::Scan scan(*window);
    auto targets = driver::frontFirst(scan.targets());
    if (!scan.front()) return driver::tapMatching(targets, text, "target", "there are", notes_);
    // What holds the front is matched first, by name or "NAME N"; a text that names only what lies
    // out of reach gets the advice that closes the front, one that names nothing what it offers.
    auto matches = [&](const std::vector<const driver::Target*>& among) {
        if (!driver::candidates(among, text).empty()) return true;
        auto split = driver::numbered(text);
        return split && !driver::candidates(among, split->first).empty();
    };
    if (matches(targets)) return driver::tapMatching(targets, text, "target", "there are", notes_);
    if (matches(driver::frontFirst(scan.targetsOutOfReach()))) return driver::blockedBy(scan, *window);
    auto advice = driver::adviceOnFront(scan, *window);
    std::vector<const driver::Target*> offered;
    for (const auto* target : targets) {
        if (target->enabled) offered.push_back(target);
    }
    return driver::notFound("no target " + driver::inQuotes(text) + " on the screen; " + advice.name + " is in front and offers " + driver::listOfTexts(offered) +
                    "; to reach what lies behind it, " + advice.first);
}

namespace {

enum class RowTouch { Tap, Accessory, Hold };

// Whether the row shows an accessory button when the list is at `shown`. The button is its cell's,
// and a cell is made only for a row in view: a row out of view is looked at in its place, and the
// list is put back where it was at once, before anything but the list's own scrolling hears of it.
bool rowShowsAccessoryButtonAt(ui::TableView& table, ui::IndexPath indexPath, cg::Point shown) {
    const cg::Point where = table.contentOffset();
    if (shown == where) return table.rowShowsAccessoryButton(indexPath);
    table.setContentOffset(shown);
    const bool shows = table.rowShowsAccessoryButton(indexPath);
    table.setContentOffset(where);
    return shows;
}

// A finger drags the list until it is at `shown`, as `scroll` drags it: the list hears the drag
// begin and end, and loads what came into view (thumbnails) as after any drag. A list that
// scrolling is off for is moved as the screen itself would move it.
void dragListTo(ui::TableView& table, cg::Point shown) {
    if (shown == table.contentOffset()) return;
    if (table.isScrollEnabled()) {
        table.simulateDrag(shown);
    } else {
        table.setContentOffset(shown);
    }
}

// The row of the front-most table, brought into view, tapped on its body or its accessory button,
// or held. Whether the row can take the touch is known before the list moves, so a touch that
// fails leaves the list where it was.
ns::Result<void> touchRowOfFrontTable(int section, int row, RowTouch touch) {
    auto* window = driver::keyWindow();
    if (!window) return driver::notFound("no window");
    driver::Scan scan(*window);
    auto* table = scan.frontMost<ui::TableView>();
    if (!table) return driver::nothingToTouch(scan, *window, "no table on the screen");
    const std::string name = "row " + std::to_string(section) + " " + std::to_string(row);
    if (section >= table->numberOfSections() || row >= table->numberOfRowsInSection(section)) {
        return driver::notFound("no " + name + " in the table");
    }
    const ui::IndexPath indexPath{section, row};
    const cg::Point shown = table->contentOffsetForRowAtIndexPath(indexPath, ui::TableViewScrollPosition::None);
    switch (touch) {
        case RowTouch::Tap:
            if (!table->rowsTakeTaps()) return driver::notFound(name + " cannot be tapped");
            break;
        case RowTouch::Accessory:
            if (!rowShowsAccessoryButtonAt(*table, indexPath, shown)) return driver::notFound(name + " has no accessory button");
            break;
        case RowTouch::Hold:
            if (table->menuActionsForRowAtIndexPath(indexPath).empty()) return driver::notFound(name + " has no menu");
            break;
    }
    dragListTo(*table, shown);
    switch (touch) {
        case RowTouch::Tap:
            if (!table->simulateTapOnRow(indexPath)) return driver::notFound(name + " cannot be tapped");
            break;
        case RowTouch::Accessory:
            if (!table->simulateTapOnAccessory(indexPath)) return driver::notFound(name + " has no accessory button");
            break;
        case RowTouch::Hold:
            if (!table->simulateLongPressOnRow(indexPath)) return driver::notFound(name + " has no menu");
            break;
    }
    return {};
}

}  // namespace

ns::Result<void> ScreenDriver::tapRow(int section, int row) { return touchRowOfFrontTable(section, row, RowTouch::Tap); }

ns::Result<void> ScreenDriver::tapAccessory(int section, int row) { return touchRowOfFrontTable(section, row, RowTouch::Accessory); }

ns::Result<void> ScreenDriver::holdRow(int section, int row) { return touchRowOfFrontTable(section, row, RowTouch::Hold); }

ns::Result<void> ScreenDriver::tapLastRow() {
    auto* window = driver::keyWindow();
    if (!window) return driver::notFound("no window");
    driver::Scan scan(*window);
    auto* table = scan.frontMost<ui::TableView>();
    if (!table) return driver::nothingToTouch(scan, *window, "no table on the screen");
    for (int section = table->numberOfSections() - 1; section >= 0; --section) {
        int rows = table->numberOfRowsInSection(section);
        if (rows > 0) return tapRow(section, rows - 1);
    }
    return driver::notFound("the table has no rows");
}

ns::Result<void> ScreenDriver::tapCell(long index) {
    auto* window = driver::keyWindow();
    if (!window) return driver::notFound("no window");
    driver::Scan scan(*window);
    auto* grid = scan.frontMost<ui::CellGrid>();
    if (!grid) return driver::nothingToTouch(scan, *window, "no grid on the screen");
    if (index < 0 || index >= grid->numberOfCellsInGrid()) {
        return driver::notFound("no cell " + std::to_string(index) + " in the grid of " + std::to_string(grid->numberOfCellsInGrid()));
    }
    // A cell out of view comes in first, as a finger brings it (a paging grid turns to its page),
    // and what follows the move settles before the tap.
    if (grid->bringCellIntoView(index) && settle_) {
        settle_();
        grid = driver::Scan(*window).frontMost<ui::CellGrid>();
        if (!grid || index >= grid->numberOfCellsInGrid()) return driver::notFound("the grid went away as cell " + std::to_string(index) + " came into view");
    }
    if (!grid->simulateTapOnCell(index)) return driver::notFound("cell " + std::to_string(index) + " cannot be tapped");
    return {};
}

ns::Result<void> ScreenDriver::swipe(bool towardsLeft) {
    auto* window = driver::keyWindow();
    if (!window) return driver::notFound("no window");
    driver::Scan scan(*window);
    ui::ScrollView* pages = nullptr;
    for (auto* scroll : scan.allFrontFirst<ui::ScrollView>()) {
        if (scroll->isPagingEnabled() && scroll->isScrollEnabled()) {
            pages = scroll;
            break;
        }
    }
    if (!pages) {
        return driver::nothingToTouch(scan, *window, "nothing to swipe on the screen",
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
    auto* window = driver::keyWindow();
    if (!window) return driver::notFound("no window");
    driver::Scan scan(*window);
    for (auto* bar : scan.allFrontFirst<ui::NavigationBar>()) {
        if (bar->showsBackButton()) {
            bar->simulateBackTap();
            return {};
        }
    }
    return driver::nothingToTouch(scan, *window, "no back button on the screen");
}

ns::Result<void> ScreenDriver::dismiss() {
    auto* window = driver::keyWindow();
    if (!window) return driver::notFound("no window");
    driver::Scan scan(*window);
    ui::View* front = scan.front();
    if (!front || !front->closesAtTapOutside()) return driver::nothingToTouch(scan, *window, "no action sheet, menu or popover on the screen");
    if (!front->simulateTapOutside()) return driver::notFound(driver::adviceOnFront(scan, *window).name + " stays open at a tap beside it");
    return {};
}

namespace {

bool isLinkNumber(const std::string& numberOrURL) {
    return !numberOrURL.empty() && std::ranges::all_of(numberOrURL, [](char c) { return c >= '0' && c <= '9'; });
}

// The address of the page's link that `numberOrURL` names (its number as printed, its address or
// its href), if the page has it.
std::optional<std::string> linkOfPage(const ui::WebView& page, const std::string& numberOrURL) {
    const auto& links = page.links();
    if (isLinkNumber(numberOrURL)) {
        const std::size_t number = numberOrURL.size() > 6 ? 0 : std::stoul(numberOrURL);
        if (number < 1 || number > links.size()) return std::nullopt;
        return links[number - 1].url;
    }
    for (const auto& link : links) {
        if (link.url == numberOrURL || link.href == numberOrURL) return link.url;
    }
    return std::nullopt;
}

}  // namespace

ns::Result<void> ScreenDriver::tapLink(const std::string& numberOrURL) {
    auto* window = driver::keyWindow();
    if (!window) return driver::notFound("no window");
    driver::Scan scan(*window);
    auto* page = scan.frontMost<ui::WebView>();
    if (!page) return driver::nothingToTouch(scan, *window, "no web page on the screen");
    const auto url = linkOfPage(*page, numberOrURL);
    if (!url) {
        // The link is on a page that what holds the front covers (a popover over an article):
        // the error says what closes the front, as for a tap on something behind it.
        if (scan.anyOutOfReach<ui::WebView>([&](ui::WebView& covered) { return linkOfPage(covered, numberOrURL).has_value(); })) {
            return driver::blockedBy(scan, *window);
        }
        const auto& links = page->links();
        std::vector<std::string> listed;
        for (std::size_t i = 0; i < links.size(); ++i) listed.push_back(std::to_string(i + 1) + " <" + links[i].url + ">");
        const std::string there = links.empty() ? "the page has no links" : "the page's links: " + ns::join(listed, ", ");
        return driver::notFound((isLinkNumber(numberOrURL) ? "no link " + numberOrURL : "the page has no link to " + numberOrURL) + "; " + there);
    }
    page->simulateLinkTap(*url);
    return {};
}

ns::Result<void> ScreenDriver::scroll(ScrollDirection direction) {
    auto* window = driver::keyWindow();
    if (!window) return driver::notFound("no window");
    driver::Scan scan(*window);
    ui::ScrollView* view = scan.frontMost<ui::TableView>();
    if (!view) view = scan.frontMost<ui::ScrollView>();
    if (!view) return driver::nothingToTouch(scan, *window, "nothing to scroll on the screen");
    if (!view->isScrollEnabled()) return driver::notFound("the list in front does not scroll");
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
    auto* window = driver::keyWindow();
    if (!window) return driver::notFound("no window");
    driver::Scan scan(*window);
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
        if (!pressed) return driver::nothingToTouch(scan, *window, "no search field on the screen");
        if (settle_) settle_();
        field = driver::Scan(*window).frontMost<ui::SearchBar>();
        if (!field) return driver::notFound("the search button brought no search field");
    }
    field->simulateTyping(text);
    field->simulateSearchButton();
    return {};
}

bool ScreenDriver::rotate(ui::InterfaceOrientation orientation) {
    return ui::Application::sharedApplication()->rotateTo(orientation);
}

}  // namespace host
