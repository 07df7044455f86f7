/*
 * Keeps the caption as a string and copies it to the label at layout, while highlight and
 * selection both restyle the label through setLabelHighlighted. The spinner is only read here, for
 * the printed description; starting and stopping it is left to the users of the cell.
 */
#include "Classes/views/KPLMoreCell.h"

#include "Classes/additions/UIColor+KPLAdditions.h"
#include "Classes/views/KPLLocalizedString.h"
#include "platform/ui/ScreenPrinter.h"

KPLMoreCell::KPLMoreCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, "") {
    registerOutlet("spinner", spinner_);
    registerOutlet("moreLabel", moreLabel_);
}

void KPLMoreCell::awakeFromNib() {
    ui::TableViewCell::awakeFromNib();
    // This overwrites a caption set before the cell awakes, so a list must set its own afterwards.
    caption_ = KPLLocalizedString("More News...", "More News...");
}

void KPLMoreCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    // setCaption only stores the string, so a new caption needs a layout pass to reach the label.
    if (auto label = moreLabel()) label->setText(caption_);
}

void KPLMoreCell::setLabelHighlighted(bool highlighted) {
    auto label = moreLabel();
    if (!label) return;
    if (highlighted) {
        label->setTextColor(cg::Color::white());
        label->setShadowOffset({0, 0});
    } else {
        label->setTextColor(KPLAdditions::darkTitleColor());
        label->setShadowOffset({0, 1});
    }
}

void KPLMoreCell::setHighlighted(bool highlighted, bool animated) {
    ui::TableViewCell::setHighlighted(highlighted, animated);
    setLabelHighlighted(highlighted);
}

void KPLMoreCell::setSelected(bool selected, bool animated) {
    ui::TableViewCell::setSelected(selected, animated);
    setLabelHighlighted(selected);
}

std::vector<std::string> KPLMoreCell::printedTexts(const ui::ScreenDescription& out) const {
    auto texts = ui::TableViewCell::printedTexts(out);
    // A spinner that is stopped, hidden or not connected adds nothing.
    if (auto s = spinner(); s && s->isAnimating() && !s->isHidden()) texts.emplace_back("(loading)");
    return texts;
}
