/*
 * Lays out sections of rows from the answers of a data source and a delegate, with cells in place
 * just for the rows in view. computeGeometry asks for the counts, heights and titles and stores
 * positions in sections_; tile compares these with the visible rectangle, moves cells that left
 * into the reuse pool and asks for the missing ones. Scrolling needs tile alone, but changed data
 * needs computeGeometry first, since tile and the row lookups read nothing but sections_. The
 * first layout starts this through reloadData, which sets loaded_. Taps, long presses and the
 * printed description work on visible_.
 */
#include "platform/ui/TableView.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "platform/ui/MenuController.h"
#include "platform/ui/ScreenPrinter.h"

namespace ui {

cg::Float TableView::Section::rowsEnd() const {
    // A section without rows ends where its header ends, which is also where its footer starts.
    return rowTops.empty() ? top + headerHeight : rowTops.back() + rowHeights.back();
}

TableView::TableView(cg::Rect frame, TableViewStyle style)
    : ScrollView(frame),
      style_(style),
      sectionHeaderHeight_(style == TableViewStyle::Plain ? 22 : 10),
      sectionFooterHeight_(style == TableViewStyle::Plain ? 22 : 10) {
    setBackgroundColor(cg::Color::white());
    setAlwaysBounceVertical(true);
}

TableView::~TableView() = default;

void TableView::setDataSource(const std::shared_ptr<TableViewDataSource>& dataSource) { dataSource_ = dataSource; }

void TableView::setDelegate(const std::shared_ptr<ScrollViewDelegate>& delegate) {
    // A delegate that handles scrolling but not tables leaves tableDelegate_ empty and is still
    // passed on to the scroll view.
    tableDelegate_ = std::dynamic_pointer_cast<TableViewDelegate>(delegate);
    ScrollView::setDelegate(delegate);
}

void TableView::setTableHeaderView(std::shared_ptr<View> view) {
    if (tableHeaderView_) tableHeaderView_->removeFromSuperview();
    tableHeaderView_ = std::move(view);
    if (tableHeaderView_) addSubview(tableHeaderView_);
    // The header's height shifts every section, so all positions are worked out again. Before the
    // first load the view is just kept, and the first reloadData counts it in.
    if (loaded_) {
        computeGeometry();
        tile();
    }
}

void TableView::setTableFooterView(std::shared_ptr<View> view) {
    if (tableFooterView_) tableFooterView_->removeFromSuperview();
    tableFooterView_ = std::move(view);
    if (tableFooterView_) addSubview(tableFooterView_);
    if (loaded_) {
        computeGeometry();
        tile();
    }
}

void TableView::setBackgroundView(std::shared_ptr<View> view) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    if (backgroundView_) {
        backgroundView_->setFrame(bounds());
        // Index 0 puts it behind everything else; tile counts on that when it inserts cells at
        // index 1.
        insertSubview(backgroundView_, 0);
    }
}

void TableView::setEditing(bool editing, bool animated) {
    editing_ = editing;
    // Reaches just the cells in view. tile gives the editing state to cells that come in later.
    for (auto& [ip, cell] : visible_) cell->setEditing(editing, animated);
}

// Answers from the last computed layout, not from the data source, so new data shows here only
// after a reload.
int TableView::numberOfRowsInSection(int section) const {
    if (section < 0 || section >= numberOfSections()) return 0;
    return static_cast<int>(sections_[static_cast<std::size_t>(section)].rowHeights.size());
}

bool TableView::containsRow(IndexPath ip) const {
    // The other methods use this test before they index sections_, so both negative and too large
    // paths must fail it.
    return ip.section >= 0 && ip.section < numberOfSections() && ip.row >= 0 && ip.row < numberOfRowsInSection(ip.section);
}

