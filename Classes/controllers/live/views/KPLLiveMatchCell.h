#pragma once
// KPLLiveMatchCell: a match of the live matches list: home and away teams with their icons and the
// score (none while the feed has given none). A row the list highlights because its score changed
// says so in the printout. The base of the in-progress and idle live match cells.
#include <memory>
#include <string>
#include <vector>

#include "Classes/views/KPLCalendarMatchCell.h"

class KPLLiveMatchCell : public KPLCalendarMatchCell {
public:
    NS_CLASS_NAME(KPLLiveMatchCell)
    explicit KPLLiveMatchCell(std::string reuseIdentifier) : KPLCalendarMatchCell(std::move(reuseIdentifier)) {}

    static float height() { return 44.0f; }

    // The list paints the row as changed since its previous load.
    bool showsChange() const { return showsChange_; }
    void setShowsChange(bool changed) { showsChange_ = changed; }

    // The labels a subclass adds lose their etched shadow while the row is highlighted or selected.
    void setHighlighted(bool highlighted, bool animated) override {
        KPLCalendarMatchCell::setHighlighted(highlighted, animated);
        etch(highlighted);
    }
    void setSelected(bool selected, bool animated) override {
        KPLCalendarMatchCell::setSelected(selected, animated);
        etch(selected);
    }

    std::vector<std::string> printedTexts(const ui::ScreenDescription& out) const override {
        auto texts = KPLCalendarMatchCell::printedTexts(out);
        if (showsChange_) texts.push_back("(changed)");
        return texts;
    }

protected:
    virtual std::vector<std::shared_ptr<ui::Label>> etchedLabels() const { return {}; }

private:
    void etch(bool flat) {
        for (const auto& label : etchedLabels()) {
            if (label) label->setShadowOffset(flat ? cg::Size{0, 0} : cg::Size{0, 1});
        }
    }

    bool showsChange_ = false;
};
