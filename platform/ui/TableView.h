#pragma once
// ui::TableView: a scrolling list of rows in sections, with headers and footers.
// Keeps of the original: the data source and delegate (held weakly) and the order of their calls,
// plain and grouped styles, the table header and footer views, section header and footer heights
// (the delegate's, else the default height when there is a title or a view, else 0), row heights
// (the delegate's, else `rowHeight`), cells made only for the rows visible in the bounds and reused
// by identifier, floating section headers in the plain style, single selection with the will/did
// select and deselect calls, programmatic selection without delegate calls, a row's edit menu on a
// long press (the delegate's should-show, can-perform and perform calls), reloading all or some
// rows and sections, the geometry queries and scrolling to a row.
// Differs: visible cells are updated at once whenever the offset, the frame or the data change
// (not at the next layout pass); row insertions and deletions reload the whole table.
// `simulateTapOnRow` plays a finger. Main thread only.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/IndexPath.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"

namespace ui {

class TableView;

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(TableView&) { return 1; }
    virtual int tableViewNumberOfRowsInSection(TableView&, int section) = 0;
    virtual std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView&, IndexPath indexPath) = 0;
    virtual std::optional<std::string> tableViewTitleForHeaderInSection(TableView&, int) { return std::nullopt; }
    virtual std::optional<std::string> tableViewTitleForFooterInSection(TableView&, int) { return std::nullopt; }
};

// Every method is optional; the defaults behave as "not implemented".
class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual std::optional<cg::Float> tableViewHeightForRowAtIndexPath(TableView&, IndexPath) { return std::nullopt; }
    virtual std::optional<cg::Float> tableViewHeightForHeaderInSection(TableView&, int) { return std::nullopt; }
    virtual std::optional<cg::Float> tableViewHeightForFooterInSection(TableView&, int) { return std::nullopt; }
    virtual std::shared_ptr<View> tableViewViewForHeaderInSection(TableView&, int) { return nullptr; }
    virtual std::shared_ptr<View> tableViewViewForFooterInSection(TableView&, int) { return nullptr; }
    virtual void tableViewWillDisplayCell(TableView&, TableViewCell&, IndexPath) {}
    virtual void tableViewDidEndDisplayingCell(TableView&, TableViewCell&, IndexPath) {}
    virtual bool tableViewShouldHighlightRowAtIndexPath(TableView&, IndexPath) { return true; }
    // nullopt: the row is not selected. The default keeps the row.
    virtual std::optional<IndexPath> tableViewWillSelectRowAtIndexPath(TableView&, IndexPath indexPath) { return indexPath; }
    virtual void tableViewDidSelectRowAtIndexPath(TableView&, IndexPath) {}
    virtual std::optional<IndexPath> tableViewWillDeselectRowAtIndexPath(TableView&, IndexPath indexPath) { return indexPath; }
    virtual void tableViewDidDeselectRowAtIndexPath(TableView&, IndexPath) {}
    virtual void tableViewAccessoryButtonTappedForRowWithIndexPath(TableView&, IndexPath) {}
    // The edit menu of a row, which a long press shows: whether the row has one, which standard
    // edit actions it offers (by the action's name, "copy:"), and performing one.
    virtual bool tableViewShouldShowMenuForRowAtIndexPath(TableView&, IndexPath) { return false; }
    virtual bool tableViewCanPerformAction(TableView&, const std::string& /*action*/, IndexPath) { return false; }
    virtual void tableViewPerformAction(TableView&, const std::string& /*action*/, IndexPath) {}
};

enum class TableViewStyle { Plain = 0, Grouped = 1 };
enum class TableViewScrollPosition { None = 0, Top = 1, Middle = 2, Bottom = 3 };
enum class TableViewRowAnimation { Fade = 0, Right, Left, Top, Bottom, None, Middle, Automatic = 100 };
enum class TableViewCellSeparatorStyle { None = 0, SingleLine = 1, SingleLineEtched = 2 };

class TableView : public ScrollView {
public:
    NS_CLASS_NAME(UITableView)
    TableView() : TableView(cg::Rect(), TableViewStyle::Plain) {}
    explicit TableView(cg::Rect frame, TableViewStyle style = TableViewStyle::Plain);
    ~TableView() override;

    TableViewStyle style() const { return style_; }
    // Both held weakly. Setting the delegate also makes it the scroll view's delegate; a scroll
    // delegate that is no table delegate leaves the table none.
    std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(const std::shared_ptr<TableViewDataSource>& dataSource);
    std::shared_ptr<TableViewDelegate> tableDelegate() const { return tableDelegate_.lock(); }
    void setDelegate(const std::shared_ptr<ScrollViewDelegate>& delegate) override;