std::shared_ptr<View> TableView::makeTitleView(const std::string& title, bool header) const {
    cg::Float height = header ? sectionHeaderHeight_ : sectionFooterHeight_;
    auto view = std::make_shared<View>(cg::Rect(0, 0, bounds().width(), height));
    view->setBackgroundColor(cg::Color(0.6f, 0.65f, 0.7f, 1));
    // The label is inset by 10 pt on both sides, 300 pt wide in a table of 320, and a table
    // narrower than 20 gives width 0. tile moves the finished view to its place.
    auto label = std::make_shared<Label>(cg::Rect(10, 0, std::max(0.f, bounds().width() - 20), height));
    label->setText(title);
    label->setBackgroundColor(std::nullopt);
    label->setFont(Font::boldSystemFontOfSize(header ? 18 : 15));
    label->setAutoresizingMask(kAutoresizingFlexibleWidth);
    view->addSubview(label);
    return view;
}

// Goes down the table once, with y as the bottom of what is placed so far. A titled plain section
// at the top with a 22 pt header and two rows of 44 gets row tops 22 and 66, and its footer starts
// at 110.
void TableView::computeGeometry() {
    auto ds = dataSource();
    auto del = tableDelegate();
    int count = ds ? std::max(0, ds->numberOfSectionsInTableView(*this)) : 0;
    // Built aside and moved into sections_ at the end, so a delegate or data source that queries
    // the table during the walk meets the previous complete layout, not half of a new one.
    std::vector<Section> sections(static_cast<std::size_t>(count));
    cg::Float y = tableHeaderView_ ? tableHeaderView_->frame().height() : 0;
    for (int s = 0; s < count; ++s) {
        Section& sec = sections[static_cast<std::size_t>(s)];
        sec.top = y;
        sec.headerTitle = ds->tableViewTitleForHeaderInSection(*this, s);
        std::optional<cg::Float> headerHeight = del ? del->tableViewHeightForHeaderInSection(*this, s) : std::nullopt;
        sec.headerView = del ? del->tableViewViewForHeaderInSection(*this, s) : nullptr;
        bool hasTitle = sec.headerTitle && !sec.headerTitle->empty();
        // The delegate's height wins, even a 0 that hides a titled header. Next comes the height
        // of the delegate's view, then the default height for a title or a grouped table;
        // otherwise the header takes no room. Footers follow the same order.
        if (headerHeight) {
            sec.headerHeight = std::max(0.f, *headerHeight);
        } else if (sec.headerView) {
            // A view that has no height yet gets the default height, as it would otherwise not
            // show at all.
            sec.headerHeight = sec.headerView->frame().height() > 0 ? sec.headerView->frame().height() : sectionHeaderHeight_;
        } else if (hasTitle || style_ == TableViewStyle::Grouped) {
            sec.headerHeight = sectionHeaderHeight_;
        }
        if (!sec.headerView && hasTitle && sec.headerHeight > 0) sec.headerView = makeTitleView(*sec.headerTitle, true);
        y += sec.headerHeight;
        // The data source is not null inside this loop, because without one the section count is
        // 0. A negative row count is taken as 0.
        int rows = std::max(0, ds->tableViewNumberOfRowsInSection(*this, s));
        sec.rowTops.reserve(static_cast<std::size_t>(rows));
        sec.rowHeights.reserve(static_cast<std::size_t>(rows));
        for (int r = 0; r < rows; ++r) {
            std::optional<cg::Float> h = del ? del->tableViewHeightForRowAtIndexPath(*this, IndexPath{s, r}) : std::nullopt;
            // A row of height 0 keeps its index and its place in the arrays, but tile makes no
            // cell for it.
            cg::Float height = std::max(0.f, h.value_or(rowHeight_));
            sec.rowTops.push_back(y);
            sec.rowHeights.push_back(height);
            y += height;
        }
        sec.footerTitle = ds->tableViewTitleForFooterInSection(*this, s);
        std::optional<cg::Float> footerHeight = del ? del->tableViewHeightForFooterInSection(*this, s) : std::nullopt;
        sec.footerView = del ? del->tableViewViewForFooterInSection(*this, s) : nullptr;
        bool hasFooterTitle = sec.footerTitle && !sec.footerTitle->empty();
        if (footerHeight) {
            sec.footerHeight = std::max(0.f, *footerHeight);
        } else if (sec.footerView) {
            sec.footerHeight = sec.footerView->frame().height() > 0 ? sec.footerView->frame().height() : sectionFooterHeight_;
        } else if (hasFooterTitle || style_ == TableViewStyle::Grouped) {
            sec.footerHeight = sectionFooterHeight_;
        }
        if (!sec.footerView && hasFooterTitle && sec.footerHeight > 0) sec.footerView = makeTitleView(*sec.footerTitle, false);
        y += sec.footerHeight;
    }
    // The shown headers and footers are keyed by section number and belong to the old layout, so
    // they leave before it is replaced. tile puts the new ones in.
    for (auto& [s, v] : shownHeaders_) v->removeFromSuperview();
    for (auto& [s, v] : shownFooters_) v->removeFromSuperview();
    shownHeaders_.clear();
    shownFooters_.clear();
    sections_ = std::move(sections);
    if (tableHeaderView_) {
        cg::Rect f = tableHeaderView_->frame();
        tableHeaderView_->setFrame(cg::Rect(0, 0, bounds().width(), f.height()));
    }
    if (tableFooterView_) {
        cg::Rect f = tableFooterView_->frame();
        // The table footer follows the last section and adds to the content height: sections
        // ending at 110 and a 40 pt footer give 150.
        tableFooterView_->setFrame(cg::Rect(0, y, bounds().width(), f.height()));
        y += f.height();
    }
    setContentSize({bounds().width(), y});
}

