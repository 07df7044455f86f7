/*
 * Turns a stored status and a set of replaceable texts into what a spinner and two labels show. A
 * change to the status or to a text is stored first and then goes through `displayStatus`, which
 * looks up the caption and symbol for the status it is given. The outlets are held weakly and may
 * still be empty at that moment, so the first layout displays the stored status again.
 */
#include "Classes/views/JXLoadingView.h"

#include "Classes/views/KPLLocalizedString.h"

// The texts are assigned straight to the fields, not through the setters, so nothing is displayed
// while the outlets are only registered by name.
JXLoadingView::JXLoadingView(cg::Rect frame) : ui::View(frame) {
    registerOutlet("spinner", spinner_);
    registerOutlet("statusSymbolLabel", statusSymbolLabel_);
    registerOutlet("captionLabel", captionLabel_);
    captionForLoading_ = defaultCaptionForLoadingStatus(JXLoadingViewStatusLoading);
    captionForSuccess_ = defaultCaptionForLoadingStatus(JXLoadingViewStatusSuccess);
    captionForFailure_ = defaultCaptionForLoadingStatus(JXLoadingViewStatusFailure);
    symbolForSuccess_ = defaultSymbolForLoadingStatus(JXLoadingViewStatusSuccess);
    symbolForFailure_ = defaultSymbolForLoadingStatus(JXLoadingViewStatusFailure);
}

std::optional<std::string> JXLoadingView::defaultCaptionForLoadingStatus(JXLoadingViewStatus status) {
    switch (status) {
        case JXLoadingViewStatusLoading: return KPLLocalizedString("Loading...", "Loading...");
        case JXLoadingViewStatusSuccess: return KPLLocalizedString("SUCCESS", "Success");
        case JXLoadingViewStatusFailure: return KPLLocalizedString("FAILURE", "Failure");
    }
    return std::nullopt;
}

std::optional<std::string> JXLoadingView::defaultSymbolForLoadingStatus(JXLoadingViewStatus status) {
    switch (status) {
        case JXLoadingViewStatusSuccess: return "\u2714";
        case JXLoadingViewStatusFailure: return "\u2718";
        default: return std::nullopt;
    }
}

std::optional<std::string> JXLoadingView::captionForStatus(JXLoadingViewStatus status) const {
    switch (status) {
        case JXLoadingViewStatusLoading: return captionForLoading_;
        case JXLoadingViewStatusSuccess: return captionForSuccess_;
        case JXLoadingViewStatusFailure: return captionForFailure_;
    }
    // The enum is backed by a long, so a value such as 3 can reach this point; it has no caption
    // and `displayStatus` shows an empty text for it.
    return std::nullopt;
}

std::optional<std::string> JXLoadingView::symbolForStatus(JXLoadingViewStatus status) const {
    switch (status) {
        case JXLoadingViewStatusSuccess: return symbolForSuccess_;
        case JXLoadingViewStatusFailure: return symbolForFailure_;
        default: return std::nullopt;
    }
}

void JXLoadingView::setStatus(JXLoadingViewStatus status) {
    // A new view already holds the loading status, so setting loading on it displays nothing here;
    // the first layout does.
    if (status == status_) return;
    status_ = status;
    displayStatus(status_);
}

void JXLoadingView::setText(std::optional<std::string>& field, std::optional<std::string> value) {
    // Optionals are compared, so nil and an empty text count as different although both show as
    // empty.
    if (field == value) return;
    field = std::move(value);
    // The current status is displayed whichever text changed: a new failure caption set during
    // success just shows success again.
    displayStatus(status_);
}

void JXLoadingView::setSymbolForSuccess(std::optional<std::string> symbol) { setText(symbolForSuccess_, std::move(symbol)); }
void JXLoadingView::setSymbolForFailure(std::optional<std::string> symbol) { setText(symbolForFailure_, std::move(symbol)); }
void JXLoadingView::setCaptionForLoading(std::optional<std::string> caption) { setText(captionForLoading_, std::move(caption)); }
void JXLoadingView::setCaptionForSuccess(std::optional<std::string> caption) { setText(captionForSuccess_, std::move(caption)); }
void JXLoadingView::setCaptionForFailure(std::optional<std::string> caption) { setText(captionForFailure_, std::move(caption)); }

// Does not store `status`: a direct call with another value lasts only until `status_` is next
// displayed, and `setStatus` with the value already stored does not bring that back.
void JXLoadingView::displayStatus(JXLoadingViewStatus status) {
    if (auto spinner = this->spinner()) {
        if (status == JXLoadingViewStatusSuccess || status == JXLoadingViewStatusFailure) {
            spinner->stopAnimating();
        } else {
            spinner->startAnimating();
        }
    }
    if (auto caption = captionLabel()) caption->setText(captionForStatus(status).value_or(""));
    if (auto symbol = statusSymbolLabel()) symbol->setText(symbolForStatus(status).value_or(""));
}

void JXLoadingView::layoutSubviews() {
    ui::View::layoutSubviews();
    if (jxprivate_hasAlreadyLayoutSubviews_) return;
    // Set before displaying, so a layout pass that follows from the new texts does not display a
    // second time.
    jxprivate_hasAlreadyLayoutSubviews_ = true;
    displayStatus(status_);
}
