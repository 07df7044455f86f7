/*
 * Turns a parsed HTML tree into a flat list of readable blocks and a numbered list of links. One
 * recursive walk, in document order, gathers text into a single running paragraph; block elements,
 * line breaks and media close that paragraph and append it to the page. Links stay inside the
 * running text, marked by a bracketed number that is their position in the link list plus one. The
 * walk therefore depends on the shared paragraph buffer, the pending blank and the link depth
 * being updated strictly in page order.
 */
#include "platform/ui/WebPageText.h"

#include "platform/foundation/StringUtilities.h"
#include "platform/xml/Document.h"
#include "platform/xml/Node.h"

namespace ui {
namespace {

bool isOneOf(const std::string& name, std::initializer_list<const char*> names) {
    for (const char* n : names) {
        if (name == n) return true;
    }
    return false;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Good for one page: `read` moves the result out, and the state of the walk is not reset.
class Reader {
public:
    explicit Reader(const std::optional<ns::URL>& base) : base_(base) {}

    WebPageText read(const xml::Node& root) {
        visit(root);
        // Emits text that follows the last block element, which no closing block would flush.
        flush();
        return std::move(page_);
    }

private:
    std::string resolved(const std::string& address) const {
        std::string trimmed = ns::trimmingWhitespaceAndNewlines(address);
        std::optional<ns::URL> url = base_ ? ns::URL::withStringRelativeTo(trimmed, *base_) : ns::URL::withString(trimmed);
        // An address that does not form a URL is kept as its trimmed text, so the link or media
        // entry is not lost.
        return url ? url->absoluteString() : trimmed;
    }

    // Text in flow: blanks collapse to one, none at the start of a paragraph.
    void addText(const std::string& text) {
        for (char c : text) {
            if (isBlank(c)) {
                // The blank is only remembered here and written before the next visible character,
                // so a run of blanks spread over several text nodes still gives one space, and a
                // paragraph never ends in one.
                pendingBlank_ = true;
                continue;
            }
            if (pendingBlank_ && !current_.empty() && !isBlank(current_.back())) current_ += ' ';
            pendingBlank_ = false;
            current_ += c;
        }
    }

    void flush(WebPageText::Block::Kind kind = WebPageText::Block::Kind::Paragraph) {
        std::string text = ns::trimmingWhitespaceAndNewlines(current_);
        current_.clear();
        pendingBlank_ = false;
        // Blank paragraphs are dropped, so nested or empty block elements can flush repeatedly
        // without leaving empty blocks.
        if (!text.empty()) page_.blocks.push_back({kind, std::move(text), {}});
    }

    void addMedia(WebPageText::Block::Kind kind, const std::string& url) {
        // Text read so far must become its own block first, or it would land after the media it
        // precedes.
        flush();
        page_.blocks.push_back({kind, {}, url});
    }

    static std::optional<std::string> attribute(const xml::Node& node, const char* name) {
        auto found = node.attributeForName(name);
        if (!found) return std::nullopt;
        std::string value = ns::trimmingWhitespaceAndNewlines(found->stringValue());
        // A blank value counts as a missing attribute: an anchor with an empty href gets no
        // number.
        if (value.empty()) return std::nullopt;
        return value;
    }

    // An audio or video element's address: its own "src", else its first <source src>.
    std::optional<std::string> mediaSource(const xml::Node& node) const {
        if (auto src = attribute(node, "src")) return resolved(*src);
        for (const auto& source : node.elementsForName("source")) {
            if (auto src = attribute(source, "src")) return resolved(*src);
        }
        return std::nullopt;
    }

    void visit(const xml::Node& node) {
        using Kind = WebPageText::Block::Kind;
        if (node.kind() == xml::Node::Kind::Text || node.kind() == xml::Node::Kind::CDATA) {
            addText(node.stringValue());
            return;
        }
        if (node.kind() != xml::Node::Kind::Element && node.kind() != xml::Node::Kind::Document) return;
        const std::string name = ns::lowercase(node.localName());
        // Returning here drops the whole subtree, not just the element's own text.
        if (isOneOf(name, {"head", "script", "style", "title", "noscript", "template", "button", "select", "option"})) return;
        if (name == "img") {
            if (auto src = attribute(node, "src")) addMedia(Kind::Image, resolved(*src));
            return;
        }
        if (name == "audio" || name == "video") {
            if (auto src = mediaSource(node)) addMedia(name == "audio" ? Kind::Audio : Kind::Video, *src);
            return;
        }
        if (name == "br") {
            flush();
            return;
        }
        const bool heading = name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6';
        bool block = heading || isOneOf(name, {"p", "div", "li", "ul", "ol", "dl", "dt", "dd", "table", "tr", "td", "th",
                                               "blockquote", "section", "article", "header", "footer", "nav", "aside",
                                               "figure", "figcaption", "pre", "hr", "main", "body", "html"});
        // Inside a link, blocks run on as words: a link reads as one line with its number.
        if (block && linkDepth_ > 0) {
            addText(" ");
            block = false;
        }
        if (block) flush();
        auto href = name == "a" ? attribute(node, "href") : std::nullopt;
        // Marks taken before the children are read. The link is held by index because a nested
        // link may grow the vector and move its elements.
        std::size_t linkIndex = page_.links.size();
        std::size_t textStart = current_.size();
        std::size_t blocksAtStart = page_.blocks.size();
        if (href) {
            page_.links.push_back({"", *href, resolved(*href)});
            ++linkDepth_;
        }
        for (const auto& child : node.children()) visit(child);
        if (href) {
            --linkDepth_;
            auto& link = page_.links[linkIndex];
            // The link's text when it stayed in one paragraph; the number follows what it shows.
            if (page_.blocks.size() == blocksAtStart && current_.size() >= textStart) {
                // For "See " followed by a link "the map", the mark is 3, the substring " the map"
                // trims to "the map", and the paragraph becomes "See the map [1]".
                link.text = ns::trimmingWhitespaceAndNewlines(current_.substr(textStart));
            }
            addText(" ");
            addText("[" + std::to_string(linkIndex + 1) + "]");
            // What follows the number stands apart from it, as a new word.
            pendingBlank_ = true;
        }
        if (block) flush(heading ? Kind::Heading : Kind::Paragraph);
        else if (isOneOf(name, {"div", "p", "li", "td"})) addText(" ");
    }

    std::optional<ns::URL> base_;
    WebPageText page_;
    std::string current_;
    bool pendingBlank_ = false;
    // Raised for anchors with an href only; above zero, block elements do not split the paragraph.
    int linkDepth_ = 0;
};

}  // namespace

WebPageText WebPageText::fromDocument(const xml::Document& document, const std::optional<ns::URL>& base) {
    return Reader(base).read(document.rootElement());
}

WebPageText WebPageText::fromHTML(const std::string& html, const std::optional<ns::URL>& base) {
    if (html.empty()) return {};
    auto document = xml::Document::htmlFromString(html);
    // Unparsable HTML gives the same empty result as an empty string; the caller cannot tell them
    // apart.
    if (!document.ok()) return {};
    return fromDocument(*document, base);
}

}  // namespace ui
