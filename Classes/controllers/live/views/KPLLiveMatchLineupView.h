#pragma once
// KPLLiveMatchLineupView: one page of the line-ups screen, holding one team's table. Its background
// colour is also the table's, and a touch anywhere inside it goes to the table, so the table
// scrolls from the page's margins too. Main thread only.
#include <memory>

#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

class KPLLiveMatchLineupView : public ui::View {
public:
    NS_CLASS_NAME(KPLLiveMatchLineupView)
    explicit KPLLiveMatchLineupView(cg::Rect frame = cg::Rect()) : ui::View(frame) { registerOutlet("tableView", tableView_); }

    std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }

    void setBackgroundColor(std::optional<cg::Color> color) override {
        ui::View::setBackgroundColor(color);
        if (auto table = tableView()) table->setBackgroundColor(color);
    }
    // The table when the point is inside the page, else what the page's own test answers.
    ui::View* hitTest(cg::Point point) override {
        auto table = tableView();
        if (table && pointInside(point)) return table.get();
        return ui::View::hitTest(point);
    }

private:
    std::weak_ptr<ui::TableView> tableView_;
};
