#pragma once
// The text work of the article page, without state: escaping feed text for the page, filling the
// page template, one row of the bottom box, and the media row's title and counts. The article
// screen's overridable page steps are built on these. Stateless; any thread (the localized texts
// come from the "KP&L" bundle).
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace KPLNewsDetailHTML {

// The text made safe inside an element or a quoted attribute: "&", "<", ">", '"' and "'" become
// references; nothing else changes.
std::string escapedText(std::string_view text);

// The template with each "%@" replaced by the next value in order, each "%1$@" ... "%9$@" by that
// value (without moving the order on; a missing value gives "") and each "%%" by "%"; any other "%"
// stays as it is. Values are inserted as they are and never read again, so a value holding "%@" or
// "%%" reaches the page unchanged.
std::string filledTemplate(std::string_view templateText, std::span<const std::string> values);

// One row of the bottom box, a link to "x-bottombox://<kind>~<itemIndex>" carrying the classes
// "cell", " first" (row 0), " last" (the last row) and " single-line" (no subtitle). Title and
// subtitle are escaped.
std::string bottomBoxRow(std::string_view title, std::string_view subtitle, std::string_view kind, int itemIndex,
                         int rowIndex, int rowsCount);

// The media row's title: "Photos and Videos", "Photo"/"Photos", "Videos"; nil without media.
std::optional<std::string> mediaKindName(std::size_t photoCount, std::size_t videoCount);
// The media row's subtitle: "2 photos, 1 video", "1 photo", "3 videos"; "" without media.
std::string mediaCounts(std::size_t photoCount, std::size_t videoCount);

}  // namespace KPLNewsDetailHTML
