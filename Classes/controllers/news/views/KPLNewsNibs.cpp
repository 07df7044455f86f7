/*
 * Builds the news feature's rows and header in code and registers them under nib names. The table
 * in cells() pairs each name with its builder, and both register functions pass that table on,
 * differing only in the flag. A builder creates its view, sizes it, connects the subviews by
 * outlet name and returns the finished objects.
 */
#include "Classes/controllers/news/views/KPLNewsNibs.h"

#include "Classes/additions/UIColor+KPLAdditions.h"
#include "Classes/controllers/news/views/KPLFansMailHeaderView.h"
#include "Classes/controllers/news/views/KPLNewsCell.h"
#include "Classes/views/KPLIconCell.h"
#include "Classes/views/KPLNibs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Nib.h"

namespace KPLNewsNibs {
namespace {

using namespace KPLNibs;

Objects newsCell(bool disclosure) {
    auto cell = std::make_shared<KPLNewsCell>();
    cell->setFrame(cg::Rect(0, 0, 320, 88));
    if (disclosure) cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    // Layout runs after the frame and accessory are set, because the label widths are taken from
    // the content view: a content width of 300 gives 210-point title and excerpt labels.
    cell->layoutIfNeeded();
    float width = cell->contentView()->bounds().width();
    add(*cell, "thumbnailImageView", imageView(kNewsCellThumbnailFrame));
    add(*cell, "timeLabel", label(cg::Rect(84, 4, 80, 16), ui::Font::systemFontOfSize(11), KPLAdditions::lightTitleColor()));
    add(*cell, "titleLabel", label(cg::Rect(84, 18, width - 90, 36), ui::Font::boldSystemFontOfSize(14), KPLAdditions::darkTitleColor(), 2));
    add(*cell, "excerptLabel", label(cg::Rect(84, 54, width - 90, 30), ui::Font::systemFontOfSize(12), KPLAdditions::lightTitleColor(), 2));
    return finish(cell);
}

Objects teamPickerCell() {
    auto cell = std::make_shared<KPLIconCell>();
    cell->setFrame(cg::Rect(0, 0, 320, 44));
    add(*cell, "iconImageView", imageView(cg::Rect(8, 6, 32, 32), ui::ContentMode::ScaleAspectFit));
    add(*cell, "titleLabel", label(cg::Rect(48, 6, 250, 32), ui::Font::boldSystemFontOfSize(16), KPLAdditions::darkTitleColor()));
    return finish(cell);
}

Objects fansMailHeaderView() {
    auto view = std::make_shared<KPLFansMailHeaderView>(cg::Rect(0, 0, 320, 54));
    view->setAutoresizingMask(ui::kAutoresizingFlexibleWidth);
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame(cg::Rect(10, 8, 300, 38));
    button->setAutoresizingMask(ui::kAutoresizingFlexibleWidth);
    view->addSubview(button);
    view->setValueForKey(button, "composeButton");
    // The view is awoken by hand here, and only once the button is connected, so that awakeFromNib
    // can already reach composeButton.
    view->awakeFromNib();
    return {view};
}

const Cells& cells() {
    static const Cells list{
        {"KPLNewsCell", [] { return newsCell(true); }},
        {"KPLNewsCell_NoDisclosure", [] { return newsCell(false); }},
        {KPLIconCellNibName, teamPickerCell},
        {"KPLFansMailHeaderView", fansMailHeaderView},
    };
    return list;
}

}  // namespace

void registerAll() { registerCells(cells(), false); }

void registerIfNeeded() { registerCells(cells(), true); }

}  // namespace KPLNewsNibs
