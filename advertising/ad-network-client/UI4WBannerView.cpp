#include "advertising/ad-network-client/UI4WBannerView.h"

#include "platform/ui/ScreenPrinter.h"

void UI4WBannerView::describe(ui::ScreenDescription& out) const {
    out.line(imageDescription_.empty() ? "4Wnet banner" : "4Wnet banner, " + imageDescription_);
    ui::ScreenDescription::Indent indent(out);
    out.describeSubviews(*this);
}
