#pragma once
// KPLWebView: a web view that remembers where it was last touched (the tablet anchors its share
// popover there) and can lock its scrolling: with `allowsScrolling` NO a drag does not move the
// page, which stays at offset (0, 0). Made from nibs. Main thread only.
#include "platform/ui/WebView.h"

class KPLWebView : public ui::WebView {
public:
    NS_CLASS_NAME(KPLWebView)
    explicit KPLWebView(cg::Rect frame = cg::kRectZero) : ui::WebView(frame) {}

    cg::Point latestTouchPosition() const { return latestTouchPosition_; }
    bool allowsScrolling() const { return allowsScrolling_; }
    void setAllowsScrolling(bool allows) { allowsScrolling_ = allows; }

    ui::View* hitTest(cg::Point point) override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

private:
    cg::Point latestTouchPosition_;
    bool allowsScrolling_ = true;
};
