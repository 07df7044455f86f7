#pragma once
// JXLoadingView: a loading status: a spinner, a status symbol and a caption, from its nib
// ("JXLoadingView" of the "KP&L" bundle; no code makes one otherwise). The status picks what shows:
// loading (the spinner turns, no symbol), success ("✔") or failure ("✘") with their captions.
// Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

enum JXLoadingViewStatus : long {
    JXLoadingViewStatusLoading = 0,
    JXLoadingViewStatusSuccess = 1,
    JXLoadingViewStatusFailure = 2,
};

class JXLoadingView : public ui::View {
public:
    NS_CLASS_NAME(JXLoadingView)
    explicit JXLoadingView(cg::Rect frame = cg::kRectZero);

    std::shared_ptr<ui::ActivityIndicatorView> spinner() const { return spinner_.lock(); }
    std::shared_ptr<ui::Label> statusSymbolLabel() const { return statusSymbolLabel_.lock(); }
    std::shared_ptr<ui::Label> captionLabel() const { return captionLabel_.lock(); }

    // The defaults: captions from the "KP&L" texts "Loading...", "SUCCESS", "FAILURE"; symbols
    // "✔" and "✘"; nil for any other status and no symbol while loading.
    static std::optional<std::string> defaultCaptionForLoadingStatus(JXLoadingViewStatus status);
    static std::optional<std::string> defaultSymbolForLoadingStatus(JXLoadingViewStatus status);
    std::optional<std::string> captionForStatus(JXLoadingViewStatus status) const;
    std::optional<std::string> symbolForStatus(JXLoadingViewStatus status) const;

    JXLoadingViewStatus status() const { return status_; }
    // Displays only when the value changes.
    void setStatus(JXLoadingViewStatus status);
    // Each text setter displays the current status again when the text is another one.
    void setSymbolForSuccess(std::optional<std::string> symbol);
    void setSymbolForFailure(std::optional<std::string> symbol);
    void setCaptionForLoading(std::optional<std::string> caption);
    void setCaptionForSuccess(std::optional<std::string> caption);
    void setCaptionForFailure(std::optional<std::string> caption);
    const std::optional<std::string>& symbolForSuccess() const { return symbolForSuccess_; }
    const std::optional<std::string>& symbolForFailure() const { return symbolForFailure_; }
    const std::optional<std::string>& captionForLoading() const { return captionForLoading_; }
    const std::optional<std::string>& captionForSuccess() const { return captionForSuccess_; }
    const std::optional<std::string>& captionForFailure() const { return captionForFailure_; }

    // The spinner stops for success and failure and turns for any other value; the labels show the
    // status's caption and symbol (empty when there is none).
    void displayStatus(JXLoadingViewStatus status);
    // Displays the current status on the first layout only, so outlets from the nib show it.
    void layoutSubviews() override;

private:
    void setText(std::optional<std::string>& field, std::optional<std::string> value);

    std::weak_ptr<ui::ActivityIndicatorView> spinner_;
    std::weak_ptr<ui::Label> statusSymbolLabel_;
    std::weak_ptr<ui::Label> captionLabel_;
    std::optional<std::string> symbolForSuccess_;
    std::optional<std::string> symbolForFailure_;
    std::optional<std::string> captionForLoading_;
    std::optional<std::string> captionForSuccess_;
    std::optional<std::string> captionForFailure_;
    JXLoadingViewStatus status_ = JXLoadingViewStatusLoading;
    bool jxprivate_hasAlreadyLayoutSubviews_ = false;
};
