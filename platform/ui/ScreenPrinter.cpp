/*
 * Turns a window's view tree into indented lines of text. print lays the window out, writes a
 * header line and lets the window describe itself; views call back into the ScreenDescription,
 * which tests visibility and collects the lines. clips_ is a stack whose top is the area left by
 * the clipping views around the current one, so a push in describeView needs its matching pop.
 * textsIn and inlineDescription flatten a subtree for use inside a single line.
 */
#include "platform/ui/ScreenPrinter.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "platform/foundation/StringUtilities.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

namespace ui {

ScreenDescription::ScreenDescription(cg::Rect visibleRect) { clips_.push_back(visibleRect); }

void ScreenDescription::line(const std::string& text) {
    lines_.push_back(std::string(static_cast<std::size_t>(depth_) * 2, ' ') + text);
}

bool ScreenDescription::isVisible(const View& view) const {
    if (view.isHidden() || view.alpha() < 0.01f) return false;
    cg::Rect inWindow = view.convertRectToView(view.bounds(), nullptr);
    // A view without area still counts when it has subviews and does not clip, because they can
    // stick out of it; each is then tested by itself.
    if (inWindow.isEmpty()) return !view.subviews().empty() && !view.clipsToBounds();
    return inWindow.intersects(clips_.back());
}

void ScreenDescription::describeView(const View& view) {
    if (!isVisible(view)) return;
    bool clip = view.clipsToBounds();
    // Intersecting with the current top means nested clips can only shrink: a screen of y 0 to 480
    // cut by a view at 400 to 600 leaves 400 to 480.
    if (clip) clips_.push_back(clips_.back().intersection(view.convertRectToView(view.bounds(), nullptr)));
    view.describe(*this);
    if (clip) clips_.pop_back();
}

void ScreenDescription::describeSubviews(const View& view) {
    // Reading order: top to bottom, then left to right; views at the same place keep their order.
    auto children = view.subviews();
    // The sort works on a copy, since the view's own order is the stacking order.
    std::stable_sort(children.begin(), children.end(), [](const auto& a, const auto& b) {
        return std::make_pair(a->frame().origin.y, a->frame().origin.x) < std::make_pair(b->frame().origin.y, b->frame().origin.x);
    });
    for (const auto& child : children) describeView(*child);
}

void ScreenDescription::describeSubviewsInOrder(const View& view) {
    auto children = view.subviews();
    for (const auto& child : children) describeView(*child);
}

std::vector<std::string> ScreenDescription::textsIn(const View& view, bool images) const {
    std::vector<std::tuple<cg::Float, cg::Float, std::string>> found;
    std::vector<const View*> stack{&view};
    while (!stack.empty()) {
        const View* v = stack.back();
        stack.pop_back();
        // Skipping here drops the whole subtree, because children are pushed only at the end of
        // the loop body. The starting view itself is not tested.
        if (v != &view && !isVisible(*v)) continue;
        if (auto* label = dynamic_cast<const Label*>(v); label && !label->text().empty()) {
            // Window coordinates make texts from different parents comparable in the sort below.
            cg::Point p = label->convertPointToView(label->bounds().origin, nullptr);
            found.emplace_back(p.y, p.x, quote(label->text()));
        } else if (auto* imageView = dynamic_cast<const ImageView*>(v); images && imageView && imageView->image()) {
            cg::Point p = imageView->convertPointToView(imageView->bounds().origin, nullptr);
            std::string name = nameOfImage(imageView->image().get());
            found.emplace_back(p.y, p.x, name.empty() ? "[image]" : "[image " + name + "]");
        } else if (auto* bar = dynamic_cast<const ProgressView*>(v); bar && v != &view) {
            // A row's progress bar reads as its percentage.
            cg::Point p = bar->convertPointToView(bar->bounds().origin, nullptr);
            // Rounded to the nearest whole percent, so 0.456 reads as 46%.
            found.emplace_back(p.y, p.x, "[progress " + std::to_string(static_cast<int>(std::lround(bar->progress() * 100))) + "%]");
        }
        for (const auto& child : v->subviews()) stack.push_back(child.get());
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
    });
    std::vector<std::string> out;
    for (auto& f : found) out.push_back(std::move(std::get<2>(f)));
    return out;
}

std::string ScreenDescription::inlineDescription(const View& view) const {
    // The clip is a huge area around the origin, so a view beyond the screen's edges is still
    // described, while hidden and transparent ones stay out.
    ScreenDescription inner(cg::Rect(-1e6f, -1e6f, 2e6f, 2e6f));
    inner.describeView(view);
    std::string s;
    for (const auto& l : inner.lines()) {
        // For a line of blanks the search gives npos; min turns that into the line's length, so
        // substr returns an empty string instead of throwing.
        std::string trimmed = l.substr(std::min(l.find_first_not_of(' '), l.size()));
        if (!trimmed.empty()) s += (s.empty() ? "" : " ") + trimmed;
    }
    return s;
}

std::string ScreenDescription::text() const {
    // Sized once: a long page's screen is megabytes, which growing by doubling would hold twice.
    std::size_t size = 0;
    for (const auto& l : lines_) size += l.size() + 1;
    std::string s;
    s.reserve(size);
    for (const auto& l : lines_) (s += l) += '\n';
    return s;
}

std::string ScreenDescription::quote(const std::string& text) {
    std::string s;
    s.reserve(text.size());
    // Line breaks and tabs become spaces before printableText runs, which would otherwise escape
    // them as control characters.
    for (char c : text) s += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
    return "\"" + ns::printableText(s) + "\"";
}

std::string ScreenPrinter::print() {
    Window* window = Application::sharedApplication()->keyWindow();
    if (!window) return "no window\n";
    return print(*window);
}

std::string ScreenPrinter::print(const Window& window) {
    // Layout runs first because the description reads frames and bounds, which could be out of
    // date. It is a non-const call, hence the cast.
    const_cast<Window&>(window).runLayoutPass();
    ScreenDescription d(window.bounds());
    cg::Rect b = window.bounds();
    std::string device = isPad() ? "tablet" : "phone";
    d.line("screen " + device + " " + nameOf(window.orientation()) + " " + std::to_string(static_cast<int>(b.width())) + "x" +
           std::to_string(static_cast<int>(b.height())));
    // Called directly and not through describeView, so the window's own hidden state and alpha are
    // not tested.
    window.describe(d);
    return d.text();
}

}  // namespace ui
