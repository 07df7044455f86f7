#pragma once
// ui::WebPageText: what a person reads of a web page, made from its HTML: headings, paragraphs,
// the page's images, audio and video elements, and its links numbered in page order (a link's
// number follows its text). Scripts, styles and the head are not read; blanks collapse as a
// browser collapses them. The web view keeps one for the page it shows; the screen printer wraps
// its paragraphs to the view's width. Pure value; any thread.
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/URL.h"

namespace xml { class Document; }

namespace ui {

struct WebPageText {
    struct Link {
        std::string text;  // what the link shows ("" for a link around an image only)
        std::string href;  // as the page writes it
        std::string url;   // resolved against the page's address
    };
    struct Block {
        enum class Kind { Heading, Paragraph, Image, Audio, Video };
        Kind kind = Kind::Paragraph;
        std::string text;  // a heading's or paragraph's text, link numbers included ("Read more [2]")
        std::string url;   // an image's, audio's or video's resolved address
    };

    std::vector<Block> blocks;
    std::vector<Link> links;

    static WebPageText fromDocument(const xml::Document& document, const std::optional<ns::URL>& base);
    static WebPageText fromHTML(const std::string& html, const std::optional<ns::URL>& base);
};

}  // namespace ui
