#include "platform/ui/TextMetrics.h"

#include <algorithm>
#include <cmath>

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
    std::size_t begin, end;  // byte range in the text
};

// Decodes UTF-8 leniently: a malformed byte stands for itself as U+FFFD.
std::vector<CodePoint> decode(std::string_view s) {
    std::vector<CodePoint> out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        char32_t cp = 0xFFFD;
        std::size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 0x6) {
            len = 2;
        } else if ((c >> 4) == 0xE) {
            len = 3;
        } else if ((c >> 3) == 0x1E) {
            len = 4;
        }
        if (len > 1) {
            bool ok = i + len <= s.size();
            char32_t v = c & (0xFF >> (len + 1));
            for (std::size_t k = 1; ok && k < len; ++k) {
                auto cc = static_cast<unsigned char>(s[i + k]);
                if ((cc >> 6) != 0x2) ok = false;
                v = (v << 6) | (cc & 0x3F);
            }
            if (ok) {
                cp = v;
            } else {
                len = 1;
            }
        }
        out.push_back({cp, i, i + len});
        i += len;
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

double rawWidth(const std::vector<CodePoint>& cps, std::size_t from, std::size_t to, const Font& font) {
    long units = 0;
    for (std::size_t i = from; i < to; ++i) units += advanceOf(cps[i].value == '\n' ? U' ' : cps[i].value);
    double factor = font.bold ? 1.06 : 1.0;
    return static_cast<double>(units) * factor * static_cast<double>(font.pointSize) / 1000.0;
}

cg::Float roundUp(double w) { return static_cast<cg::Float>(std::ceil(w - 1e-6)); }

bool isBlank(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

std::string slice(std::string_view s, const std::vector<CodePoint>& cps, std::size_t from, std::size_t to) {
    if (from >= to) return {};
    return std::string(s.substr(cps[from].begin, cps[to - 1].end - cps[from].begin));
}

// Wraps one paragraph (no new lines) into lines of at most `width`.
void wrapParagraph(std::string_view s, const std::vector<CodePoint>& cps, std::size_t from, std::size_t to,
                   const Font& font, double width, LineBreakMode mode, std::vector<std::string>& lines) {
    if (from == to) {
        lines.emplace_back();
        return;
    }
    if (width <= 0) {
        lines.push_back(slice(s, cps, from, to));
        return;
    }
    auto fits = [&](std::size_t a, std::size_t b) { return rawWidth(cps, a, b, font) <= width + 1e-6; };
    std::size_t start = from;
    while (start < to) {
        if (fits(start, to)) {
            lines.push_back(slice(s, cps, start, to));
            break;
        }
        std::size_t end = start;
        if (mode != LineBreakMode::CharacterWrap) {
            // The longest run of whole words that fits.
            std::size_t i = start;
            while (i < to) {
                std::size_t wordEnd = i;
                while (wordEnd < to && isBlank(cps[wordEnd].value)) ++wordEnd;
                while (wordEnd < to && !isBlank(cps[wordEnd].value)) ++wordEnd;
                if (!fits(start, wordEnd)) break;
                end = wordEnd;
                i = wordEnd;
            }
        }
        if (end == start) {
            // Character wrap, or a word wider than the line: as many characters as fit (at least one).
            end = start + 1;
            while (end < to && fits(start, end + 1)) ++end;
        }
        std::size_t trimmed = end;
        while (trimmed > start && isBlank(cps[trimmed - 1].value)) --trimmed;
        lines.push_back(slice(s, cps, start, trimmed));
        start = end;
        while (start < to && isBlank(cps[start].value)) ++start;  // a wrapped line starts at its first word
    }
}

}  // namespace

cg::Float widthOfLine(std::string_view utf8, const Font& font) {
    auto cps = decode(utf8);
    return roundUp(rawWidth(cps, 0, cps.size(), font));
}

std::vector<std::string> wrapLines(std::string_view utf8, const Font& font, cg::Float width, LineBreakMode mode) {
    std::vector<std::string> lines;
    if (utf8.empty()) return lines;
    auto cps = decode(utf8);
    std::size_t start = 0;
    for (std::size_t i = 0; i <= cps.size(); ++i) {
        if (i == cps.size() || cps[i].value == '\n') {
            wrapParagraph(utf8, cps, start, i, font, width, mode, lines);
            start = i + 1;
        }
    }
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
    if (widthOfLine(utf8, font) <= width) return font.pointSize;
    for (cg::Float size = std::floor(font.pointSize - 1); size > minimumSize; size -= 1) {
        if (widthOfLine(utf8, font.fontWithSize(size)) <= width) return size;
    }
    return std::min(font.pointSize, minimumSize);
}

std::string truncateLine(std::string_view utf8, const Font& font, cg::Float width, LineBreakMode mode) {
    auto cps = decode(utf8);
    auto fits = [&](double w) { return w <= static_cast<double>(width) + 1e-6; };
    if (fits(rawWidth(cps, 0, cps.size(), font))) return std::string(utf8);
    const std::string ellipsis = "\u2026";
    double ellipsisWidth = static_cast<double>(advanceOf(0x2026)) * (font.bold ? 1.06 : 1.0) *
                           static_cast<double>(font.pointSize) / 1000.0;
    std::size_t n = cps.size();
    switch (mode) {
        case LineBreakMode::Clip:
        case LineBreakMode::WordWrap:
        case LineBreakMode::CharacterWrap: {
            std::size_t end = 0;
            while (end < n && fits(rawWidth(cps, 0, end + 1, font))) ++end;
            return slice(utf8, cps, 0, end);
        }
        case LineBreakMode::HeadTruncation: {
            std::size_t begin = n;
            while (begin > 0 && fits(rawWidth(cps, begin - 1, n, font) + ellipsisWidth)) --begin;
            return ellipsis + slice(utf8, cps, begin, n);
        }
        case LineBreakMode::MiddleTruncation: {
            std::size_t head = 0, tail = n;
            bool takeHead = true;
            while (head < tail) {
                double w = rawWidth(cps, 0, head, font) + rawWidth(cps, tail, n, font) + ellipsisWidth;
                double next = w + static_cast<double>(advanceOf(takeHead ? cps[head].value : cps[tail - 1].value)) *
                                      (font.bold ? 1.06 : 1.0) * static_cast<double>(font.pointSize) / 1000.0;
                if (!fits(next)) break;
                if (takeHead) ++head; else --tail;
                takeHead = !takeHead;
            }
            return slice(utf8, cps, 0, head) + ellipsis + slice(utf8, cps, tail, n);
        }
        case LineBreakMode::TailTruncation:
        default: {
            std::size_t end = 0;
            while (end < n && fits(rawWidth(cps, 0, end + 1, font) + ellipsisWidth)) ++end;
            while (end > 0 && isBlank(cps[end - 1].value)) --end;
            return slice(utf8, cps, 0, end) + ellipsis;
        }
    }
}

}  // namespace ui::TextMetrics
