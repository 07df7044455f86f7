/*
 * Sizes, lays out and prints a scoreboard whose height follows its scorer texts. Fitting first
 * gives the two scorer labels their heights, and the view's own height is then worked out from
 * those labels. Layout stacks the buttons upwards from the scorers, and the same gap rule serves
 * both steps. Labels and buttons that are absent are skipped throughout.
 */
#include "Classes/controllers/live/views/KPLLiveMatchScoreboardView.h"

#include <algorithm>

#include "Classes/additions/UIColor+KPLAdditions.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScreenPrinter.h"
#include "platform/ui/TextMetrics.h"

KPLLiveMatchScoreboardView::KPLLiveMatchScoreboardView(cg::Rect frame) : ui::View(frame) {
    registerOutlet("homeTeamLabel", homeTeamLabel_);
    registerOutlet("awayTeamLabel", awayTeamLabel_);
    registerOutlet("scoreLabel", scoreLabel_);
    registerOutlet("timeLabel", timeLabel_);
    registerOutlet("homeScorersLabel", homeScorersLabel_);
    registerOutlet("awayScorersLabel", awayScorersLabel_);
    registerOutlet("homeTeamImageView", homeTeamImageView_);
    registerOutlet("awayTeamImageView", awayTeamImageView_);
    registerOutlet("infosButton", infosButton_);
    registerOutlet("lineupsButton", lineupsButton_);
}

bool KPLLiveMatchScoreboardView::isDisplayingAnyScorer() const {
    auto home = homeScorersLabel();
    auto away = awayScorersLabel();
    return (home && !home->text().empty()) || (away && !away->text().empty());
}

// Keeps the label's x and width and sets its bottom edge kBottomBandHeight above the bottom of the
// view, using the view's height at the time of the call. An empty text gets height 0, so it takes
// no room in the fitted height.
void KPLLiveMatchScoreboardView::resizeScorerLabel(const std::shared_ptr<ui::Label>& label) {
    if (!label) return;
    cg::Rect frame = label->frame();
    cg::Float height = 0;
    if (!label->text().empty()) {
        // The huge height limit leaves only the width to constrain the text, so that a long list
        // of scorers is measured in full.
        height = ui::TextMetrics::sizeOfText(label->text(), label->font(), cg::Size{frame.width(), 1e6f},
                                             label->lineBreakMode())
                     .height;
    }
    label->setFrame(cg::Rect(frame.minX(), this->frame().height() - height - kBottomBandHeight, frame.width(), height));
}

// The labels must be resized before the base call, because sizeThatFits reads their frames and not
// their texts; the other way round, the view would be fitted to the previous scorers.
void KPLLiveMatchScoreboardView::sizeToFit() {
    resizeScorerLabel(homeScorersLabel());
    resizeScorerLabel(awayScorersLabel());
    ui::View::sizeToFit();
}

// Only the height is replaced; the width stays the base's answer. The scorer labels end on the
// same line, so the taller one counts: heights 30 and 15 add 30, not 45. The buttons' row is
// measured by the infos button alone.
cg::Size KPLLiveMatchScoreboardView::sizeThatFits(cg::Size size) const {
    cg::Size fitted = ui::View::sizeThatFits(size);
    cg::Float scorers = 0;
    for (const auto& label : {homeScorersLabel(), awayScorersLabel()}) {
        if (label) scorers = std::max(scorers, label->frame().height());
    }
    auto infos = infosButton();
    cg::Float buttons = infos ? infos->frame().height() : 0;
    fitted.height = scorers + kTopExtensionHeight + kBottomBandHeight + (isDisplayingAnyScorer() ? kScorersGap : 0) +
                    buttons + kButtonsTopMargin;
    return fitted;
}

void KPLLiveMatchScoreboardView::layoutSubviews() {
    ui::View::layoutSubviews();
    auto home = homeScorersLabel();
    auto away = awayScorersLabel();
    // With no scorer label at all, the buttons rest on the top of the bottom band.
    cg::Float top = frame().height() - kBottomBandHeight;
    if (home && away) {
        // The smaller y is the higher edge: labels at 120 and 135 give 120, so the buttons clear
        // the longer list.
        top = std::min(home->frame().minY(), away->frame().minY());
    } else if (home || away) {
        top = (home ? home : away)->frame().minY();
    }
    // The gap is left under the same condition as in sizeThatFits; changing one without the other
    // would shift the buttons from the room reserved for them.
    top -= isDisplayingAnyScorer() ? kScorersGap : 0;
    for (const auto& button : {infosButton(), lineupsButton()}) {
        if (!button) continue;
        cg::Rect f = button->frame();
        button->setFrame(cg::Rect(f.minX(), top - f.height(), f.width(), f.height()));
    }
}

void KPLLiveMatchScoreboardView::describe(ui::ScreenDescription& out) const {
    auto shown = [&out](const std::shared_ptr<ui::Label>& label) {
        return label && !label->text().empty() && out.isVisible(*label);
    };
    // Each piece brings its own leading space, so a hidden or missing image adds nothing to the
    // line.
    auto image = [&out](const std::shared_ptr<ui::ImageView>& view) -> std::string {
        if (!view || !view->image() || !out.isVisible(*view)) return "";
        std::string name = ui::nameOfImage(view->image().get());
        return name.empty() ? " [image]" : " [image " + name + "]";
    };
    std::string band = "scoreboard";
    band += image(homeTeamImageView());
    for (const auto& label : {homeTeamLabel(), scoreLabel(), awayTeamLabel()}) {
        if (shown(label)) band += " " + ui::ScreenDescription::quote(label->text());
    }
    band += image(awayTeamImageView());
    if (shown(timeLabel())) band += " " + ui::ScreenDescription::quote(timeLabel()->text());
    if (backgroundColor() == KPLAdditions::notificationLightBackgroundColor()) band += " [highlighted]";
    out.line(band);
    // Made after the band line is written, so that the scorers and buttons come out indented
    // beneath it.
    ui::ScreenDescription::Indent indent(out);
    const std::pair<const char*, std::shared_ptr<ui::Label>> sides[] = {{"home scorers", homeScorersLabel()},
                                                                        {"away scorers", awayScorersLabel()}};
    for (const auto& [caption, label] : sides) {
        if (!shown(label)) continue;
        std::string line = caption;
        // The label holds one scorer per line of text; each is quoted separately on a single
        // printed line.
        for (const auto& scorer : ns::split(label->text(), "\n")) line += " " + ui::ScreenDescription::quote(scorer);
        out.line(line);
    }
    for (const auto& button : {infosButton(), lineupsButton()}) {
        if (button) out.describeView(*button);
    }
}
