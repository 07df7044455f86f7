#pragma once
// svc::ProgressHUD: the progress overlay stand-in: a view over another view that shows an
// indeterminate spinner or a custom view (a success or failure picture), is shown and hidden with
// or without animation, and once shown stays at least `minShowTime` seconds before a hide takes
// effect.
// Keeps of the original: the modes (indeterminate, custom view), the custom view, the minimum show
// time, show/hide animated or not, and passing touches through when user interaction is off.
// Differs: nothing is drawn; animations take no time; a hide asked for too early happens when the
// minimum time has passed on ns::Clock (through the main run loop). Left out: labels, the
// determinate modes, grace time, the delegate.
// Main thread only.
#include <memory>

#include "platform/foundation/Timer.h"
#include "platform/ui/View.h"

namespace svc {

class ProgressHUD : public ui::View {
public:
    NS_CLASS_NAME(MBProgressHUD)
    enum class Mode { Indeterminate, CustomView };

    // An overlay with the bounds of `view` (not yet added to it).
    explicit ProgressHUD(const std::shared_ptr<ui::View>& view);
    ~ProgressHUD() override;

    Mode mode() const { return mode_; }
    void setMode(Mode mode) { mode_ = mode; }
    const std::shared_ptr<ui::View>& customView() const { return customView_; }
    void setCustomView(std::shared_ptr<ui::View> view);
    double minShowTime() const { return minShowTime_; }
    void setMinShowTime(double seconds) { minShowTime_ = seconds; }

    void show(bool animated);
    void hide(bool animated);
    // Shown and not hidden since.
    bool isShowing() const { return showing_; }
    bool wasAnimated() const { return animated_; }

    void describe(ui::ScreenDescription& out) const override;

private:
    Mode mode_ = Mode::Indeterminate;
    std::shared_ptr<ui::View> customView_;
    double minShowTime_ = 0;
    bool showing_ = false;
    bool animated_ = false;
    double shownAt_ = 0;
    std::shared_ptr<ns::Timer> hideTimer_;
};

}  // namespace svc
