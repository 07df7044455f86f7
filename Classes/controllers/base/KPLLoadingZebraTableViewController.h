#pragma once
// KPLLoadingZebraTableViewController: a loading table whose rows alternate dark and light over the
// whole table (the first row dark, a new section does not restart the pattern), with the etched
// text shadow colour of each kind of row. The four colours are made on first use from the palette
// and dropped on a memory warning. The screen is its table's delegate. Main thread only.
#include <memory>
#include <optional>

#include "Classes/controllers/base/KPLLoadingTableViewController.h"

class KPLLoadingZebraTableViewController : public KPLLoadingTableViewController {
public:
    NS_CLASS_NAME(KPLLoadingZebraTableViewController)
    using KPLLoadingTableViewController::KPLLoadingTableViewController;

    cg::Color darkBackgroundColor();
    void setDarkBackgroundColor(std::optional<cg::Color> color) { darkBackgroundColor_ = color; }
    cg::Color lightBackgroundColor();
    void setLightBackgroundColor(std::optional<cg::Color> color) { lightBackgroundColor_ = color; }
    cg::Color darkShadowColor();
    void setDarkShadowColor(std::optional<cg::Color> color) { darkShadowColor_ = color; }
    cg::Color lightShadowColor();
    void setLightShadowColor(std::optional<cg::Color> color) { lightShadowColor_ = color; }

    // The rows of every section before the path's, plus its row; 0 for a section outside the table.
    int rowsCountBeforeIndexPath(ui::IndexPath indexPath);
    // YES when that count is even: the first row of the table is odd (dark).
    bool isIndexPathOdd(ui::IndexPath indexPath);
    virtual cg::Color backgroundColorForRowAtIndexPath(ui::IndexPath indexPath, bool odd);
    virtual cg::Color textShadowColorForRowAtIndexPath(ui::IndexPath indexPath, bool odd);
    // Sets the background colour of the cell and of its background view; the shadow is the lists'.
    virtual void setCell(ui::TableViewCell& cell, const cg::Color& backgroundColor, const cg::Color& textShadowColor,
                         ui::IndexPath atIndexPath, bool odd);
    // The last row of the last section (nil when that section is empty or there is none), and its
    // visible cell.
    std::optional<ui::IndexPath> lastIndexPath();
    std::shared_ptr<ui::TableViewCell> lastRowCell();

    void viewDidLoad() override;
    void didReceiveMemoryWarning() override;
    void tableViewWillDisplayCell(ui::TableView& tableView, ui::TableViewCell& cell, ui::IndexPath indexPath) override;

private:
    std::optional<cg::Color> darkBackgroundColor_;
    std::optional<cg::Color> lightBackgroundColor_;
    std::optional<cg::Color> darkShadowColor_;
    std::optional<cg::Color> lightShadowColor_;
};
