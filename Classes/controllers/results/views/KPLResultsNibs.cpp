/*
 * Builds three kinds of table row in code, each on a 320-point-wide frame. A builder makes the
 * cell, adds its subviews under their outlet names and passes the cell to finish(), whose result
 * it returns. cells() pairs each nib name with its builder, and both registration functions hand
 * that one table to registerCells, differing only in the flag. A new row therefore needs a builder
 * and an entry in the table.
 */
#include "Classes/controllers/results/views/KPLResultsNibs.h"

#include "Classes/additions/UIColor+KPLAdditions.h"
#include "Classes/controllers/results/views/KPLClassificationRowCell.h"
#include "Classes/controllers/results/views/KPLClassificationRowDetailCell.h"
#include "Classes/views/KPLCalendarMatchCell.h"
#include "Classes/views/KPLNibs.h"
#include "platform/ui/Nib.h"

namespace KPLResultsNibs {
namespace {

using namespace KPLNibs;

// The results rows keep their labels at the height of their icons, so each row reads from left to
// right: icon, name, figures.
Objects classificationRowCell() {
    auto cell = std::make_shared<KPLClassificationRowCell>();
    cell->setFrame(cg::Rect(0, 0, 320, 44));
    auto dark = KPLAdditions::darkTitleColor();
    // Across the row, position spans 4 to 30, icon 36 to 68, name 74 to 260 and points 262 to 312.
    // Each is 32 high from y 6, which leaves 6 below in the 44-point row.
    auto position = add(*cell, "positionLabel", label(cg::Rect(4, 6, 26, 32), ui::Font::boldSystemFontOfSize(15), dark));
    position->setTextAlignment(ui::TextAlignment::Right);
    add(*cell, "iconImageView", imageView(cg::Rect(36, 6, 32, 32), ui::ContentMode::ScaleAspectFit));
    auto name = add(*cell, "nameLabel", label(cg::Rect(74, 6, 186, 32), ui::Font::boldSystemFontOfSize(15), dark));
    // Connects the same label to a second outlet, titleLabel, so code that works through the title
    // reaches the name; no extra view is added.
    cell->setValueForKey(name, "titleLabel");
    auto points = add(*cell, "pointsLabel", label(cg::Rect(262, 6, 50, 32), ui::Font::boldSystemFontOfSize(15), dark));
    points->setTextAlignment(ui::TextAlignment::Right);
    return finish(cell);
}

Objects classificationRowDetailCell() {
    auto cell = std::make_shared<KPLClassificationRowDetailCell>();
    cell->setFrame(cg::Rect(0, 0, 320, 56));
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // The order must stay dark, light, dark, light, because the loop takes both place and colour
    // from the index: i = 2 puts verticalDarkRow2 at x 160 in the dark colour. The stripes are
    // added before the labels so that they lie behind them.
    const char* stripes[] = {"verticalDarkRow1", "verticalLightRow1", "verticalDarkRow2", "verticalLightRow2"};
    for (int i = 0; i < 4; ++i) {
        auto stripe = std::make_shared<ui::View>(cg::Rect(static_cast<float>(i) * 80, 0, 80, 56));
        stripe->setBackgroundColor(i % 2 == 0 ? KPLAdditions::darkBackgroundColor() : KPLAdditions::lightBackgroundColor());
        add(*cell, stripes[i], stripe);
    }
    const char* titles[] = {"titleLabel1", "titleLabel2", "titleLabel3"};
    const char* captions[] = {"captionLabel1", "captionLabel2", "captionLabel3"};
    for (int i = 0; i < 3; ++i) {
        // Gives x = 4, 110 and 216: columns 100 wide with gaps of 6, the last ending at 316. The
        // three columns do not line up with the four 80-point stripes.
        float x = 4 + static_cast<float>(i) * 106;
        auto title = add(*cell, titles[i], label(cg::Rect(x, 4, 100, 18), ui::Font::systemFontOfSize(11), KPLAdditions::lightTitleColor()));
        title->setTextAlignment(ui::TextAlignment::Center);
        auto caption = add(*cell, captions[i], label(cg::Rect(x, 24, 100, 26), ui::Font::boldSystemFontOfSize(17), KPLAdditions::darkTitleColor()));
        caption->setTextAlignment(ui::TextAlignment::Center);
    }
    return finish(cell);
}

Objects calendarMatchCell() {
    auto cell = std::make_shared<KPLCalendarMatchCell>();
    cell->setFrame(cg::Rect(0, 0, 320, 44));
    auto dark = KPLAdditions::darkTitleColor();
    // The layout mirrors around x 160: icons at 4 to 32 and 288 to 316, names at 34 to 138 and 182
    // to 286, score between them from 138 to 182. Aligning the home name right sets it against the
    // score.
    add(*cell, "homeImageView", imageView(cg::Rect(4, 8, 28, 28), ui::ContentMode::ScaleAspectFit));
    auto home = add(*cell, "homeLabel", label(cg::Rect(34, 8, 104, 28), ui::Font::boldSystemFontOfSize(13), dark));
    home->setTextAlignment(ui::TextAlignment::Right);
    auto score = add(*cell, "scoreLabel", label(cg::Rect(138, 8, 44, 28), ui::Font::boldSystemFontOfSize(15), dark));
    score->setTextAlignment(ui::TextAlignment::Center);
    add(*cell, "awayLabel", label(cg::Rect(182, 8, 104, 28), ui::Font::boldSystemFontOfSize(13), dark));
    add(*cell, "awayImageView", imageView(cg::Rect(288, 8, 28, 28), ui::ContentMode::ScaleAspectFit));
    return finish(cell);
}

const Cells& cells() {
    // Built once, on the first call, and shared by later ones; the strings are the names the nibs
    // are registered under.
    static const Cells list{
        {"KPLClassificationRowCell", classificationRowCell},
        {"KPLClassificationRowDetailCell", classificationRowDetailCell},
        {"KPLCalendarMatchCell", calendarMatchCell},
    };
    return list;
}

}  // namespace

void registerAll() { registerCells(cells(), false); }

void registerIfNeeded() { registerCells(cells(), true); }

}  // namespace KPLResultsNibs
