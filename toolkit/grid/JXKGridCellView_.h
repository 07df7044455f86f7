#pragma once
// JXKGridCellView_: the grid's private host of one cell. A small scroll view that holds the
// client's view of the cell (the guest), lets it zoom within the cell's frame and carries the
// cell's tap, double-tap and long-press recognizers; its recycle identifier is its guest's.
// JXKGridCellViewTapGestureRecognizer_ is its one-tap recognizer, which also reports the touches
// that begin on the cell. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ScrollView.h"
#include "toolkit/grid/JXKGridCellOptions.h"
#include "toolkit/grid/JXKRecyclable.h"

class JXKGridCellViewTapGestureRecognizer_ : public ui::TapGestureRecognizer {
public:
    NS_CLASS_NAME(JXKGridCellViewTapGestureRecognizer_)
    using TouchesBeganHandler = std::function<void(const ui::Touches&)>;
    using ui::TapGestureRecognizer::TapGestureRecognizer;

    void touchesBegan(const ui::Touches& touches) override {
        ui::TapGestureRecognizer::touchesBegan(touches);
        if (touchesBeganHandler_) touchesBeganHandler_(touches);
    }
    void setTouchesBeganHandler(TouchesBeganHandler handler) { touchesBeganHandler_ = std::move(handler); }
    const TouchesBeganHandler& touchesBeganHandler() const { return touchesBeganHandler_; }

private:
    TouchesBeganHandler touchesBeganHandler_;
};

class JXKGridCellView_ : public ui::ScrollView, public JXKRecyclable {
public:
    NS_CLASS_NAME(JXKGridCellView_)
    using LayoutHandler = std::function<void()>;

    explicit JXKGridCellView_(cg::Rect frame);

    long cellIndex() const { return cellIndex_; }
    void setCellIndex(long index) { cellIndex_ = index; }
    const std::shared_ptr<ui::View>& guestView() const { return guestView_; }
    // A new guest replaces the old one (removed from the host), fills the host and resizes with it.
    void setGuestView(const std::shared_ptr<ui::View>& guest);
    // The view being zoomed; nil when none, or when that view is gone (it is held weakly).
    ui::View* zoomView() const { return std::dynamic_pointer_cast<ui::View>(zoomView_.lock()).get(); }
    void setZoomView(ui::View* view) { zoomView_ = view ? view->weak_from_this() : std::weak_ptr<ns::Object>(); }
    bool isZoomed() const { return zoomed_; }
    void setZoomed(bool zoomed) { zoomed_ = zoomed; }
    // Not animated, the host is zoomed exactly when the scale is not 1.
    void setZoomScale(cg::Float scale, bool animated);
    bool isZoomingEnabled() const;
    void applyOptions(const JXKGridCellOptions& options);

    const std::shared_ptr<JXKGridCellViewTapGestureRecognizer_>& singleTapGestureRecognizer() const { return singleTap_; }
    void setSingleTapGestureRecognizer(std::shared_ptr<JXKGridCellViewTapGestureRecognizer_> r) { singleTap_ = std::move(r); }
    const std::shared_ptr<ui::TapGestureRecognizer>& doubleTapGestureRecognizer() const { return doubleTap_; }
    void setDoubleTapGestureRecognizer(std::shared_ptr<ui::TapGestureRecognizer> r) { doubleTap_ = std::move(r); }
    const std::shared_ptr<ui::LongPressGestureRecognizer>& longPressGestureRecognizer() const { return longPress_; }
    void setLongPressGestureRecognizer(std::shared_ptr<ui::LongPressGestureRecognizer> r) { longPress_ = std::move(r); }

    void setWillLayoutSubviewsHandler(LayoutHandler handler) { willLayoutSubviewsHandler_ = std::move(handler); }
    void setDidLayoutSubviewsHandler(LayoutHandler handler) { didLayoutSubviewsHandler_ = std::move(handler); }
    void layoutSubviews() override;

    std::optional<std::string> recycleIdentifier() const override { return JXKRecycleIdentifierOfView(guestView_.get()); }
    void setRecycleIdentifier(std::optional<std::string> identifier) override;

    // The host shows its guest and nothing of its own.
    void describe(ui::ScreenDescription& out) const override;

private:
    long cellIndex_ = 0;
    std::shared_ptr<ui::View> guestView_;
    // The guest or one of its descendants: the guest owns it, the host only watches it.
    std::weak_ptr<ns::Object> zoomView_;
    bool zoomed_ = false;
    std::shared_ptr<JXKGridCellViewTapGestureRecognizer_> singleTap_;
    std::shared_ptr<ui::TapGestureRecognizer> doubleTap_;
    std::shared_ptr<ui::LongPressGestureRecognizer> longPress_;
    LayoutHandler willLayoutSubviewsHandler_;
    LayoutHandler didLayoutSubviewsHandler_;
};
