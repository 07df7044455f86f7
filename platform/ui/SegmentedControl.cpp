/*
 * Keeps a row of segments, each holding either a title or an image, and a selected index that is
 * shifted on insertion and removal so that it stays with its segment. Setters ignore a segment
 * number out of range, and getters answer it with an empty value. The selection can be set in code
 * without notice, while a simulated tap also sends the value-changed action. Widths are computed
 * from the segments whenever a size is asked for; editing the segments does not resize the control
 * by itself.
 */
#include "platform/ui/SegmentedControl.h"

#include <algorithm>

#include "platform/graphics/Image.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScreenPrinter.h"
#include "platform/ui/TextMetrics.h"

namespace ui {

SegmentedControl::SegmentedControl(const std::vector<Item>& items) {
    for (const auto& item : items) segments_.push_back(Segment{item});
    sizeToFit();
}

void SegmentedControl::insertSegmentWithTitle(std::string title, int index, bool) {
    // The upper limit is the count itself, so an index past the end appends: with 3 segments, 10
    // becomes 3 and -1 becomes 0.
    index = std::clamp(index, 0, numberOfSegments());
    segments_.insert(segments_.begin() + index, Segment{std::move(title)});
    // With segment 1 selected, inserting at 0 or 1 moves the selection to 2, and inserting at 2
    // leaves it. No selection (-1) lies below every clamped index and so stays as it is.
    if (selected_ >= index) ++selected_;
}

void SegmentedControl::insertSegmentWithImage(std::shared_ptr<cg::Image> image, int index, bool) {
    index = std::clamp(index, 0, numberOfSegments());
    segments_.insert(segments_.begin() + index, Segment{std::move(image)});
    if (selected_ >= index) ++selected_;
}

void SegmentedControl::removeSegmentAtIndex(int index, bool) {
    if (!valid(index)) return;
    segments_.erase(segments_.begin() + index);
    // Removing the selected segment selects no neighbour. With 2 selected, removing 0 makes it 1.
    if (selected_ == index) selected_ = kNoSegment;
    else if (selected_ > index) --selected_;
}

void SegmentedControl::removeAllSegments() {
    segments_.clear();
    selected_ = kNoSegment;
}

void SegmentedControl::setTitle(std::string title, int segment) {
    // The item is a variant, so a title replaces an image that was there; setImage does the
    // reverse.
    if (valid(segment)) segments_[static_cast<std::size_t>(segment)].item = std::move(title);
}

std::string SegmentedControl::titleForSegmentAtIndex(int segment) const {
    if (!valid(segment)) return "";
    auto* title = std::get_if<std::string>(&segments_[static_cast<std::size_t>(segment)].item);
    return title ? *title : "";
}

void SegmentedControl::setImage(std::shared_ptr<cg::Image> image, int segment) {
    if (valid(segment)) segments_[static_cast<std::size_t>(segment)].item = std::move(image);
}

std::shared_ptr<cg::Image> SegmentedControl::imageForSegmentAtIndex(int segment) const {
    if (!valid(segment)) return nullptr;
    auto* image = std::get_if<std::shared_ptr<cg::Image>>(&segments_[static_cast<std::size_t>(segment)].item);
    return image ? *image : nullptr;
}

void SegmentedControl::setEnabled(bool enabled, int segment) {
    if (valid(segment)) segments_[static_cast<std::size_t>(segment)].enabled = enabled;
}

bool SegmentedControl::isEnabledForSegmentAtIndex(int segment) const {
    return valid(segment) && segments_[static_cast<std::size_t>(segment)].enabled;
}

void SegmentedControl::setWidth(cg::Float width, int segment) {
    // Zero means "measure the content" to contentWidth, so a negative width falls back to that
    // too.
    if (valid(segment)) segments_[static_cast<std::size_t>(segment)].width = std::max(0.f, width);
}

cg::Float SegmentedControl::widthForSegmentAtIndex(int segment) const {
    return valid(segment) ? segments_[static_cast<std::size_t>(segment)].width : 0;
}

void SegmentedControl::setSelectedSegmentIndex(int index) { selected_ = valid(index) ? index : kNoSegment; }

void SegmentedControl::setSegmentedControlStyle(SegmentedControlStyle style) {
    style_ = style;
    cg::Rect f = frame();
    // The style must already be stored, because sizeThatFits reads it. Only the height follows:
    // going from Plain to Bar turns 44 into 30 and keeps origin and width.
    setFrame(cg::Rect(f.origin, cg::Size{f.width(), sizeThatFits(f.size).height}));
}

cg::Float SegmentedControl::contentWidth(const Segment& s) const {
    if (s.width > 0) return s.width;
    if (auto* title = std::get_if<std::string>(&s.item)) {
        return TextMetrics::widthOfLine(*title, Font::boldSystemFontOfSize(style_ == SegmentedControlStyle::Bar ? 12 : 13)) + 20;
    }
    auto& image = std::get<std::shared_ptr<cg::Image>>(s.item);
    // A null image still takes the 20 points of padding, so its segment keeps a width.
    return (image ? image->size().width : 0) + 20;
}

cg::Size SegmentedControl::sizeThatFits(cg::Size) const {
    cg::Float width = 0;
    for (const auto& s : segments_) width += contentWidth(s);
    return {width, style_ == SegmentedControlStyle::Plain ? 44.f : 30.f};
}

bool SegmentedControl::simulateTapOnSegment(int segment) {
    if (!isEnabled() || isHidden() || !isEnabledForSegmentAtIndex(segment)) return false;
    auto keep = weak_from_this().lock();
    // Tapping the segment already selected changes no value and sends nothing; a momentary control
    // reports every tap that gets this far.
    if (!momentary_ && selected_ == segment) return false;
    selected_ = segment;
    sendActionsForControlEvents(kControlEventValueChanged);
    // Cleared only after the actions have run, so that they can still read which segment was
    // tapped.
    if (momentary_) selected_ = kNoSegment;
    return true;
}

void SegmentedControl::describe(ScreenDescription& out) const {
    std::string line = "segments:";
    for (int i = 0; i < numberOfSegments(); ++i) {
        const Segment& s = segments_[static_cast<std::size_t>(i)];
        std::string text;
        if (auto* title = std::get_if<std::string>(&s.item)) {
            text = ScreenDescription::quote(*title);
        } else {
            std::string name = nameOfImage(std::get<std::shared_ptr<cg::Image>>(s.item).get());
            text = name.empty() ? "image" : "image " + name;
        }
        if (!s.enabled || !isEnabled()) text += " (disabled)";
        // Applied after the disabled mark, which therefore stands inside the stars: *image
        // (disabled)*.
        if (i == selected_) text = "*" + text + "*";
        line += " [" + text + "]";
    }
    out.line(line);
}

}  // namespace ui
