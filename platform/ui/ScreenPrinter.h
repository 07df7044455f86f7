#pragma once
// ui::ScreenPrinter: a plain-text description of what a person sees on the screen, for tests and
// for the program: bars with their titles, items and badges, the visible rows of tables with their
// headers, the labels, buttons and controls shown, and what lies on top (modal screens, popovers,
// action sheets, alerts). The text is stable: the same screen always prints the same lines.
//
// Each view class says what it shows (`View::describe`); the printer walks the window's visible
// views in order (front-most last), skipping hidden, transparent and clipped-out views.
// Main thread only.
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"

namespace ui {

class View;
class Window;

class ScreenDescription {
public:
    explicit ScreenDescription(cg::Rect visibleRect);

    // One line at the current indentation.
    void line(const std::string& text);
    // Describes `view` when it is visible, indenting nothing.
    void describeView(const View& view);
    // Describes the visible subviews of `view` in reading order (top to bottom, left to right).
    void describeSubviews(const View& view);
    // Describes the visible subviews of `view` back to front (what lies on top comes last).
    void describeSubviewsInOrder(const View& view);
    // Not hidden, not transparent, and (in window coordinates) within the clip of its ancestors.
    bool isVisible(const View& view) const;

    class Indent {
    public:
        explicit Indent(ScreenDescription& d) : d_(d) { ++d_.depth_; }
        ~Indent() { --d_.depth_; }
        Indent(const Indent&) = delete;
        Indent& operator=(const Indent&) = delete;

    private:
        ScreenDescription& d_;
    };

    // Texts of the visible labels (and button titles) inside `view`, top to bottom, then left to
    // right, with each visible progress bar as "[progress N%]"; used for rows and headers. With
    // `images`, the image views showing an image come in their place as "[image NAME]".
    std::vector<std::string> textsIn(const View& view, bool images = false) const;
    // What `view` prints, on one line (a bar's custom view, a title view).
    std::string inlineDescription(const View& view) const;

    const std::vector<std::string>& lines() const { return lines_; }
    std::string text() const;

    // "a \"b\"" style quoting for texts in lines, with new lines and tabs shown as spaces and what
    // else is no text (control characters, bytes that are not UTF-8) escaped (ns::printableText):
    // a text from the network or typed in prints as one line of valid UTF-8.
    static std::string quote(const std::string& text);

private:
    std::vector<std::string> lines_;
    std::vector<cg::Rect> clips_;
    int depth_ = 0;
};

class ScreenPrinter {
public:
    // The key window (with what lies on top of it); "no window" when there is none.
    static std::string print();
    static std::string print(const Window& window);
};

}  // namespace ui
