// The live match screen's scoreboard, commentary cell and key event footer, as their nibs make them.
#include <gtest/gtest.h>

#include "Classes/Models/LiveMatch/KPLLiveMatchCommentaryEvent.h"
#include "Classes/controllers/live/views/KPLLiveMatchCommentaryEventCell.h"
#include "Classes/controllers/live/views/KPLLiveMatchKeyEventFooterView.h"
#include "Classes/controllers/live/views/KPLLiveMatchScoreboardView.h"
#include "Classes/views/KPLNibs.h"
#include "platform/ui/Nib.h"
#include "platform/ui/TextMetrics.h"
#include "tests/Classes/views/KPLNibsFixture.h"

namespace kpl_live_match_views_tests {
namespace {

class KPLLiveMatchViewsTests : public KPLNibsFixture {};

TEST_F(KPLLiveMatchViewsTests, ARowIsAtLeast44PointsElseTheTextAnd8) {
    // Below 44 the row stays at 44, so 43.5 gives 44 and not 51.5. From 44 on the 8 points are
    // added, so 44 gives 52 and the row height jumps over everything in between.
    const std::pair<cg::Float, cg::Float> cases[] = {{0, 44}, {20, 44}, {43, 44}, {43.5f, 44}, {44, 52}, {60, 68}};
    for (auto [text, row] : cases) EXPECT_EQ(KPLLiveMatchCommentaryEventCell::heightForTextHeight(text), row) << text;
}

TEST_F(KPLLiveMatchViewsTests, TheCellsTitleIsLaidOutAsTheLinesAreMeasured) {
    auto cell = load<KPLLiveMatchCommentaryEventCell>("KPLLiveMatchCommentaryEventCell");
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->reuseIdentifier(), "KPLLiveMatchCommentaryEventCell");
    ASSERT_TRUE(cell->titleLabel() && cell->timeLabel() && cell->iconImageView());
    EXPECT_EQ(KPLLiveMatchCommentaryEventCell::titleLabelWidth(), 258);
    EXPECT_EQ(KPLLiveMatchCommentaryEventCell::titleLabelFont(), ui::Font::systemFontOfSize(13));
    EXPECT_EQ(KPLLiveMatchCommentaryEventCell::titleLabelLineBreakMode(), ui::LineBreakMode::TailTruncation);
    // The static width, font and line break mode are what the text is measured with, while the
    // label's own values come from the nib. The two must be changed together, or rows get a height
    // that does not fit their text.
    const auto& title = *cell->titleLabel();
    EXPECT_EQ(title.frame().width(), KPLLiveMatchCommentaryEventCell::titleLabelWidth());
    EXPECT_EQ(title.font(), KPLLiveMatchCommentaryEventCell::titleLabelFont());
    EXPECT_EQ(title.lineBreakMode(), KPLLiveMatchCommentaryEventCell::titleLabelLineBreakMode());
    EXPECT_EQ(title.numberOfLines(), 0);
    // A line long enough to wrap: the height the line measured is the one the title needs.
    const std::string text =
        "Corner from the right, the ball is headed back across the area and cleared by the last defender "
        "before anyone can reach it at the far post.";
    // The height limit of 1e6 is far beyond any real text, so the result is the full wrapped
    // height and nothing is truncated to fit.
    const cg::Float laidOut = ui::TextMetrics::sizeOfText(text, title.font(), cg::Size{title.frame().width(), 1e6f},
                                                          title.lineBreakMode())
                                  .height;
    // Makes sure the sample really wraps. If it fitted on a single line, the comparison below
    // would say nothing about the wrapping width.
    EXPECT_GT(laidOut, 20);
    EXPECT_EQ(static_cast<cg::Float>(KPLLiveMatchCommentaryEvent::layoutTextHeightForText(text)), laidOut);
}

TEST_F(KPLLiveMatchViewsTests, TheCellsLabelsKeepTheirShadowWhenTheRowIsHighlightedOrSelected) {
    auto cell = load<KPLLiveMatchCommentaryEventCell>("KPLLiveMatchCommentaryEventCell");
    ASSERT_TRUE(cell);
    // Both states are switched on together, without animation, so the shadow is read right away
    // and has to survive the combination.
    cell->setHighlighted(true, false);
    cell->setSelected(true, false);
    EXPECT_EQ(cell->titleLabel()->shadowOffset(), (cg::Size{0, 1}));
    EXPECT_EQ(cell->timeLabel()->shadowOffset(), (cg::Size{0, 1}));
}

TEST_F(KPLLiveMatchViewsTests, TheScoreboardTakesTheHeightOfItsTallerScorersAndKeepsThemAboveTheBand) {
    struct Case {
        const char* name;
        std::string home;
        std::string away;
    };
    // The cases cover no label filled, only one filled, and both filled with different line
    // counts, so the height must follow the taller label whichever side it is on.
    const Case cases[] = {
        {"no scorer", "", ""},
        {"three at home, none away", "Rossi 12′\nRossi 30′\n(OG) Verdi 44′", ""},
        {"one at home, two away", "Rossi 12′", "50′ Bianchi\n77′ Neri"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto board = load<KPLLiveMatchScoreboardView>("KPLLiveMatchScoreboardView");
        ASSERT_TRUE(board);
        auto home = board->homeScorersLabel();
        auto away = board->awayScorersLabel();
        auto infos = board->infosButton();
        auto lineups = board->lineupsButton();
        ASSERT_TRUE(home && away && infos && lineups && board->scoreLabel() && board->timeLabel() &&
                    board->homeTeamLabel() && board->awayTeamLabel() && board->homeTeamImageView() && board->awayTeamImageView());
        home->setText(c.home);
        away->setText(c.away);
        // The order matters: the texts are set first, sizeToFit() derives the height from them,
        // and the layout pass then places the subviews. The frames below are read only after all
        // three.
        board->sizeToFit();
        board->layoutIfNeeded();

        const cg::Float buttonHeight = infos->frame().height();
        const cg::Float scorers = std::max(home->frame().height(), away->frame().height());
        const bool any = !c.home.empty() || !c.away.empty();
        EXPECT_EQ(board->isDisplayingAnyScorer(), any);
        // A side without scorers collapses to zero height even when the other side has some.
        EXPECT_EQ(home->frame().height() > 0, !c.home.empty());
        EXPECT_EQ(away->frame().height() > 0, !c.away.empty());
        const cg::Float height = board->frame().height();
        // With scorers 48 points high and buttons of 30, the height is 48 + 240 + 8 + 30 + 4 =
        // 330. The gap of 8 exists only when there is a scorer; without one the same buttons give
        // 274.
        EXPECT_EQ(height, scorers + 240 + (any ? 8 : 0) + buttonHeight + 4);
        // The fixed 240 points are the 200 above the buttons' 4 point margin plus the 40 of the
        // band, so what remains is the part that grows: 90 of the 330 in the example above.
        EXPECT_EQ(board->coverableHeight(), height - 240);
        if (!any) {
            EXPECT_EQ(board->coverableHeight(), buttonHeight + 4);
        }
        // Both scorer labels end 40 points above the bottom, whatever the height became.
        EXPECT_EQ(home->frame().maxY(), height - 40);
        EXPECT_EQ(away->frame().maxY(), height - 40);
        // The buttons sit on one line 4 points below the extension, just above the scorers' gap.
        EXPECT_EQ(infos->frame().minY(), 204);
        // Only the bottom edges are compared, so the two buttons may differ in height.
        EXPECT_EQ(lineups->frame().maxY(), infos->frame().maxY());
        // Both labels share their bottom edge, so the smaller minY belongs to the taller one. With
        // 330 points and scorers of 48 it is 330 - 40 - 48 = 242, and the buttons end at 234.
        // Without scorers both labels have no height and the buttons end right at the band.
        EXPECT_EQ(infos->frame().maxY(), std::min(home->frame().minY(), away->frame().minY()) - (any ? 8 : 0));
        // The band stays at the bottom.
        EXPECT_GE(board->scoreLabel()->frame().minY(), height - 40);
    }
}

// A scoreboard sized by code that holds it as a plain view (a table header) measures its scorers too.
TEST_F(KPLLiveMatchViewsTests, TheScoreboardSizedAsAPlainViewMeasuresItsScorers) {
    auto direct = load<KPLLiveMatchScoreboardView>("KPLLiveMatchScoreboardView");
    auto plain = load<KPLLiveMatchScoreboardView>("KPLLiveMatchScoreboardView");
    ASSERT_TRUE(direct && plain && direct->homeScorersLabel() && plain->homeScorersLabel());
    for (const auto& board : {direct, plain}) board->homeScorersLabel()->setText("Rossi 12′\nRossi 30′");
    direct->sizeToFit();
    // The cast hides the scoreboard's type from the call, so its own measuring is reached only
    // through virtual dispatch. A function that merely hid the one in ui::View would leave this
    // board's scorers unmeasured.
    static_cast<ui::View&>(*plain).sizeToFit();
    // Without this check two boards that both left their label empty would still compare equal
    // below.
    EXPECT_GT(plain->homeScorersLabel()->frame().height(), 0);
    EXPECT_EQ(plain->homeScorersLabel()->frame(), direct->homeScorersLabel()->frame());
    EXPECT_EQ(plain->frame(), direct->frame());
}

TEST_F(KPLLiveMatchViewsTests, AFooterPutsItselfBehindItsSiblingOnlyUnderACommonSuperview) {
    auto footer = load<KPLLiveMatchKeyEventFooterView>("KPLLiveMatchKeyEventFooterView");
    ASSERT_TRUE(footer && footer->textLabel());
    EXPECT_EQ(KPLLiveMatchKeyEventFooterView::defaultHeight(), 22);
    EXPECT_EQ(footer->frame().height(), 22);

    auto table = std::make_shared<ui::View>(cg::Rect(0, 0, 320, 480));
    auto row = std::make_shared<ui::View>();
    auto scoreboard = std::make_shared<ui::View>();
    table->addSubview(row);
    // The sibling is set while neither view has a superview, so setting it cannot depend on the
    // table.
    footer->setSiblingToStayBehind(scoreboard);
    // The scoreboard is not in the table yet: the footer stays where it was added.
    table->addSubview(footer);
    EXPECT_EQ(table->subviews().back(), footer);

    // The footer is taken out and added again so that it enters the table when the scoreboard is
    // already there.
    footer->removeFromSuperview();
    table->addSubview(scoreboard);
    table->addSubview(footer);
    // Later subviews are drawn in front. Plain appending would give row, scoreboard, footer; the
    // footer must instead land directly before the scoreboard and still after the row.
    EXPECT_EQ(table->subviews(), (std::vector<std::shared_ptr<ui::View>>{row, footer, scoreboard}));
}

}  // namespace
}  // namespace kpl_live_match_views_tests
