/*
 * Adds text and its display settings to a scroll view. The setters only store their values,
 * without asking for layout, and `describe` reads the stored text when the screen is printed.
 */
#pragma once
// ui::TextView: a scrolling text of many lines. Keeps text, font, colour, alignment, editable and
// selectable switches. Main thread only.
#include <optional>
#include <string>

#include "platform/ui/Font.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextMetrics.h"

namespace ui {

class TextView : public ScrollView {
public:
    NS_CLASS_NAME(UITextView)
    TextView() : TextView(cg::Rect()) {}
    // The default constructor delegates here, so both ways of making the view give it a white
    // background.
    explicit TextView(cg::Rect frame) : ScrollView(frame) { setBackgroundColor(cg::Color::white()); }

    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    const Font& font() const { return font_; }
    void setFont(Font font) { font_ = std::move(font); }
    const std::optional<cg::Color>& textColor() const { return textColor_; }
    void setTextColor(std::optional<cg::Color> color) { textColor_ = std::move(color); }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment) { alignment_ = alignment; }
    bool isEditable() const { return editable_; }
    void setEditable(bool editable) { editable_ = editable; }
    bool isSelectable() const { return selectable_; }
    void setSelectable(bool selectable) { selectable_ = selectable; }
    // Follows the editable switch alone, so a view that is selectable but not editable refuses to
    // become first responder.
    bool canBecomeFirstResponder() const override { return editable_; }

    void describe(ScreenDescription& out) const override;

private:
    std::string text_;
    Font font_ = Font::systemFontOfSize(12);
    // Empty until a colour is set, so readers must handle the missing value.
    std::optional<cg::Color> textColor_;
    TextAlignment alignment_ = TextAlignment::Left;
    bool editable_ = true;
    bool selectable_ = true;
};

}  // namespace ui
