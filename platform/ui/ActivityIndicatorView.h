#pragma once
// ui::ActivityIndicatorView: the spinner. Keeps of the original: the three styles and their sizes
// (37 pt large, 20 pt otherwise), start/stop, hiding while stopped (on by default), a colour.
// Nothing turns: `isAnimating` is the state. Main thread only.
#include <optional>

#include "platform/ui/View.h"

namespace ui {

enum class ActivityIndicatorViewStyle { WhiteLarge = 0, White = 1, Gray = 2 };

class ActivityIndicatorView : public View {
public:
    NS_CLASS_NAME(UIActivityIndicatorView)
    ActivityIndicatorView() : ActivityIndicatorView(ActivityIndicatorViewStyle::White) {}
    explicit ActivityIndicatorView(ActivityIndicatorViewStyle style);
    explicit ActivityIndicatorView(cg::Rect frame);

    ActivityIndicatorViewStyle activityIndicatorViewStyle() const { return style_; }
    void setActivityIndicatorViewStyle(ActivityIndicatorViewStyle style);
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);
    const std::optional<cg::Color>& color() const { return color_; }
    void setColor(std::optional<cg::Color> color) { color_ = std::move(color); }

    cg::Size sizeThatFits(cg::Size size) const override;
    void describe(ScreenDescription& out) const override;

private:
    ActivityIndicatorViewStyle style_;
    bool animating_ = false;
    bool hidesWhenStopped_ = true;
    std::optional<cg::Color> color_;
};

// ui::ProgressView: a bar filled to `progress` (0...1). Keeps the two styles and their heights.
enum class ProgressViewStyle { Default = 0, Bar = 1 };

class ProgressView : public View {
public:
    NS_CLASS_NAME(UIProgressView)
    ProgressView() : ProgressView(ProgressViewStyle::Default) {}
    explicit ProgressView(ProgressViewStyle style);
    explicit ProgressView(cg::Rect frame);

    ProgressViewStyle progressViewStyle() const { return style_; }
    float progress() const { return progress_; }
    void setProgress(float progress, bool animated = false);
    const std::optional<cg::Color>& progressTintColor() const { return progressTint_; }
    void setProgressTintColor(std::optional<cg::Color> color) { progressTint_ = std::move(color); }
    const std::optional<cg::Color>& trackTintColor() const { return trackTint_; }
    void setTrackTintColor(std::optional<cg::Color> color) { trackTint_ = std::move(color); }

    void describe(ScreenDescription& out) const override;

private:
    ProgressViewStyle style_;
    float progress_ = 0;
    std::optional<cg::Color> progressTint_;
    std::optional<cg::Color> trackTint_;
};

}  // namespace ui