// Takes a row's cell off the table and does nothing if the row has none. The entry is erased
// before the delegate hears of it, so the delegate finds the row no longer visible.
void TableView::dropCell(IndexPath ip, bool notify) {
    auto it = visible_.find(ip);
    if (it == visible_.end()) return;
    auto cell = it->second;
    visible_.erase(it);
    cell->removeFromSuperview();
    if (notify) {
        if (auto del = tableDelegate()) del->tableViewDidEndDisplayingCell(*this, *cell, ip);
    }
    // Pooled after the delegate call, so the delegate cannot dequeue the very cell it is being
    // told about. A cell without an identifier could not be asked for again and is let go.
    if (!cell->reuseIdentifier().empty()) reusePool_[cell->reuseIdentifier()].push_back(cell);
}

void TableView::dropAllCells() {
    // Loops over a copy, because dropCell erases from visible_.
    auto shown = visible_;
    for (auto& [ip, cell] : shown) dropCell(ip, true);
}

void TableView::tile() {
    // Frame changes, insertions and calls to the delegate or data source can lead back here. The
    // inner call returns at once and the outer pass carries on.
    if (tiling_) return;
    tiling_ = true;
    auto keep = weak_from_this().lock();
    cg::Rect visibleRect = bounds();
    std::set<IndexPath> wanted;
    for (int s = 0; s < numberOfSections(); ++s) {
        const Section& sec = sections_[static_cast<std::size_t>(s)];
        // Sections are stored from top to bottom, so the first one that starts below the view ends
        // the search.
        if (sec.top > visibleRect.maxY()) break;
        for (std::size_t r = 0; r < sec.rowTops.size(); ++r) {
            cg::Rect rowRect(0, sec.rowTops[r], visibleRect.width(), sec.rowHeights[r]);
            // Edges that just touch do not count. With 100 to 580 in view, a row from 56 to 100 is
            // skipped, one from 100 to 144 is wanted, and one starting at 580 ends the loop.
            if (rowRect.maxY() <= visibleRect.minY()) continue;
            if (rowRect.minY() >= visibleRect.maxY()) break;
            if (rowRect.height() > 0) wanted.insert(IndexPath{s, static_cast<int>(r)});
        }
    }
    // Gathered first, since dropping a cell while walking visible_ would break the loop.
    std::vector<IndexPath> gone;
    for (auto& [ip, cell] : visible_) {
        if (!wanted.count(ip)) gone.push_back(ip);
    }
    // Rows that left are dropped before new cells are requested, so their cells are in the pool
    // when the data source dequeues.
    for (auto& ip : gone) dropCell(ip, true);
    auto ds = dataSource();
    auto del = tableDelegate();
    for (const IndexPath& ip : wanted) {
        cg::Rect rect = rectForRowAtIndexPath(ip);
        auto found = visible_.find(ip);
        if (found != visible_.end()) {
            // A row that stays in view keeps its cell and just takes its new frame.
            found->second->setFrame(rect);
            continue;
        }
        if (!ds) break;
        auto cell = ds->tableViewCellForRowAtIndexPath(*this, ip);
        if (!cell) {
            // Cleared before the throw, or every later call would return at the guard above.
            tiling_ = false;
            throw std::logic_error("UITableView dataSource must return a cell from tableView:cellForRowAtIndexPath:");
        }
        cell->setFrame(rect);
        // The table holds the true selection and editing state; a new or reused cell has to be
        // brought in line with it.
        if (cell->isSelected() != (selected_ == ip)) cell->setSelected(selected_ == ip, false);
        if (cell->isEditing() != editing_) cell->setEditing(editing_, false);
        // Low in the order, so cells lie over the background view and under headers, footers and
        // views that were added on top.
        std::size_t index = backgroundView_ ? 1 : 0;
        insertSubview(cell, index);
        // Recorded before the delegate call, so that cellForRowAtIndexPath finds the cell from
        // inside it.
        visible_[ip] = cell;
        if (del) del->tableViewWillDisplayCell(*this, *cell, ip);
        cell->layoutIfNeeded();
    }
    // Section headers and footers over the rows; plain headers float at the top while their
    // section is on screen.
    for (int s = 0; s < numberOfSections(); ++s) {
        const Section& sec = sections_[static_cast<std::size_t>(s)];
        cg::Rect header = rectForHeaderInSection(s);
        // Tested with the floating position, so a plain header still shows when its section's own
        // top has scrolled away.
        bool showHeader = sec.headerView && header.height() > 0 && header.maxY() > visibleRect.minY() &&
                          header.minY() < visibleRect.maxY();
        if (showHeader) {
            sec.headerView->setFrame(header);
            if (!shownHeaders_.count(s)) shownHeaders_[s] = sec.headerView;
            addSubview(sec.headerView);
        } else if (auto it = shownHeaders_.find(s); it != shownHeaders_.end()) {
            it->second->removeFromSuperview();
            shownHeaders_.erase(it);
        }
        cg::Rect footer = rectForFooterInSection(s);
        bool showFooter = sec.footerView && footer.height() > 0 && footer.maxY() > visibleRect.minY() &&
                          footer.minY() < visibleRect.maxY();
        if (showFooter) {
            sec.footerView->setFrame(footer);
            if (!shownFooters_.count(s)) shownFooters_[s] = sec.footerView;
            addSubview(sec.footerView);
        } else if (auto it = shownFooters_.find(s); it != shownFooters_.end()) {
            it->second->removeFromSuperview();
            shownFooters_.erase(it);
        }
    }
    // The bounds move with the scroll offset, so the background needs its frame set on each pass
    // to stay in view.
    if (backgroundView_) backgroundView_->setFrame(bounds());
    tiling_ = false;
}

