#pragma once
// KPLLiveMatchScoreboardView: the scoreboard that floats over a live match's commentary: the two
// teams with their icons, the score and the minute in a 40-point band at its bottom, the scorers of
// each side just above the band, and above them the buttons that open the match information and
// the line-ups. A 200-point extension at its top is only seen when the table is pulled down.
// The view owns only its geometry: the live match screen fills and styles it. Loaded from the nib
// "KPLLiveMatchScoreboardView" of the "KP&L" bundle; outlets are weak. Main thread only.
#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

class KPLLiveMatchScoreboardView : public ui::View {
public:
    NS_CLASS_NAME(KPLLiveMatchScoreboardView)
    static constexpr cg::Float kTopExtensionHeight = 200;
    static constexpr cg::Float kBottomBandHeight = 40;
    static constexpr cg::Float kButtonsTopMargin = 4;
    static constexpr cg::Float kScorersGap = 8;

    KPLLiveMatchScoreboardView() : KPLLiveMatchScoreboardView(cg::Rect()) {}
    explicit KPLLiveMatchScoreboardView(cg::Rect frame);

    std::shared_ptr<ui::Label> homeTeamLabel() const { return homeTeamLabel_.lock(); }
    std::shared_ptr<ui::Label> awayTeamLabel() const { return awayTeamLabel_.lock(); }
    std::shared_ptr<ui::Label> scoreLabel() const { return scoreLabel_.lock(); }
    std::shared_ptr<ui::Label> timeLabel() const { return timeLabel_.lock(); }
    // One scorer per line, as many lines as needed.
    std::shared_ptr<ui::Label> homeScorersLabel() const { return homeScorersLabel_.lock(); }
    std::shared_ptr<ui::Label> awayScorersLabel() const { return awayScorersLabel_.lock(); }
    std::shared_ptr<ui::ImageView> homeTeamImageView() const { return homeTeamImageView_.lock(); }
    std::shared_ptr<ui::ImageView> awayTeamImageView() const { return awayTeamImageView_.lock(); }
    std::shared_ptr<ui::Button> infosButton() const { return infosButton_.lock(); }
    std::shared_ptr<ui::Button> lineupsButton() const { return lineupsButton_.lock(); }

    // The height that rows may pass under: everything but the top extension and the bottom band.
    cg::Float coverableHeight() const { return frame().height() - kTopExtensionHeight - kBottomBandHeight; }
    // The home or the away scorer label has a text.
    bool isDisplayingAnyScorer() const;
    // Gives the label the height of its text at its width and puts its bottom edge 40 points above
    // the scoreboard's bottom edge. A null label is skipped.
    void resizeScorerLabel(const std::shared_ptr<ui::Label>& label);

    // Measures and places both scorer labels, then takes the height that fits them.
    void sizeToFit() override;
    // The width as it is; the height of the extension, the buttons, the taller scorer label (with its
    // gap when a scorer shows) and the band.
    cg::Size sizeThatFits(cg::Size size) const override;
    // Puts both buttons just above the higher scorer label (and its gap).
    void layoutSubviews() override;

    // "scoreboard" with the band (teams, score, minute), the scorers of each side, then the buttons.
    void describe(ui::ScreenDescription& out) const override;

private:
    std::weak_ptr<ui::Label> homeTeamLabel_;
    std::weak_ptr<ui::Label> awayTeamLabel_;
    std::weak_ptr<ui::Label> scoreLabel_;
    std::weak_ptr<ui::Label> timeLabel_;
    std::weak_ptr<ui::Label> homeScorersLabel_;
    std::weak_ptr<ui::Label> awayScorersLabel_;
    std::weak_ptr<ui::ImageView> homeTeamImageView_;
    std::weak_ptr<ui::ImageView> awayTeamImageView_;
    std::weak_ptr<ui::Button> infosButton_;
    std::weak_ptr<ui::Button> lineupsButton_;
};
