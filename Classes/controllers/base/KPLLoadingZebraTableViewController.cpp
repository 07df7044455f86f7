/*
 * Paints table rows in two alternating styles. For each cell about to be displayed, the row's
 * position in the whole table gives its parity, the parity picks a background and a shadow colour
 * through overridable hooks, and setCell applies them. The four colours are cached in optionals
 * that an empty value sends back to the palette on the next read.
 */
#include "Classes/controllers/base/KPLLoadingZebraTableViewController.h"

#include "Classes/additions/UIColor+KPLAdditions.h"

cg::Color KPLLoadingZebraTableViewController::darkBackgroundColor() {
    if (!darkBackgroundColor_) darkBackgroundColor_ = KPLAdditions::darkBackgroundColor();
    return *darkBackgroundColor_;
}

cg::Color KPLLoadingZebraTableViewController::lightBackgroundColor() {
    if (!lightBackgroundColor_) lightBackgroundColor_ = KPLAdditions::lightBackgroundColor();
    return *lightBackgroundColor_;
}

cg::Color KPLLoadingZebraTableViewController::darkShadowColor() {
    if (!darkShadowColor_) darkShadowColor_ = KPLAdditions::darkTitleShadowColor();
    return *darkShadowColor_;
}

cg::Color KPLLoadingZebraTableViewController::lightShadowColor() {
    if (!lightShadowColor_) lightShadowColor_ = KPLAdditions::lightTitleShadowColor();
    return *lightShadowColor_;
}

// Sums the sections above, then adds the row: with sections of 3 and 2 rows, section 1 row 1 gives
// 3 + 1 = 4. The sum is redone at each call, so its cost grows with the number of sections.
int KPLLoadingZebraTableViewController::rowsCountBeforeIndexPath(ui::IndexPath indexPath) {
    auto table = tableView();
    if (!table || indexPath.section < 0 || indexPath.section >= table->numberOfSections()) return 0;
    int count = 0;
    for (int s = 0; s < indexPath.section; ++s) count += table->numberOfRowsInSection(s);
    return count + indexPath.row;
}

bool KPLLoadingZebraTableViewController::isIndexPathOdd(ui::IndexPath indexPath) {
    // Odd counts rows from one: the first row has 0 rows before it and is the 1st, hence odd. The
    // count of 4 above is the 5th row, also odd and dark.
    return rowsCountBeforeIndexPath(indexPath) % 2 == 0;
}

cg::Color KPLLoadingZebraTableViewController::backgroundColorForRowAtIndexPath(ui::IndexPath, bool odd) {
    return odd ? darkBackgroundColor() : lightBackgroundColor();
}

cg::Color KPLLoadingZebraTableViewController::textShadowColorForRowAtIndexPath(ui::IndexPath, bool odd) {
    return odd ? darkShadowColor() : lightShadowColor();
}

// The shadow colour goes unused here because a plain cell has no known label to give it to; lists
// override this to apply it.
void KPLLoadingZebraTableViewController::setCell(ui::TableViewCell& cell, const cg::Color& backgroundColor, const cg::Color&,
                                                 ui::IndexPath, bool) {
    cell.setBackgroundColor(backgroundColor);
    if (auto& background = cell.backgroundView()) background->setBackgroundColor(backgroundColor);
}

std::optional<ui::IndexPath> KPLLoadingZebraTableViewController::lastIndexPath() {
    auto table = tableView();
    if (!table || table->numberOfSections() == 0) return std::nullopt;
    int section = table->numberOfSections() - 1;
    int rows = table->numberOfRowsInSection(section);
    // An empty last section ends the search; earlier sections are not tried. With sections of 3
    // and 4 rows the result is section 1, row 3.
    if (rows == 0) return std::nullopt;
    return ui::IndexPath{section, rows - 1};
}

std::shared_ptr<ui::TableViewCell> KPLLoadingZebraTableViewController::lastRowCell() {
    auto last = lastIndexPath();
    auto table = tableView();
    return last && table ? table->cellForRowAtIndexPath(*last) : nullptr;
}

void KPLLoadingZebraTableViewController::viewDidLoad() {
    KPLLoadingTableViewController::viewDidLoad();
    if (auto table = tableView()) {
        // The delegate role is what brings tableViewWillDisplayCell its calls; without it the rows
        // would keep their own colours.
        table->setDelegate(std::dynamic_pointer_cast<ui::TableViewDelegate>(sharedController()));
    }
}

void KPLLoadingZebraTableViewController::didReceiveMemoryWarning() {
    KPLLoadingTableViewController::didReceiveMemoryWarning();
    // Colours given through the setters are dropped as well, so the palette's replace them at the
    // next read.
    darkBackgroundColor_.reset();
    lightBackgroundColor_.reset();
    darkShadowColor_.reset();
    lightShadowColor_.reset();
}

void KPLLoadingZebraTableViewController::tableViewWillDisplayCell(ui::TableView&, ui::TableViewCell& cell, ui::IndexPath indexPath) {
    // A highlighted or selected cell keeps its look; the stripe colour would paint over it.
    if (cell.isHighlighted() || cell.isSelected()) return;
    bool odd = isIndexPathOdd(indexPath);
    setCell(cell, backgroundColorForRowAtIndexPath(indexPath, odd), textShadowColorForRowAtIndexPath(indexPath, odd), indexPath, odd);
}
