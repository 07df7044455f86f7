/*
 * Builds in code the view trees that the live match screen otherwise would load from nib files,
 * and registers each builder with its nib name. A builder creates the view at a width of 320
 * points, adds its parts, connects them to their outlets by key and awakens the view last, when
 * the outlets are set. The name-to-builder table is shared by both registration functions, so a
 * nib added there is covered by both. Outlet keys are plain strings and must match the ones the
 * view classes know.
 */
#include "Classes/controllers/live/views/KPLLiveNibs.h"

#include "Classes/additions/UIColor+KPLAdditions.h"
#include "Classes/controllers/live/views/KPLLiveMatchCommentaryEventCell.h"
#include "Classes/controllers/live/views/KPLLiveMatchInfoCell.h"
#include "Classes/controllers/live/views/KPLLiveMatchKeyEventFooterView.h"
#include "Classes/controllers/live/views/KPLLiveMatchScoreboardView.h"
#include "Classes/views/KPLNibs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Nib.h"

namespace KPLLiveNibs {
namespace {

using namespace KPLNibs;

// The live match's scoreboard as it first shows: no scorer yet, so the buttons sit on the band.
// The scorer labels and the band keep their distance to the bottom edge when the height changes.
Objects liveMatchScoreboardView() {
    using Board = KPLLiveMatchScoreboardView;
    // The top edge of the band: 200 for the extension, 4 of margin and 30 of button height give
    // 234. With the 40-point band the view is 274 high, which leaves a coverable height of 34, the
    // buttons and their margin.
    const float band = Board::kTopExtensionHeight + Board::kButtonsTopMargin + 30;
    auto view = std::make_shared<Board>(cg::Rect(0, 0, 320, band + Board::kBottomBandHeight));
    view->setAutoresizingMask(ui::kAutoresizingFlexibleWidth);
    auto dark = KPLAdditions::darkTitleColor();
    // The scoreboard's outlets are weak, so it is the subview list that keeps a part alive after
    // this function returns. The default mask lets the top margin stretch, which holds a part at
    // its distance from the bottom edge.
    auto place = [&view](const char* key, const std::shared_ptr<ui::View>& part, unsigned mask = ui::kAutoresizingFlexibleTopMargin) {
        part->setAutoresizingMask(mask);
        view->addSubview(part);
        view->setValueForKey(part, key);
    };
    const char* buttons[] = {"infosButton", "lineupsButton"};
    for (int i = 0; i < 2; ++i) {
        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setFrame(cg::Rect(i == 0 ? 10 : 164, band - 30, 146, 30));
        button->titleLabel()->setFont(ui::Font::boldSystemFontOfSize(12));
        // No autoresizing here, because layoutSubviews places the buttons above the higher scorer
        // label; a mask would move them as well.
        place(buttons[i], button, ui::kAutoresizingNone);
    }
    // Both scorer labels start with no height at the band's top edge, the place where
    // resizeScorerLabel keeps their bottom edge. The columns mirror each other around the centre
    // at 160: 8 to 154 for home, 166 to 312 for away.
    auto homeScorers = label(cg::Rect(8, band, 146, 0), ui::Font::systemFontOfSize(11), dark, 0);
    homeScorers->setTextAlignment(ui::TextAlignment::Right);
    place("homeScorersLabel", homeScorers);
    place("awayScorersLabel", label(cg::Rect(166, band, 146, 0), ui::Font::systemFontOfSize(11), dark, 0));
    place("homeTeamImageView", imageView(cg::Rect(6, band + 2, 36, 36), ui::ContentMode::ScaleAspectFit));
    place("homeTeamLabel", label(cg::Rect(44, band + 4, 86, 18), ui::Font::boldSystemFontOfSize(13), dark));
    // The score and the minute share the middle column from 130 to 190, between the team names,
    // and take 24 + 14 = 38 of the band's 40 points.
    auto score = label(cg::Rect(130, band, 60, 24), ui::Font::boldSystemFontOfSize(20), dark);
    score->setTextAlignment(ui::TextAlignment::Center);
    place("scoreLabel", score);
    auto time = label(cg::Rect(130, band + 24, 60, 14), ui::Font::systemFontOfSize(11), dark);
    time->setTextAlignment(ui::TextAlignment::Center);
    place("timeLabel", time);
    auto away = label(cg::Rect(190, band + 4, 86, 18), ui::Font::boldSystemFontOfSize(13), dark);
    away->setTextAlignment(ui::TextAlignment::Right);
    place("awayTeamLabel", away);
    place("awayTeamImageView", imageView(cg::Rect(278, band + 2, 36, 36), ui::ContentMode::ScaleAspectFit));
    view->awakeFromNib();
    return {view};
}

// A commentary line: the minute above the kind's icon, then the text in the measured title.
Objects liveMatchCommentaryEventCell() {
    using Cell = KPLLiveMatchCommentaryEventCell;
    auto cell = std::make_shared<Cell>();
    cell->setFrame(cg::Rect(0, 0, 320, Cell::kMinimumHeight));
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto time = add(*cell, "timeLabel", label(cg::Rect(2, 4, 48, 16), ui::Font::boldSystemFontOfSize(11), KPLAdditions::lightTitleColor()));
    time->setTextAlignment(ui::TextAlignment::Center);
    // Centred under the minute: 17 + 9 and 2 + 24 both give 26.
    add(*cell, "iconImageView", imageView(cg::Rect(17, 22, 18, 18), ui::ContentMode::Center));
    // Width, font and line break mode come from the cell class, so that a height measured with
    // them fits the text as drawn. Fixed values here could cut off long texts.
    auto title = add(*cell, "titleLabel", label(cg::Rect(54, 4, Cell::titleLabelWidth(), 36), Cell::titleLabelFont(),
                                                KPLAdditions::darkTitleColor(), 0));
    title->setLineBreakMode(Cell::titleLabelLineBreakMode());
    return finish(cell);
}

// A fact of the match: the caption on the left, the value on the right, in a 42-point row.
Objects liveMatchInfoCell() {
    auto cell = std::make_shared<KPLLiveMatchInfoCell>();
    cell->setFrame(cg::Rect(0, 0, 320, 42));
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    add(*cell, "titleLabel", label(cg::Rect(10, 0, 110, 42), ui::Font::boldSystemFontOfSize(13), KPLAdditions::lightTitleColor()));
    auto value = add(*cell, "valueLabel", label(cg::Rect(124, 0, 186, 42), ui::Font::boldSystemFontOfSize(14), KPLAdditions::darkTitleColor(), 2));
    value->setTextAlignment(ui::TextAlignment::Right);
    return finish(cell);
}

// The footer is a plain view, not a cell, so its label is added, connected and awoken by hand. Its
// flexible width keeps the 10-point margins when the table is wider than 320.
Objects liveMatchKeyEventFooterView() {
    auto view = std::make_shared<KPLLiveMatchKeyEventFooterView>(
        cg::Rect(0, 0, 320, KPLLiveMatchKeyEventFooterView::defaultHeight()));
    view->setAutoresizingMask(ui::kAutoresizingFlexibleWidth);
    auto text = label(cg::Rect(10, 0, 300, KPLLiveMatchKeyEventFooterView::defaultHeight()), ui::Font::boldSystemFontOfSize(12),
                      cg::Color::white());
    text->setAutoresizingMask(ui::kAutoresizingFlexibleWidth);
    view->addSubview(text);
    view->setValueForKey(text, "textLabel");
    view->awakeFromNib();
    return {view};
}

// Built on the first call and kept; the language makes that first initialization thread-safe.
const Cells& cells() {
    static const Cells list{
        {"KPLLiveMatchScoreboardView", liveMatchScoreboardView},
        {"KPLLiveMatchCommentaryEventCell", liveMatchCommentaryEventCell},
        {"KPLLiveMatchKeyEventFooterView", liveMatchKeyEventFooterView},
        {"KPLLiveMatchInfoCell", liveMatchInfoCell},
    };
    return list;
}

}  // namespace

// The flag separates the two entry points: false registers over what is there, true leaves
// existing registrations alone.
void registerAll() { registerCells(cells(), false); }

void registerIfNeeded() { registerCells(cells(), true); }

}  // namespace KPLLiveNibs
