#pragma once
// ui::Font: a font as the screens name it: a family name, a point size and a weight. A value type.
// Keeps of the original: the system font in regular, bold and italic, fonts by name (a name that
// contains "Bold" is bold). Differs: no glyphs; widths come from ui::TextMetrics.
#include <string>

#include "platform/graphics/Geometry.h"

namespace ui {

struct Font {
    std::string familyName = "Helvetica";
    cg::Float pointSize = 17;
    bool bold = false;
    bool italic = false;

    static Font systemFontOfSize(cg::Float size) { return Font{"Helvetica", size, false, false}; }
    static Font boldSystemFontOfSize(cg::Float size) { return Font{"Helvetica", size, true, false}; }
    static Font italicSystemFontOfSize(cg::Float size) { return Font{"Helvetica", size, false, true}; }
    // "Helvetica-Bold", "HelveticaNeue-BoldItalic", "Georgia": weight and slant read from the name.
    static Font fontWithName(const std::string& name, cg::Float size);
    static cg::Float systemFontSize() { return 14; }
    static cg::Float labelFontSize() { return 17; }
    static cg::Float buttonFontSize() { return 18; }

    Font fontWithSize(cg::Float size) const { Font f = *this; f.pointSize = size; return f; }
    // The full name as the platform gives it ("Helvetica-Bold").
    std::string fontName() const;
    // Distance between two baselines of wrapped text, in points (whole points).
    cg::Float lineHeight() const;

    bool operator==(const Font&) const = default;
};

}  // namespace ui
