/*
 * Builds pieces of the article page as strings, each function working from its arguments alone
 * apart from the localized words. Escaping and template filling are separate steps: a bottom box
 * row escapes its own title and subtitle, while the template filler inserts values untouched, so
 * finished markup can be passed to it and plain text has to be escaped beforehand.
 */
#include "Classes/controllers/news/KPLNewsDetailHTML.h"

#include "Classes/views/KPLLocalizedString.h"
#include "platform/foundation/StringUtilities.h"

namespace KPLNewsDetailHTML {

std::string escapedText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // One pass over the input, so the "&" of an inserted reference is not escaped again. Text
        // escaped twice does change: "&lt;" comes out as "&amp;lt;".
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string filledTemplate(std::string_view templateText, std::span<const std::string> values) {
    std::string out;
    out.reserve(templateText.size());
    std::size_t next = 0;
    for (std::size_t i = 0; i < templateText.size(); ++i) {
        const char c = templateText[i];
        // Past the end the lookahead reads as '\0', which matches no placeholder, so a lone "%" at
        // the end is copied as it is.
        const char following = i + 1 < templateText.size() ? templateText[i + 1] : '\0';
        const char third = i + 2 < templateText.size() ? templateText[i + 2] : '\0';
        const char fourth = i + 3 < templateText.size() ? templateText[i + 3] : '\0';
        if (c == '%' && following >= '1' && following <= '9' && third == '$' && fourth == '@') {
            // With the values "a" and "b", "%@ %2$@ %@" gives "a b b": the numbered form takes
            // index 1 and leaves `next` at 1 for the last "%@".
            const std::size_t index = static_cast<std::size_t>(following - '1');
            if (index < values.size()) out += values[index];
            i += 3;
        } else if (c == '%' && following == '@') {
            if (next < values.size()) out += values[next];
            ++next;
            ++i;
        } else if (c == '%' && following == '%') {
            // Both characters are consumed here, so "%%@" yields a literal "%@" and takes no
            // value.
            out += '%';
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

std::string bottomBoxRow(std::string_view title, std::string_view subtitle, std::string_view kind, int itemIndex,
                         int rowIndex, int rowsCount) {
    std::string classes;
    // Rows count from 0, and the two tests are independent: the only row of a box gets both "
    // first" and " last".
    if (rowIndex == 0) classes += " first";
    if (rowIndex == rowsCount - 1) classes += " last";
    if (subtitle.empty()) classes += " single-line";
    std::string row;
    row += "    <a href=\"x-bottombox://" + std::string(kind) + "~" + std::to_string(itemIndex) + "\">";
    row += "    <div class=\"cell" + classes + "\">";
    row += "    <div class=\"captions\">";
    row += "    <div class=\"title embossed\">" + escapedText(title) + "</div>";
    row += "    <div class=\"subtitle embossed\">" + escapedText(subtitle) + "</div>";
    row += "    </div>";
    row += "    <div class=\"disclousure embossed\">></div>";
    row += "    </div>";
    row += "    </a>";
    return row;
}

std::optional<std::string> mediaKindName(std::size_t photoCount, std::size_t videoCount) {
    // The mixed case must come first, because the tests below look at one count only: 3 photos and
    // 2 videos would otherwise be titled as photos.
    if (photoCount > 0 && videoCount > 0) return KPLLocalizedString("PHOTOS_AND_VIDEOS", "Photos and Videos");
    if (photoCount == 1) return KPLLocalizedString("PHOTO", "Photo");
    if (photoCount > 1) return KPLLocalizedString("PHOTOS", "Photos");
    if (videoCount > 0) return KPLLocalizedString("VIDEOS", "Videos");
    return std::nullopt;
}

std::string mediaCounts(std::size_t photoCount, std::size_t videoCount) {
    std::string counts;
    if (photoCount > 0) {
        // The number picks singular or plural, and the title-case word is lowercased to follow it:
        // 1 and 3 give "1 photo, 3 videos".
        const std::string name = photoCount == 1 ? KPLLocalizedString("PHOTO", "Photo") : KPLLocalizedString("PHOTOS", "Photos");
        counts += std::to_string(photoCount) + " " + ns::lowercase(name);
    }
    if (photoCount > 0 && videoCount > 0) counts += ", ";
    if (videoCount > 0) {
        const std::string name = videoCount == 1 ? KPLLocalizedString("VIDEO", "Video") : KPLLocalizedString("VIDEOS", "Videos");
        counts += std::to_string(videoCount) + " " + ns::lowercase(name);
    }
    return counts;
}

}  // namespace KPLNewsDetailHTML
