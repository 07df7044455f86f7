/*
 * Stores the point of the latest hit test, and while scrolling is disallowed switches the scroll
 * view off and puts its offset back to zero after a scroll.
 */
#include "Classes/controllers/news/views/KPLWebView.h"

ui::View* KPLWebView::hitTest(cg::Point point) {
    latestTouchPosition_ = point;
    return ui::WebView::hitTest(point);
}

void KPLWebView::scrollViewWillBeginDragging(ui::ScrollView& scrollView) {
    ui::WebView::scrollViewWillBeginDragging(scrollView);
    scrollView.setScrollEnabled(allowsScrolling_);
}

void KPLWebView::scrollViewDidScroll(ui::ScrollView& scrollView) {
    ui::WebView::scrollViewDidScroll(scrollView);
    if (!allowsScrolling_) {
        scrollView.setScrollEnabled(false);
        scrollView.setContentOffset(cg::kPointZero);
    }
}
