#pragma once
// KPLTitleCell: the base of the application's list cells: a title label from the cell's nib, and
// the etched look of the zebra rows (a text shadow of offset (0, 1)) taken off while the row is
// highlighted or selected. Subclasses add their outlets and treat their labels through
// `setLabel`. Cells come from their nibs of the "KP&L" bundle; their set-up runs in
// awakeFromNib (after the outlets are connected). Main thread only.
#include <memory>

#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

class KPLTitleCell : public ui::TableViewCell {
public:
    NS_CLASS_NAME(KPLTitleCell)
    explicit KPLTitleCell(std::string reuseIdentifier = "");

    std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_.lock(); }

    // The label's shadow offset: zero when highlighted, (0, 1) otherwise. A null label is skipped.
    virtual void setLabel(const std::shared_ptr<ui::Label>& label, bool asHighlighted);
    void setHighlighted(bool highlighted, bool animated) override;
    void setSelected(bool selected, bool animated) override;

    // A connection with an empty key is ignored (and reads nil); any other unknown key fails as the
    // platform's undefined keys do.
    void setValueForUndefinedKey(const std::shared_ptr<ns::Object>& value, std::string_view key) override;
    std::shared_ptr<ns::Object> valueForUndefinedKey(std::string_view key) const override;

protected:
    // The cell's own treatment of its labels for the new state (highlighted or selected).
    virtual void updateLabelsForState(bool highlighted);

private:
    std::weak_ptr<ui::Label> titleLabel_;
};
