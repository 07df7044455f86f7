/*
 * Keeps an overlay's shown state and delays a hide that comes before the minimum show time. show
 * records the clock time, and hide either acts at once or leaves the rest to a timer. isShowing
 * stays true until that timer fires.
 */
#include "platform/services/ProgressHUD.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/ui/ScreenPrinter.h"

namespace svc {

ProgressHUD::ProgressHUD(const std::shared_ptr<ui::View>& view) : ui::View(view ? view->bounds() : cg::Rect()) {
    setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleHeight);
    setHidden(true);
}

ProgressHUD::~ProgressHUD() {
    if (hideTimer_) hideTimer_->invalidate();
}

void ProgressHUD::setCustomView(std::shared_ptr<ui::View> view) {
    if (customView_) customView_->removeFromSuperview();
    customView_ = std::move(view);
    if (customView_) addSubview(customView_);
}

void ProgressHUD::show(bool animated) {
    // A hide still pending from the previous showing would otherwise cut this one short.
    if (hideTimer_) hideTimer_->invalidate();
    hideTimer_.reset();
    showing_ = true;
    animated_ = animated;
    shownAt_ = ns::Clock::current().now();
    setHidden(false);
    setAlpha(1);
}

void ProgressHUD::hide(bool animated) {
    if (!showing_) return;
    animated_ = animated;
    double shownFor = ns::Clock::current().now() - shownAt_;
    // With a minimum of 1.5 seconds, a hide after 0.5 sets a timer for 1.0. The default minimum of
    // 0 hides at once.
    if (shownFor >= minShowTime_) {
        showing_ = false;
        setHidden(true);
        return;
    }
    // Held weakly so that the pending timer does not keep a dropped overlay alive.
    std::weak_ptr<ProgressHUD> weak = sharedAs<ProgressHUD>();
    hideTimer_ = ns::Timer::scheduledTimer(minShowTime_ - shownFor, false, [weak](ns::Timer&) {
        auto self = weak.lock();
        if (!self) return;
        self->showing_ = false;
        self->setHidden(true);
    });
}

void ProgressHUD::describe(ui::ScreenDescription& out) const {
    if (mode_ != Mode::CustomView) {
        out.line("[progress overlay: working]");
        return;
    }
    // What its custom view shows: a picture by its name, texts as they read.
    auto shown = customView_ ? out.textsIn(*customView_, true) : std::vector<std::string>{};
    out.line("[progress overlay] " + (shown.empty() ? std::string("(empty)") : ns::join(shown, " ")));
}

}  // namespace svc
