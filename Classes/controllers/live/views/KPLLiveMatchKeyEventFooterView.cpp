/*
 * Restacks the footer whenever its superview changes; without a sibling in that same superview the
 * order stays untouched.
 */
#include "Classes/controllers/live/views/KPLLiveMatchKeyEventFooterView.h"

void KPLLiveMatchKeyEventFooterView::didMoveToSuperview() {
    ui::View::didMoveToSuperview();
    auto sibling = siblingToStayBehind();
    ui::View* parent = superview();
    if (!sibling || !parent || sibling->superview() != parent) return;
    parent->insertSubviewBelow(sharedAs<ui::View>(), sibling.get());
}
