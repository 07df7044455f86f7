#pragma once
// ui::TextMetrics: the one deterministic text measurer. Labels, table cells and every screen that
// measures text use it, so a layout computed here is the same on every machine and in every run.
// Widths follow the proportions of a common sans-serif face (per character, in thousandths of the
// point size); a bold face is 6% wider; characters outside Latin take a letter's or a full em's width.
// Laying text out takes time in proportion to its length, whatever its length and however few
// places it has to break. Thread-safe: pure functions, usable from decoding queues.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/ui/Font.h"

namespace ui {

enum class LineBreakMode {
    WordWrap = 0,
    CharacterWrap = 1,
    Clip = 2,
    HeadTruncation = 3,
    TailTruncation = 4,
    MiddleTruncation = 5,
};

enum class TextAlignment { Left = 0, Center = 1, Right = 2 };

namespace TextMetrics {

// Width of one line of text (new lines are measured as blanks), rounded up to a whole point.
cg::Float widthOfLine(std::string_view utf8, const Font& font);

// Splits text into the lines it occupies within `width`: at new lines, then between words (word wrap
// and the truncating modes) or between characters (character wrap). A word wider than the width is
// broken between characters. Clip and the truncating modes break like word wrap when several lines
// are allowed. Empty text gives no lines.
std::vector<std::string> wrapLines(std::string_view utf8, const Font& font, cg::Float width, LineBreakMode mode);

// Where a line of wrapped text lies in that text: its first byte and its length in bytes.
struct LineRange {
    std::size_t offset = 0;
    std::size_t length = 0;
    bool operator==(const LineRange&) const = default;
};
// The lines of `wrapLines`, as where they lie in the text: a layout to keep beside its text.
std::vector<LineRange> wrapLineRanges(std::string_view utf8, const Font& font, cg::Float width, LineBreakMode mode);

// The size text takes on a single line (the platform's sizeWithFont:).
cg::Size sizeOfText(std::string_view utf8, const Font& font);

// The size text takes when wrapped within `constrained.width`, keeping only the lines whose whole
// height fits in `constrained.height` (at least one line). Empty text gives the zero size.
cg::Size sizeOfText(std::string_view utf8, const Font& font, cg::Size constrained, LineBreakMode mode);

// The size of at most `numberOfLines` lines (0: no limit) wrapped within `width`.
cg::Size sizeOfText(std::string_view utf8, const Font& font, cg::Float width, int numberOfLines, LineBreakMode mode);

// The largest size from `font.pointSize` down to `minimumSize` (in steps of one point, then the
// minimum) at which the text fits on one line of `width`; `font.pointSize` when it already fits.
cg::Float fittingFontSize(std::string_view utf8, const Font& font, cg::Float minimumSize, cg::Float width);

// Shortens one line to `width` with an ellipsis "…" at the end, start or middle, or cuts it (clip).
std::string truncateLine(std::string_view utf8, const Font& font, cg::Float width, LineBreakMode mode);

// How many characters this process has measured so far, over all threads (a character measured
// twice counts twice): lets tests check that laying text out takes work in proportion to its
// length, and that what did not change is not laid out again.
std::uint64_t measuredCharacterCount();

}  // namespace TextMetrics
}  // namespace ui
