/*
 * Splits a font name into family and style flags, joins them again, and works out line heights.
 */
#include "platform/ui/Font.h"

#include <cmath>

namespace ui {

Font Font::fontWithName(const std::string& name, cg::Float size) {
    Font font;
    auto dash = name.find('-');
    font.familyName = dash == std::string::npos ? name : name.substr(0, dash);
    font.pointSize = size;
    font.bold = name.find("Bold") != std::string::npos;
    font.italic = name.find("Italic") != std::string::npos || name.find("Oblique") != std::string::npos;
    return font;
}

std::string Font::fontName() const {
    if (!bold && !italic) return familyName;
    std::string style = bold ? "Bold" : "";
    // Only the exact family "Helvetica" slants as Oblique, so "Helvetica-Italic" comes back as
    // "Helvetica-Oblique".
    if (italic) style += familyName == "Helvetica" ? "Oblique" : "Italic";
    return familyName + "-" + style;
}

cg::Float Font::lineHeight() const {
    // 17 points give 20.4, so 21. The small subtraction stops rounding noise above a whole number
    // from adding a point.
    return static_cast<cg::Float>(std::ceil(static_cast<double>(pointSize) * 1.2 - 1e-4));
}

}  // namespace ui
