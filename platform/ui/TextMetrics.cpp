#include "platform/ui/TextMetrics.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

namespace ui::TextMetrics {
namespace {

// Advances of printable ASCII (32...126) in thousandths of an em.
constexpr int kASCIIAdvances[95] = {
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278,  // space ... /
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556,                                // 0 ... 9
    278, 278, 584, 584, 584, 556, 1015,                                              // : ... @
    667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833,                 // A ... M
    722, 778, 667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611,                 // N ... Z
    278, 278, 278, 469, 556, 333,                                                    // [ ... `
    556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833,                 // a ... m
    556, 556, 556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500,                 // n ... z
    334, 260, 334, 584,                                                              // { ... ~
};

struct CodePoint {
    char32_t value;
    std::size_t length;  // bytes in the text
};

// Decodes the code point at byte `i` leniently: a malformed byte stands for itself as U+FFFD.
CodePoint decodeAt(std::string_view s, std::size_t i) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) return {c, 1};
    std::size_t len = 1;
    if ((c >> 5) == 0x6) {
        len = 2;
    } else if ((c >> 4) == 0xE) {
        len = 3;
    } else if ((c >> 3) == 0x1E) {
        len = 4;
    }
    if (len == 1 || i + len > s.size()) return {0xFFFD, 1};
    char32_t v = c & (0xFF >> (len + 1));
    for (std::size_t k = 1; k < len; ++k) {
        auto cc = static_cast<unsigned char>(s[i + k]);
        if ((cc >> 6) != 0x2) return {0xFFFD, 1};
        v = (v << 6) | (cc & 0x3F);
    }
    return {v, len};
}

// Every code point of the text with the byte where it starts (truncation walks a line both ways).
struct Located {
    char32_t value;
    std::size_t begin, end;
};
std::vector<Located> decode(std::string_view s) {
    std::vector<Located> out;
    for (std::size_t i = 0; i < s.size();) {
        const CodePoint cp = decodeAt(s, i);
        out.push_back({cp.value, i, i + cp.length});
        i += cp.length;
    }
    return out;
}

int advanceOf(char32_t cp) {
    if (cp >= 32 && cp <= 126) return kASCIIAdvances[cp - 32];
    if (cp == '\t') return 278 * 4;
    if (cp < 32 || cp == 0x7F) return 0;
    if ((cp >= 0x300 && cp <= 0x36F) || (cp >= 0x200B && cp <= 0x200F) || cp == 0xFEFF) return 0;
    if (cp == 0xA0) return 278;
    if (cp >= 0xC0 && cp <= 0xDE) return 722;
    if (cp >= 0xDF && cp <= 0x24F) return 556;
    if (cp == 0x2026 || cp == 0x2014) return 1000;
    if (cp >= 0x2010 && cp <= 0x2015) return 556;
    if (cp >= 0x2018 && cp <= 0x201F) return 278;
    if ((cp >= 0x2700 && cp <= 0x27BF) || (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) ||
        (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFF60) || cp >= 0x1F000) {
        return 1000;
    }
    return 556;
}

// Widths add up in whole thousandths of an em ("units"), turned into points only to compare, so a
// width grows one character at a time and is the same however it was summed.
double pointsOf(long units, const Font& font) {
    double factor = font.bold ? 1.06 : 1.0;
    return static_cast<double>(units) * factor * static_cast<double>(font.pointSize) / 1000.0;
}

// The code points measured by this process so far (see measuredCharacterCount).
std::atomic<std::uint64_t> measuredCount{0};

void countMeasured(std::uint64_t count) { measuredCount.fetch_add(count, std::memory_order_relaxed); }

// The units of a whole line (a new line measures as a blank).
long unitsOfLine(std::string_view s) {
    long units = 0;
    std::uint64_t count = 0;
    for (std::size_t i = 0; i < s.size(); ++count) {
        const CodePoint cp = decodeAt(s, i);
        units += advanceOf(cp.value == '\n' ? U' ' : cp.value);
        i += cp.length;
    }
    countMeasured(count);
    return units;
}

cg::Float roundUp(double w) { return static_cast<cg::Float>(std::ceil(w - 1e-6)); }