void TableView::reloadData() {
    auto keep = weak_from_this().lock();
    hideMenuOfRows();
    // Set before the steps below, so a layout they trigger does not start another reload.
    loaded_ = true;
    // The old cells go while the old layout is still in place. The selection goes too, as its path
    // may name another row in the new data.
    dropAllCells();
    selected_.reset();
    computeGeometry();
    tile();
}

void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation) {
    auto keep = weak_from_this().lock();
    // Positions are computed for the whole table, as a new height moves the rows below. Just the
    // listed cells are then dropped and requested again by tile; the others keep their cells, and
    // the selection stays if its row still exists.
    computeGeometry();
    for (const auto& ip : indexPaths) dropCell(ip, true);
    if (selected_ && !containsRow(*selected_)) selected_.reset();
    tile();
}

void TableView::reloadSections(const std::vector<int>& sections, TableViewRowAnimation) {
    auto keep = weak_from_this().lock();
    computeGeometry();
    // A copy again, because dropCell changes visible_ inside the loop.
    auto shown = visible_;
    for (auto& [ip, cell] : shown) {
        if (std::find(sections.begin(), sections.end(), ip.section) != sections.end()) dropCell(ip, true);
    }
    if (selected_ && !containsRow(*selected_)) selected_.reset();
    tile();
}

