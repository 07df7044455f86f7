#pragma once
// KPLLiveMatchCommentaryEventCell: one line of a live match's commentary: its minute, the icon of
// its kind and its text. The title's width, font and line break mode are the ones the commentary
// line measures its text with, so the row height the screen takes from that measurement always fits
// the title. Its labels keep their etched shadow when the row is highlighted or selected.
// Nib and reuse identifier "KPLLiveMatchCommentaryEventCell". Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "Classes/views/KPLIconCell.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextMetrics.h"

inline constexpr const char* KPLLiveMatchCommentaryEventCellReuseIdentifier = "KPLLiveMatchCommentaryEventCell";

class KPLLiveMatchCommentaryEventCell : public KPLIconCell {
public:
    NS_CLASS_NAME(KPLLiveMatchCommentaryEventCell)
    static constexpr cg::Float kMinimumHeight = 44;
    static constexpr cg::Float kTextVerticalPadding = 8;

    explicit KPLLiveMatchCommentaryEventCell(std::string reuseIdentifier = KPLLiveMatchCommentaryEventCellReuseIdentifier)
        : KPLIconCell(std::move(reuseIdentifier)) {
        registerOutlet("timeLabel", timeLabel_);
    }
    std::shared_ptr<ui::Label> timeLabel() const { return timeLabel_.lock(); }

    // 44 for a text lower than 44 points, else the text height and 8.
    static cg::Float heightForTextHeight(cg::Float textHeight);
    static cg::Float titleLabelWidth();
    static ui::Font titleLabelFont();
    static ui::LineBreakMode titleLabelLineBreakMode();

    // The labels keep their shadow whatever the row's state.
    void setLabel(const std::shared_ptr<ui::Label>&, bool) override {}

    // The row's texts and icon, then "[highlighted]" while the row wears the colour of new lines.
    std::vector<std::string> printedTexts(const ui::ScreenDescription& out) const override;

private:
    std::weak_ptr<ui::Label> timeLabel_;
};