bool isBlank(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

constexpr std::string_view kIdeographicSpace = "\u3000";

// The end of [start, end) without the blanks it ends with: a space, a tab, or the three bytes of
// U+3000, none of which can be the tail of another character.
std::size_t withoutTrailingBlanks(std::string_view s, std::size_t start, std::size_t end) {
    while (end > start) {
        if (s[end - 1] == ' ' || s[end - 1] == '\t') {
            --end;
        } else if (end - start >= kIdeographicSpace.size() &&
                   s.substr(end - kIdeographicSpace.size(), kIdeographicSpace.size()) == kIdeographicSpace) {
            end -= kIdeographicSpace.size();
        } else {
            break;
        }
    }
    return end;
}

// Wraps one paragraph, the bytes [from, to) without new lines, into lines of at most `width`: as
// many whole words as fit on a line, or (character wrap, or a word wider than the line) as many
// characters as fit, at least one. Each line is found by one pass from its start to the first
// character that does not fit; a character is passed over at most twice (once more when its word
// moves on to the next line), so the work follows the paragraph's length.
void wrapParagraph(std::string_view s, std::size_t from, std::size_t to, const Font& font, double width, LineBreakMode mode,
                   std::vector<LineRange>& lines) {
    if (from == to || width <= 0) {
        lines.push_back({from, to - from});
        return;
    }
    const bool byWords = mode != LineBreakMode::CharacterWrap;
    auto fits = [&](long units) { return pointsOf(units, font) <= width + 1e-6; };
    std::uint64_t count = 0;
    std::size_t start = from;
    while (start < to) {
        // `limit`: the end of the longest run from `start` that fits; `wordEnd`: the last end of a
        // word (before a blank) within it, or `start` when there is none.
        long units = 0;
        std::size_t limit = start;
        std::size_t wordEnd = start;
        bool afterBlank = true;
        while (limit < to) {
            const CodePoint cp = decodeAt(s, limit);
            const bool blank = isBlank(cp.value);
            if (blank && !afterBlank) wordEnd = limit;
            units += advanceOf(cp.value);
            ++count;
            if (!fits(units)) break;
            afterBlank = blank;
            limit += cp.length;
        }
        if (limit == to) {
            lines.push_back({start, to - start});
            break;
        }
        const std::size_t end = byWords && wordEnd > start ? wordEnd : std::max(limit, start + decodeAt(s, start).length);
        lines.push_back({start, withoutTrailingBlanks(s, start, end) - start});
        // A wrapped line starts at its first word.
        start = end;
        while (start < to) {
            const CodePoint cp = decodeAt(s, start);
            if (!isBlank(cp.value)) break;
            start += cp.length;
        }
    }
    countMeasured(count);
}

}  // namespace

std::uint64_t measuredCharacterCount() { return measuredCount.load(std::memory_order_relaxed); }

cg::Float widthOfLine(std::string_view utf8, const Font& font) { return roundUp(pointsOf(unitsOfLine(utf8), font)); }

std::vector<LineRange> wrapLineRanges(std::string_view utf8, const Font& font, cg::Float width, LineBreakMode mode) {
    std::vector<LineRange> lines;
    std::size_t start = 0;
    while (start < utf8.size()) {
        // A new line is one byte of its own in UTF-8, never part of another character.
        std::size_t end = std::min(utf8.find('\n', start), utf8.size());
        wrapParagraph(utf8, start, end, font, width, mode, lines);
        start = end + 1;
        if (start == utf8.size()) wrapParagraph(utf8, start, start, font, width, mode, lines);  // after a final new line
    }
    return lines;
}

std::vector<std::string> wrapLines(std::string_view utf8, const Font& font, cg::Float width, LineBreakMode mode) {
    const auto ranges = wrapLineRanges(utf8, font, width, mode);
    std::vector<std::string> lines;
    lines.reserve(ranges.size());
    for (const auto& range : ranges) lines.emplace_back(utf8.substr(range.offset, range.length));
    return lines;
}

cg::Size sizeOfText(std::string_view utf8, const Font& font) {
    if (utf8.empty()) return {};
    return {widthOfLine(utf8, font), font.lineHeight()};
}