// The paths are ignored and everything is read again, so the data source must already hold the new
// rows, and the selection is lost. The next three methods work alike.
void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>&, TableViewRowAnimation) { reloadData(); }
void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>&, TableViewRowAnimation) { reloadData(); }
void TableView::insertSections(const std::vector<int>&, TableViewRowAnimation) { reloadData(); }
void TableView::deleteSections(const std::vector<int>&, TableViewRowAnimation) { reloadData(); }
void TableView::endUpdates() {
    // Heights are asked for again, but the visible cells and the selection stay.
    if (loaded_) {
        computeGeometry();
        tile();
    }
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    auto it = reusePool_.find(identifier);
    if (it == reusePool_.end() || it->second.empty()) return nullptr;
    // The cell leaves the pool here, so it cannot be handed out twice. A null result tells the
    // data source to make one.
    auto cell = it->second.back();
    it->second.pop_back();
    // The look of the former row is cleared before prepareForReuse, so the cell's own reset starts
    // from a plain state.
    if (cell->isHighlighted()) cell->setHighlighted(false, false);
    if (cell->isSelected()) cell->setSelected(false, false);
    cell->prepareForReuse();
    return cell;
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(IndexPath ip) const {
    auto it = visible_.find(ip);
    return it == visible_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const {
    std::vector<std::shared_ptr<TableViewCell>> out;
    for (auto& [ip, cell] : visible_) out.push_back(cell);
    return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
    std::vector<IndexPath> out;
    for (auto& [ip, cell] : visible_) out.push_back(ip);
    return out;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const {
    // Searches the cells in view; a pooled cell has no row any more.
    for (auto& [ip, c] : visible_) {
        if (c.get() == &cell) return ip;
    }
    return std::nullopt;
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(cg::Point point) const {
    for (int s = 0; s < numberOfSections(); ++s) {
        const Section& sec = sections_[static_cast<std::size_t>(s)];
        for (std::size_t r = 0; r < sec.rowTops.size(); ++r) {
            // The top edge belongs to the row and the bottom edge to the next: with rows 22 to 66
            // and 66 to 110, y 66 finds the second. x is ignored, and a point on a header or
            // footer finds no row.
            if (point.y >= sec.rowTops[r] && point.y < sec.rowTops[r] + sec.rowHeights[r]) return IndexPath{s, static_cast<int>(r)};
        }
    }
    return std::nullopt;
}

std::vector<IndexPath> TableView::indexPathsForRowsInRect(cg::Rect rect) const {
    std::vector<IndexPath> out;
    for (int s = 0; s < numberOfSections(); ++s) {
        const Section& sec = sections_[static_cast<std::size_t>(s)];
        for (std::size_t r = 0; r < sec.rowTops.size(); ++r) {
            // Works from stored positions, so rows without a cell are included; rows that merely
            // touch the rectangle are not.
            if (sec.rowTops[r] + sec.rowHeights[r] > rect.minY() && sec.rowTops[r] < rect.maxY()) {
                out.push_back(IndexPath{s, static_cast<int>(r)});
            }
        }
    }
    return out;
}

cg::Rect TableView::rectForSection(int section) const {
    if (section < 0 || section >= numberOfSections()) return cg::kRectZero;
    const Section& sec = sections_[static_cast<std::size_t>(section)];
    return cg::Rect(0, sec.top, bounds().width(), sec.rowsEnd() + sec.footerHeight - sec.top);
}

cg::Rect TableView::rectForHeaderInSection(int section) const {
    if (section < 0 || section >= numberOfSections()) return cg::kRectZero;
    const Section& sec = sections_[static_cast<std::size_t>(section)];
    cg::Float y = sec.top;
    if (style_ == TableViewStyle::Plain && sec.headerHeight > 0) {
        cg::Float pinned = contentOffset().y + contentInset().top;
        // A plain header follows the scroll position but stays inside its section. For a section
        // from 100 to 540 with a 22 pt header, offset 50 leaves it at 100, offset 300 puts it at
        // 300, and offset 530 holds it at 518, so the section's end pushes it out.
        cg::Float last = sec.rowsEnd() + sec.footerHeight - sec.headerHeight;
        y = std::max(y, std::min(pinned, last));
    }
    return cg::Rect(0, y, bounds().width(), sec.headerHeight);
}

cg::Rect TableView::rectForFooterInSection(int section) const {
    if (section < 0 || section >= numberOfSections()) return cg::kRectZero;
    const Section& sec = sections_[static_cast<std::size_t>(section)];
    return cg::Rect(0, sec.rowsEnd(), bounds().width(), sec.footerHeight);
}

cg::Rect TableView::rectForRowAtIndexPath(IndexPath ip) const {
    if (!containsRow(ip)) return cg::kRectZero;
    const Section& sec = sections_[static_cast<std::size_t>(ip.section)];
    auto r = static_cast<std::size_t>(ip.row);
    return cg::Rect(0, sec.rowTops[r], bounds().width(), sec.rowHeights[r]);
}

std::shared_ptr<View> TableView::headerViewForSection(int section) const {
    auto it = shownHeaders_.find(section);
    return it == shownHeaders_.end() ? nullptr : it->second;
}

cg::Point TableView::contentOffsetForRowAtIndexPath(IndexPath ip, TableViewScrollPosition position) const {
    cg::Point o = contentOffset();
    if (!containsRow(ip)) return o;
    cg::Rect row = rectForRowAtIndexPath(ip);
    cg::Float height = bounds().height();
    switch (position) {
        case TableViewScrollPosition::Top: o.y = row.minY(); break;
        case TableViewScrollPosition::Middle: o.y = row.midY() - height / 2; break;
        case TableViewScrollPosition::Bottom: o.y = row.maxY() - height; break;
        case TableViewScrollPosition::None:
            // Moves as little as possible. With a height of 480 and offset 0, a row from 500 to
            // 544 gives offset 64; a row fully in view changes nothing.
            if (row.minY() < o.y) o.y = row.minY();
            else if (row.maxY() > o.y + height) o.y = row.maxY() - height;
            break;
    }
    // Rows near either end cannot always reach the requested position, so the offset stops at the
    // scroll limits.
    o.y = std::clamp(o.y, minimumContentOffset().y, maximumContentOffset().y);
    return o;
}

void TableView::scrollToRowAtIndexPath(IndexPath ip, TableViewScrollPosition position, bool animated) {
    if (!containsRow(ip)) return;
    setContentOffset(contentOffsetForRowAtIndexPath(ip, position), animated);
}

void TableView::selectRowAtIndexPath(std::optional<IndexPath> ip, bool animated, TableViewScrollPosition position) {
    // A table not loaded yet asks its data source first, so a row chosen before the first layout
    // is kept (and the first layout does not load it again).
    if (ip && !loaded_) reloadData();
    // A path that is not in the table counts as no path, so the call then just clears the
    // selection.
    if (ip && !containsRow(*ip)) ip.reset();
    if (selected_ && selected_ != ip) {
        if (auto cell = cellForRowAtIndexPath(*selected_)) cell->setSelected(false, animated);
    }
    // Stored before the scroll, so tile marks the row's cell as selected when the scroll brings it
    // in. The delegate is not told of a selection made here; simulateTapOnRow does that.
    selected_ = ip;
    if (!ip) return;
    if (position != TableViewScrollPosition::None) scrollToRowAtIndexPath(*ip, position, animated);
    if (auto cell = cellForRowAtIndexPath(*ip)) cell->setSelected(true, animated);
}

void TableView::deselectRowAtIndexPath(IndexPath ip, bool animated) {
    // A path other than the selected one is ignored, so a late call cannot clear a newer
    // selection.
    if (selected_ != ip) return;
    selected_.reset();
    if (auto cell = cellForRowAtIndexPath(ip)) cell->setSelected(false, animated);
}

bool TableView::rowsTakeTaps() const { return allowsSelection_ && !isHidden() && isUserInteractionEnabled(); }

bool TableView::simulateTapOnRow(IndexPath ip) {
    auto keep = weak_from_this().lock();
    auto cell = cellForRowAtIndexPath(ip);
    // A row out of view has no cell and cannot be tapped.
    if (!cell || !rowsTakeTaps()) return false;
    hideMenuOfRows();
    auto del = tableDelegate();
    bool highlight = !del || del->tableViewShouldHighlightRowAtIndexPath(*this, ip);
    if (highlight) cell->setHighlighted(true, false);
    // The delegate can redirect the tap to another row or refuse it with nullopt. A refused tap
    // still returns true, because the row did receive it.
    std::optional<IndexPath> target = del ? del->tableViewWillSelectRowAtIndexPath(*this, ip) : ip;
    if (highlight) cell->setHighlighted(false, false);
    if (!target) return true;
    // A tap on the row that is already selected skips this part but still reaches the did-select
    // call.
    if (selected_ && selected_ != target) {
        IndexPath previous = *selected_;
        std::optional<IndexPath> deselect = del ? del->tableViewWillDeselectRowAtIndexPath(*this, previous) : previous;
        if (deselect) {
            deselectRowAtIndexPath(*deselect, false);
            // If the delegate named another row, the call above did nothing, as that row is not
            // the selected one, so the previous row is cleared here.
            if (deselect != previous) deselectRowAtIndexPath(previous, false);
            if (del) del->tableViewDidDeselectRowAtIndexPath(*this, *deselect);
        }
    }
    selectRowAtIndexPath(target, false, TableViewScrollPosition::None);
    if (del) del->tableViewDidSelectRowAtIndexPath(*this, *target);
    return true;
}

std::vector<EditAction> TableView::menuActionsForRowAtIndexPath(IndexPath ip) {
    auto keep = weak_from_this().lock();
    auto del = tableDelegate();
    std::vector<EditAction> actions;
    // The delegate first agrees to a menu for the row, then picks from the standard actions one by
    // one. An empty result means no menu.
    if (!del || !containsRow(ip) || !del->tableViewShouldShowMenuForRowAtIndexPath(*this, ip)) return actions;
    for (const auto& edit : standardEditActions()) {
        if (del->tableViewCanPerformAction(*this, edit.action, ip)) actions.push_back(edit);
    }
    return actions;
}

bool TableView::simulateLongPressOnRow(IndexPath ip) {
    auto keep = weak_from_this().lock();
    auto cell = cellForRowAtIndexPath(ip);
    if (!cell || isHidden() || !isUserInteractionEnabled()) return false;
    std::vector<MenuController::Item> items;
    std::weak_ptr<ns::Object> weak = weak_from_this();
    for (const auto& edit : menuActionsForRowAtIndexPath(ip)) {
        // The menu outlives this call, so the handler holds its own copy of the action and path
        // and only a weak table. The delegate is looked up when the item is chosen.
        items.push_back({edit.title, [weak, action = std::string(edit.action), ip] {
                             auto table = std::static_pointer_cast<TableView>(weak.lock());
                             if (!table) return;
                             if (auto d = table->tableDelegate()) d->tableViewPerformAction(*table, action, ip);
                         }});
    }
    if (items.empty()) return false;
    auto menu = MenuController::sharedMenuController();
    menu->showMenu(std::move(items), cell->bounds(), *cell);
    // Read back from the menu, as the request may not have led to a visible one.
    menuShownForRows_ = menu->isMenuVisible();
    return menuShownForRows_;
}

void TableView::hideMenuOfRows() {
    // The menu controller is shared by all views, so this table closes the menu only if it opened
    // it. reloadData relies on this, since an open menu holds a path that may mean another row
    // afterwards.
    if (!menuShownForRows_) return;
    menuShownForRows_ = false;
    MenuController::sharedMenuController()->hideMenu();
}

bool TableView::rowShowsAccessoryButton(IndexPath ip) const {
    auto cell = cellForRowAtIndexPath(ip);
    // A plain disclosure indicator takes no taps of its own; the detail button does.
    return cell && cell->accessoryType() == TableViewCellAccessoryType::DetailDisclosureButton;
}

bool TableView::simulateTapOnAccessory(IndexPath ip) {
    if (!rowShowsAccessoryButton(ip)) return false;
    // Leaves the selection alone, and the tap counts as taken even without a delegate.
    if (auto del = tableDelegate()) del->tableViewAccessoryButtonTappedForRowWithIndexPath(*this, ip);
    return true;
}

void TableView::layoutSubviews() {
    ScrollView::layoutSubviews();
    // The first layout loads the data; later ones just bring the cells in line with the bounds.
    if (!loaded_) {
        reloadData();
    } else {
        tile();
    }
}

void TableView::contentOffsetDidChange() {
    // Before the first load there are no sections to tile, and the first layout will do it.
    if (loaded_) tile();
}

void TableView::describe(ScreenDescription& out) const {
    out.line("table");
    ScreenDescription::Indent indent(out);
    // Views a screen put on the table itself (a floating bar over the rows) come first, then the
    // table header, the sections with their rows, and the table footer.
    for (const auto& view : subviews()) {
        const View* v = view.get();
        // The table's own parts are skipped here because they are printed in their places below
        // and would otherwise appear twice.
        bool own = v == tableHeaderView_.get() || v == tableFooterView_.get() || v == backgroundView_.get();
        for (const auto& [ip, cell] : visible_) own = own || v == cell.get();
        for (const auto& [s, header] : shownHeaders_) own = own || v == header.get();
        for (const auto& [s, footer] : shownFooters_) own = own || v == footer.get();
        if (!own) out.describeView(*view);
    }
    if (tableHeaderView_) out.describeView(*tableHeaderView_);
    auto joined = [](const std::vector<std::string>& texts) {
        std::string s;
        for (const auto& t : texts) s += " " + t;
        return s;
    };
    for (int s = 0; s < numberOfSections(); ++s) {
        if (auto it = shownHeaders_.find(s); it != shownHeaders_.end() && out.isVisible(*it->second)) {
            out.line("header" + joined(out.textsIn(*it->second)));
        }
        for (auto& [ip, cell] : visible_) {
            if (ip.section != s || !out.isVisible(*cell)) continue;
            // A row cut by the table's edge still reads whole: what it shows is told by the row.
            ScreenDescription whole(cell->convertRectToView(cell->bounds(), nullptr));
            // A selected third row of the first section with the text Rome reads: row 0 2 Rome
            // [selected].
            std::string line = "row " + std::to_string(ip.section) + " " + std::to_string(ip.row) + joined(cell->printedTexts(whole));
            if (selected_ == ip) line += " [selected]";
            out.line(line);
        }
        if (auto it = shownFooters_.find(s); it != shownFooters_.end() && out.isVisible(*it->second)) {
            out.line("footer" + joined(out.textsIn(*it->second)));
        }
    }
    if (tableFooterView_) out.describeView(*tableFooterView_);
}

}  // namespace ui