    cg::Float rowHeight() const { return rowHeight_; }
    void setRowHeight(cg::Float height) { rowHeight_ = height; }
    cg::Float sectionHeaderHeight() const { return sectionHeaderHeight_; }
    void setSectionHeaderHeight(cg::Float height) { sectionHeaderHeight_ = height; }
    cg::Float sectionFooterHeight() const { return sectionFooterHeight_; }
    void setSectionFooterHeight(cg::Float height) { sectionFooterHeight_ = height; }
    const std::shared_ptr<View>& tableHeaderView() const { return tableHeaderView_; }
    void setTableHeaderView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& tableFooterView() const { return tableFooterView_; }
    void setTableFooterView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);
    TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(TableViewCellSeparatorStyle style) { separatorStyle_ = style; }
    const std::optional<cg::Color>& separatorColor() const { return separatorColor_; }
    void setSeparatorColor(std::optional<cg::Color> color) { separatorColor_ = std::move(color); }
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool allows) { allowsSelection_ = allows; }
    bool isEditing() const { return editing_; }
    void setEditing(bool editing, bool animated = false);

    // Asks the data source again for everything; visible cells are replaced at once. The selection
    // is cleared.
    void reloadData();
    void reloadRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);
    void reloadSections(const std::vector<int>& sections, TableViewRowAnimation animation);
    void insertRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);
    void deleteRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);
    void insertSections(const std::vector<int>& sections, TableViewRowAnimation animation);
    void deleteSections(const std::vector<int>& sections, TableViewRowAnimation animation);
    void beginUpdates() {}
    void endUpdates();

    // Counts as of the last reload.
    int numberOfSections() const { return static_cast<int>(sections_.size()); }
    int numberOfRowsInSection(int section) const;

    // A queued cell for reuse (prepared for reuse), or null.
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
    // The visible cell of the row, or null.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(IndexPath indexPath) const;
    std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleRows() const;
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell) const;
    std::optional<IndexPath> indexPathForRowAtPoint(cg::Point point) const;
    std::vector<IndexPath> indexPathsForRowsInRect(cg::Rect rect) const;
    cg::Rect rectForSection(int section) const;
    cg::Rect rectForHeaderInSection(int section) const;
    cg::Rect rectForFooterInSection(int section) const;
    cg::Rect rectForRowAtIndexPath(IndexPath indexPath) const;
    // The header view shown for a visible section, or null.
    std::shared_ptr<View> headerViewForSection(int section) const;
    // The content offset that scrolling to the row puts (within the reachable offsets); with
    // `None`, the current one when the row shows whole, else the nearest that shows it.
    cg::Point contentOffsetForRowAtIndexPath(IndexPath indexPath, TableViewScrollPosition position) const;
    void scrollToRowAtIndexPath(IndexPath indexPath, TableViewScrollPosition position, bool animated);

    std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
    // No delegate calls. A table that has not loaded yet loads its rows first; a row outside the
    // table selects nothing.
    void selectRowAtIndexPath(std::optional<IndexPath> indexPath, bool animated, TableViewScrollPosition position);
    void deselectRowAtIndexPath(IndexPath indexPath, bool animated);

    // A finger taps a visible row: highlight, will-select, deselection of the previous row,
    // selection, did-select. Returns false when the row is not visible or selection is off.
    bool simulateTapOnRow(IndexPath indexPath);
    // Whether a finger's tap on a row of the table can select it (the row in view): selection is on
    // and the table takes touches.
    bool rowsTakeTaps() const;
    // Whether the row's cell, in view, shows an accessory button to tap.
    bool rowShowsAccessoryButton(IndexPath indexPath) const;
    bool simulateTapOnAccessory(IndexPath indexPath);
    // The standard edit actions the row's edit menu offers: those the delegate can perform when it
    // gives the row a menu at all; none when it gives none. Asks the delegate only, so it can be
    // told before the row is in view.
    std::vector<EditAction> menuActionsForRowAtIndexPath(IndexPath indexPath);
    // A finger holds a visible row: when the delegate gives the row a menu with at least one
    // action it can perform, the edit menu (ui::MenuController) shows them over the row, and a tap
    // on one has the delegate perform it. Returns whether a menu shows.
    bool simulateLongPressOnRow(IndexPath indexPath);

    void layoutSubviews() override;
    void describe(ScreenDescription& out) const override;

protected:
    void contentOffsetDidChange() override;

private:
    struct Section {
        cg::Float top = 0;
        cg::Float headerHeight = 0;
        cg::Float footerHeight = 0;
        std::vector<cg::Float> rowTops;
        std::vector<cg::Float> rowHeights;
        std::optional<std::string> headerTitle;
        std::optional<std::string> footerTitle;
        std::shared_ptr<View> headerView;
        std::shared_ptr<View> footerView;
        cg::Float rowsEnd() const;
    };
    void computeGeometry();
    void tile();
    void dropCell(IndexPath indexPath, bool notify);
    void dropAllCells();
    std::shared_ptr<View> makeTitleView(const std::string& title, bool header) const;
    bool containsRow(IndexPath indexPath) const;
    // Hides the edit menu when this table showed it.
    void hideMenuOfRows();

    TableViewStyle style_;
    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> tableDelegate_;
    cg::Float rowHeight_ = 44;
    cg::Float sectionHeaderHeight_;
    cg::Float sectionFooterHeight_;
    std::shared_ptr<View> tableHeaderView_;
    std::shared_ptr<View> tableFooterView_;
    std::shared_ptr<View> backgroundView_;
    TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
    std::optional<cg::Color> separatorColor_;
    bool allowsSelection_ = true;
    bool editing_ = false;
    bool loaded_ = false;
    bool tiling_ = false;
    std::vector<Section> sections_;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
    std::map<int, std::shared_ptr<View>> shownHeaders_;
    std::map<int, std::shared_ptr<View>> shownFooters_;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> reusePool_;
    std::optional<IndexPath> selected_;
    bool menuShownForRows_ = false;
};

}  // namespace ui
