#pragma once
// ui::Label: a text of one or several lines. Keeps of the original: text, font, text colour,
// highlighted text colour, shadow colour and offset, number of lines (0: any), line-break mode,
// alignment, shrinking to fit the width down to a minimum font size, enabled and highlighted
// states, `sizeThatFits` and `textRectForBounds`, all measured by ui::TextMetrics. The default
// background is white, as the platform's. Main thread only.
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Font.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/View.h"

namespace ui {

class Label : public View {
public:
    NS_CLASS_NAME(UILabel)
    Label() : Label(cg::Rect()) {}
    explicit Label(cg::Rect frame);

    const std::string& text() const { return text_; }
    virtual void setText(std::string text);
    const Font& font() const { return font_; }
    void setFont(Font font);
    const cg::Color& textColor() const { return textColor_; }
    void setTextColor(cg::Color color) { textColor_ = color; }
    const std::optional<cg::Color>& highlightedTextColor() const { return highlightedTextColor_; }
    void setHighlightedTextColor(std::optional<cg::Color> color) { highlightedTextColor_ = std::move(color); }
    const std::optional<cg::Color>& shadowColor() const { return shadowColor_; }
    void setShadowColor(std::optional<cg::Color> color) { shadowColor_ = std::move(color); }
    cg::Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(cg::Size offset) { shadowOffset_ = offset; }
    TextAlignment textAlignment() const { return textAlignment_; }
    void setTextAlignment(TextAlignment alignment) { textAlignment_ = alignment; }
    LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(LineBreakMode mode) { lineBreakMode_ = mode; }
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int lines) { numberOfLines_ = lines < 0 ? 0 : lines; }
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSizeToFitWidth_; }
    void setAdjustsFontSizeToFitWidth(bool adjusts) { adjustsFontSizeToFitWidth_ = adjusts; }
    cg::Float minimumFontSize() const { return minimumFontSize_; }
    void setMinimumFontSize(cg::Float size) { minimumFontSize_ = size; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted) { highlighted_ = highlighted; }

    // The font size the text is shown at: smaller than the font's when shrinking to fit one line.
    cg::Float displayedFontSize() const;
    // The lines as shown in the bounds (wrapped, limited, the last one truncated when cut).
    std::vector<std::string> displayedLines() const;
    cg::Size sizeThatFits(cg::Size size) const override;
    cg::Rect textRectForBounds(cg::Rect bounds, int numberOfLines) const;

    void describe(ScreenDescription& out) const override;

private:
    std::string text_;
    Font font_ = Font::systemFontOfSize(17);
    cg::Color textColor_;
    std::optional<cg::Color> highlightedTextColor_;
    std::optional<cg::Color> shadowColor_;
    cg::Size shadowOffset_{0, -1};
    TextAlignment textAlignment_ = TextAlignment::Left;
    LineBreakMode lineBreakMode_ = LineBreakMode::TailTruncation;
    int numberOfLines_ = 1;
    bool adjustsFontSizeToFitWidth_ = false;
    cg::Float minimumFontSize_ = 0;
    bool enabled_ = true;
    bool highlighted_ = false;
};

}  // namespace ui
