/*
 * Works out what a label shows and how much room it needs, leaving the measuring, wrapping and
 * truncating to TextMetrics. displayedLines first settles the font size through displayedFontSize,
 * then wraps, limits the line count and truncates. The size methods measure with the label's own
 * font, not the shrunken one.
 */
#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/ScreenPrinter.h"

namespace ui {

Label::Label(cg::Rect frame) : View(frame), textColor_(cg::Color::black()) {
    setBackgroundColor(cg::Color::white());
    setUserInteractionEnabled(false);
}

void Label::setText(std::string text) { text_ = std::move(text); }

void Label::setFont(Font font) { font_ = std::move(font); }

cg::Float Label::displayedFontSize() const {
    // Shrinking applies to one-line labels only; with any other line count the font keeps its own
    // size.
    if (!adjustsFontSizeToFitWidth_ || numberOfLines_ != 1) return font_.pointSize;
    return TextMetrics::fittingFontSize(text_, font_, minimumFontSize_, bounds().width());
}

std::vector<std::string> Label::displayedLines() const {
    Font font = font_.fontWithSize(displayedFontSize());
    cg::Float width = bounds().width();
    auto lines = TextMetrics::wrapLines(text_, font, width, lineBreakMode_);
    std::size_t limit = lines.size();
    if (numberOfLines_ > 0) limit = std::min(limit, static_cast<std::size_t>(numberOfLines_));
    cg::Float lineHeight = font.lineHeight();
    if (lineHeight > 0 && bounds().height() > 0) {
        // Only whole lines count: a height of 50 with lines of 20 gives 2. The small addition
        // keeps rounding from losing a line that just fits, and at least one line stays however
        // low the bounds are.
        auto fit = static_cast<std::size_t>(std::max(1.0, std::floor(static_cast<double>(bounds().height()) / lineHeight + 1e-6)));
        limit = std::min(limit, fit);
    }
    bool cut = limit < lines.size();
    lines.resize(limit);
    if (cut && !lines.empty()) {
        // The wrapping modes have no truncation style, so their last kept line stays as wrapped.
        LineBreakMode mode = lineBreakMode_ == LineBreakMode::WordWrap || lineBreakMode_ == LineBreakMode::CharacterWrap
                                 ? LineBreakMode::Clip
                                 : lineBreakMode_;
        // The ellipsis is added before truncating, since the last kept line may fit the width by
        // itself and would not tell that text was dropped.
        if (mode != LineBreakMode::Clip) lines.back() = TextMetrics::truncateLine(lines.back() + "\u2026", font, width, mode);
    } else if (!lines.empty() && numberOfLines_ == 1 && width > 0 && TextMetrics::widthOfLine(lines.front(), font) > width) {
        lines.front() = TextMetrics::truncateLine(lines.front(), font, width, lineBreakMode_);
    }
    return lines;
}

cg::Size Label::sizeThatFits(cg::Size size) const {
    if (text_.empty()) return {0, 0};
    // The offered width is ignored here, so the result may be wider than it.
    if (numberOfLines_ == 1) return TextMetrics::sizeOfText(text_, font_);
    cg::Float width = size.width > 0 ? size.width : 0;
    return TextMetrics::sizeOfText(text_, font_, width, numberOfLines_, lineBreakMode_);
}

cg::Rect Label::textRectForBounds(cg::Rect rect, int numberOfLines) const {
    cg::Size s = TextMetrics::sizeOfText(text_, font_, rect.width(), numberOfLines, lineBreakMode_);
    s.height = std::min(s.height, rect.height());
    return cg::Rect(rect.origin, s);
}

void Label::describe(ScreenDescription& out) const {
    if (text_.empty()) return;
    out.line("label " + ScreenDescription::quote(text_));
}

}  // namespace ui
