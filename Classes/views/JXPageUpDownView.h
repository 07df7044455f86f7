#pragma once
// JXPageUpDownView: a previous/next control: a momentary segmented control of two arrows (up: the
// preceding item, down: the following one) whose taps go to the delegate, which also decides which
// segments are enabled. The view takes the control's frame. Main thread only.
#include <memory>
#include <optional>

#include "platform/ui/SegmentedControl.h"
#include "platform/ui/View.h"

enum JXPageUpDownViewSegment : int { JXPageUpDownViewSegmentUp = 0, JXPageUpDownViewSegmentDown = 1 };

class JXPageUpDownView;

class JXPageUpDownViewDelegate {
public:
    virtual ~JXPageUpDownViewDelegate() = default;
    virtual void pageUpDownViewDidSelectSegment(JXPageUpDownView& view, int segment) = 0;
    // Optional: nullopt means "not implemented" (the segments keep their states).
    virtual std::optional<bool> pageUpDownViewShouldEnableSegment(JXPageUpDownView&, int) { return std::nullopt; }
};

class JXPageUpDownView : public ui::View {
public:
    NS_CLASS_NAME(JXPageUpDownView)
    // `initWithFrame:`: the frame passed in is not kept; the view takes the control's frame.
    explicit JXPageUpDownView(cg::Rect frame = cg::kRectZero);
    ~JXPageUpDownView() override;
    // A zero frame, the delegate, and the segments' states asked of it at once.
    static std::shared_ptr<JXPageUpDownView> initWithDelegate(const std::shared_ptr<JXPageUpDownViewDelegate>& delegate);

    const std::shared_ptr<ui::SegmentedControl>& segmentedControl() const { return segmentedControl_; }
    // Held weakly.
    void setDelegate(const std::shared_ptr<JXPageUpDownViewDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<JXPageUpDownViewDelegate> delegate() const { return delegate_.lock(); }
    // Asks the delegate for segment 0, then 1, when it answers; else leaves the states alone.
    void reloadSegmentsStatus();
    // Indexes other than 0 and 1 are ignored.
    void setSegment(int index, bool enabled);
    void setTintColor(std::optional<cg::Color> color) { segmentedControl_->setTintColor(std::move(color)); }

    void describe(ui::ScreenDescription& out) const override;
    // "Up" and "Down", as printed.
    std::vector<ui::View::TapPart> tapParts() override;

private:
    void segmentTapped(int index);

    std::shared_ptr<ui::SegmentedControl> segmentedControl_;
    std::weak_ptr<JXPageUpDownViewDelegate> delegate_;
    // Lets the control's action reach this view only while it lives.
    std::shared_ptr<JXPageUpDownView*> alive_;
};