cg::Size sizeOfText(std::string_view utf8, const Font& font, cg::Float width, int numberOfLines, LineBreakMode mode) {
    auto lines = wrapLines(utf8, font, width, mode);
    if (lines.empty()) return {};
    bool truncated = numberOfLines > 0 && lines.size() > static_cast<std::size_t>(numberOfLines);
    if (truncated) lines.resize(static_cast<std::size_t>(numberOfLines));
    cg::Float widest = 0;
    for (const auto& line : lines) widest = std::max(widest, widthOfLine(line, font));
    if (truncated && width > 0) widest = std::max(widest, std::min(width, widest + widthOfLine("\u2026", font)));
    if (width > 0) widest = std::min(widest, static_cast<cg::Float>(std::ceil(width)));
    return {widest, font.lineHeight() * static_cast<cg::Float>(lines.size())};
}

cg::Size sizeOfText(std::string_view utf8, const Font& font, cg::Size constrained, LineBreakMode mode) {
    cg::Float lineHeight = font.lineHeight();
    int maxLines = 1;
    if (constrained.height > 0 && lineHeight > 0) {
        double n = std::floor(static_cast<double>(constrained.height) / static_cast<double>(lineHeight) + 1e-6);
        maxLines = n > 1e6 ? 0 : std::max(1, static_cast<int>(n));
    }
    return sizeOfText(utf8, font, constrained.width, maxLines, mode);
}

cg::Float fittingFontSize(std::string_view utf8, const Font& font, cg::Float minimumSize, cg::Float width) {
    // The units do not depend on the size: measured once, tried at every size.
    const long units = unitsOfLine(utf8);
    if (roundUp(pointsOf(units, font)) <= width) return font.pointSize;
    for (cg::Float size = std::floor(font.pointSize - 1); size > minimumSize; size -= 1) {
        if (roundUp(pointsOf(units, font.fontWithSize(size))) <= width) return size;
    }
    return std::min(font.pointSize, minimumSize);
}

std::string truncateLine(std::string_view utf8, const Font& font, cg::Float width, LineBreakMode mode) {
    auto cps = decode(utf8);
    countMeasured(cps.size());
    auto fits = [&](double w) { return w <= static_cast<double>(width) + 1e-6; };
    const std::size_t n = cps.size();
    std::vector<long> units(n);  // of each code point
    long total = 0;
    for (std::size_t i = 0; i < n; ++i) total += units[i] = advanceOf(cps[i].value == '\n' ? U' ' : cps[i].value);
    if (fits(pointsOf(total, font))) return std::string(utf8);
    auto slice = [&](std::size_t from, std::size_t to) {
        return from >= to ? std::string() : std::string(utf8.substr(cps[from].begin, cps[to - 1].end - cps[from].begin));
    };
    const std::string ellipsis = "\u2026";
    const double ellipsisWidth = pointsOf(advanceOf(0x2026), font);
    switch (mode) {
        case LineBreakMode::Clip:
        case LineBreakMode::WordWrap:
        case LineBreakMode::CharacterWrap: {
            std::size_t end = 0;
            for (long kept = 0; end < n && fits(pointsOf(kept + units[end], font)); ++end) kept += units[end];
            return slice(0, end);
        }
        case LineBreakMode::HeadTruncation: {
            std::size_t begin = n;
            for (long kept = 0; begin > 0 && fits(pointsOf(kept + units[begin - 1], font) + ellipsisWidth); --begin) {
                kept += units[begin - 1];
            }
            return ellipsis + slice(begin, n);
        }
        case LineBreakMode::MiddleTruncation: {
            std::size_t head = 0, tail = n;
            long headUnits = 0, tailUnits = 0;
            bool takeHead = true;
            while (head < tail) {
                double w = pointsOf(headUnits, font) + pointsOf(tailUnits, font) + ellipsisWidth;
                const std::size_t next = takeHead ? head : tail - 1;
                if (!fits(w + pointsOf(advanceOf(cps[next].value), font))) break;
                if (takeHead) {
                    ++head;
                    headUnits += units[next];
                } else {
                    --tail;
                    tailUnits += units[next];
                }
                takeHead = !takeHead;
            }
            return slice(0, head) + ellipsis + slice(tail, n);
        }
        case LineBreakMode::TailTruncation:
        default: {
            std::size_t end = 0;
            for (long kept = 0; end < n && fits(pointsOf(kept + units[end], font) + ellipsisWidth); ++end) kept += units[end];
            while (end > 0 && isBlank(cps[end - 1].value)) --end;
            return slice(0, end) + ellipsis;
        }
    }
}

}  // namespace ui::TextMetrics
