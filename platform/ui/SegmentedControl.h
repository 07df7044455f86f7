#pragma once
// ui::SegmentedControl: a row of segments with titles or images. Keeps of the original: segments
// made from items, insertion and removal, per-segment enabled state and width, the selected index
// (kNoSegment = -1), momentary mode (no segment stays selected), styles and their heights (44 plain,
// 30 bordered and bar), the tint, value-changed actions. Its size fits the segments (a segment
// without a width takes its content's width plus 20 pt). Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/ui/Control.h"

namespace cg { class Image; }

namespace ui {

enum class SegmentedControlStyle { Plain = 0, Bordered = 1, Bar = 2, Bezeled = 3 };

class SegmentedControl : public Control {
public:
    NS_CLASS_NAME(UISegmentedControl)
    static constexpr int kNoSegment = -1;
    using Item = std::variant<std::string, std::shared_ptr<cg::Image>>;

    SegmentedControl() : SegmentedControl(std::vector<Item>{}) {}
    explicit SegmentedControl(const std::vector<Item>& items);

    int numberOfSegments() const { return static_cast<int>(segments_.size()); }
    void insertSegmentWithTitle(std::string title, int index, bool animated = false);
    void insertSegmentWithImage(std::shared_ptr<cg::Image> image, int index, bool animated = false);
    void removeSegmentAtIndex(int index, bool animated = false);
    void removeAllSegments();
    void setTitle(std::string title, int segment);
    std::string titleForSegmentAtIndex(int segment) const;
    void setImage(std::shared_ptr<cg::Image> image, int segment);
    std::shared_ptr<cg::Image> imageForSegmentAtIndex(int segment) const;
    void setEnabled(bool enabled, int segment);
    bool isEnabledForSegmentAtIndex(int segment) const;
    void setWidth(cg::Float width, int segment);
    cg::Float widthForSegmentAtIndex(int segment) const;
    using Control::setEnabled;

    int selectedSegmentIndex() const { return selected_; }
    void setSelectedSegmentIndex(int index);
    bool isMomentary() const { return momentary_; }
    void setMomentary(bool momentary) { momentary_ = momentary; }
    SegmentedControlStyle segmentedControlStyle() const { return style_; }
    void setSegmentedControlStyle(SegmentedControlStyle style);
    const std::optional<cg::Color>& tintColor() const { return tintColor_; }
    void setTintColor(std::optional<cg::Color> color) { tintColor_ = std::move(color); }

    // A tap on a segment: when the control and the segment are enabled, the segment becomes the
    // selected one, the value-changed actions run, and a momentary control deselects it again.
    // Returns whether the actions ran.
    bool simulateTapOnSegment(int segment);

    cg::Size sizeThatFits(cg::Size size) const override;
    void describe(ScreenDescription& out) const override;

private:
    struct Segment {
        Item item;
        bool enabled = true;
        cg::Float width = 0;
    };
    bool valid(int segment) const { return segment >= 0 && segment < numberOfSegments(); }
    cg::Float contentWidth(const Segment& s) const;

    std::vector<Segment> segments_;
    int selected_ = kNoSegment;
    bool momentary_ = false;
    SegmentedControlStyle style_ = SegmentedControlStyle::Plain;
    std::optional<cg::Color> tintColor_;
};

}  // namespace ui
