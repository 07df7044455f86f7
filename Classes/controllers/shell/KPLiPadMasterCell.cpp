/*
 * Builds the master list's row in code but hands it out through the nib system. newCell registers
 * the builder when needed and loads the nib; the builder lays out the views and connects them to
 * the outlets that the constructor registered. Later changes of selection or highlight end in
 * adjustLabelEtch.
 */
#include "Classes/controllers/shell/KPLiPadMasterCell.h"

#include "Classes/additions/UIColor+KPLAdditions.h"
#include "Classes/views/KPLNibs.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/Nib.h"
#include "toolkit/utilities/JXK.h"

namespace {

// An icon of 32 points at the left and a label beside it, on a 320 x 44 row.
void registerNibIfNeeded() {
    // Looked up on each call, so the builder is registered again if the nib is no longer known.
    if (ui::Nib::nibWithName(KPLiPadMasterCell::kNibName, KPLNibs::kBundleName)) return;
    ui::Nib::registerBuilder(KPLNibs::kBundleName, KPLiPadMasterCell::kNibName, [](const std::shared_ptr<ns::Object>&, const ns::Value&) {
        auto cell = std::make_shared<KPLiPadMasterCell>();
        cell->setFrame(cg::Rect(0, 0, 320, 44));
        auto icon = std::make_shared<ui::ImageView>(cg::Rect(8, 6, 32, 32));
        icon->setContentMode(ui::ContentMode::ScaleAspectFit);
        auto label = std::make_shared<ui::Label>(cg::Rect(48, 0, 260, 44));
        label->setFont(ui::Font::boldSystemFontOfSize(17));
        label->setBackgroundColor(cg::Color::clear());
        label->setHighlightedTextColor(cg::Color::white());
        label->setShadowOffset({0, 1});
        label->setAutoresizingMask(ui::kAutoresizingFlexibleWidth);
        // The cell's own fields are weak, so being subviews is what keeps the icon and label alive
        // after the builder returns.
        cell->contentView()->addSubview(icon);
        cell->contentView()->addSubview(label);
        // The keys must match the names given to registerOutlet in the constructor.
        cell->setValueForKey(icon, "iconImageView");
        cell->setValueForKey(label, "label");
        cell->awakeFromNib();
        return std::vector<std::shared_ptr<ns::Object>>{cell};
    });
}

}  // namespace

std::shared_ptr<KPLiPadMasterCell> KPLiPadMasterCell::newCell() {
    registerNibIfNeeded();
    return JXK::objectOfClass<KPLiPadMasterCell>(std::string(kNibName), ns::Bundle::bundleNamed(KPLNibs::kBundleName), nullptr,
                                                 ns::Value());
}

KPLiPadMasterCell::KPLiPadMasterCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {
    registerOutlet("label", label_);
    registerOutlet("iconImageView", iconImageView_);
}

void KPLiPadMasterCell::setSelected(bool selected, bool animated) {
    // The base class goes first so that isSelected() already gives the new state when the etch is
    // worked out.
    ui::TableViewCell::setSelected(selected, animated);
    adjustLabelEtch();
}

void KPLiPadMasterCell::setHighlighted(bool highlighted, bool animated) {
    ui::TableViewCell::setHighlighted(highlighted, animated);
    adjustLabelEtch();
}

void KPLiPadMasterCell::adjustLabelEtch() {
    // Both states are checked, so a row that loses its highlight while still selected keeps the
    // flat label.
    if (auto l = label()) l->setShadowOffset(isHighlighted() || isSelected() ? cg::Size{0, 0} : cg::Size{0, 1});
}
