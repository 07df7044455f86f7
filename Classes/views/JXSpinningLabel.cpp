/*
 * Centres a spinner and a text next to each other as one group. The label's rectangle is worked
 * out first from the view's bounds, the measured text and the spinner's width, and the spinner's
 * rectangle is derived from it. New text or a new font rearranges both at once, while new padding
 * waits for the next layout pass.
 */
#include "Classes/views/JXSpinningLabel.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/ScreenPrinter.h"
#include "platform/ui/TextMetrics.h"
#include "toolkit/utilities/JXK.h"

namespace {

constexpr JXKGeometricDimension kAllDimensions =
    JXKGeometricDimensionX | JXKGeometricDimensionY | JXKGeometricDimensionWidth | JXKGeometricDimensionHeight;

float rounded(float v) { return JXK::geometricRoundingOfValue(v); }

}  // namespace

JXSpinningLabel::JXSpinningLabel(cg::Rect frame) : JXSpinningLabel(frame, ui::ActivityIndicatorViewStyle::Gray) {}

JXSpinningLabel::JXSpinningLabel(cg::Rect frame, ui::ActivityIndicatorViewStyle style) : ui::View(frame) {
    label_ = std::make_shared<ui::Label>(cg::kRectZero);
    label_->setNumberOfLines(100);
    label_->setBackgroundColor(cg::Color::clear());
    spinner_ = std::make_shared<ui::ActivityIndicatorView>(style);
    // Stopping hides the spinner, but the rectangles do not ask whether it is turning, so its
    // width stays reserved beside the text.
    spinner_->setHidesWhenStopped(true);
    spinner_->startAnimating();
    addSubview(label_);
    addSubview(spinner_);
    arrange();
}

std::shared_ptr<JXSpinningLabel> JXSpinningLabel::initWithActivityIndicatorStyle(ui::ActivityIndicatorViewStyle style) {
    return std::shared_ptr<JXSpinningLabel>(new JXSpinningLabel(cg::kRectZero, style));
}

void JXSpinningLabel::setHorizontalPaddingBetweenSpinnerAndLabel(float padding) {
    padding_ = padding;
    setNeedsLayout();
}

void JXSpinningLabel::setText(const std::string& text) {
    label_->setText(text);
    arrange();
}

void JXSpinningLabel::setFont(const ui::Font& font) {
    label_->setFont(font);
    arrange();
}

cg::Rect JXSpinningLabel::rectForLabel() const {
    float W = bounds().width(), H = bounds().height();
    float S = spinner_->frame().width(), P = padding_;
    cg::Size text = label_->text().empty()
                        ? cg::kSizeZero
                        : ui::TextMetrics::sizeOfText(label_->text(), label_->font(), cg::Size{W - (S + P), 1e9f},
                                                      label_->lineBreakMode());
    // Shifting the centred text right by half of spinner plus padding centres the pair. With W
    // 320, S 20, P 8 and a text 100 wide, x is 160 - 50 + 14 = 124; the spinner then starts at 96
    // and the group spans 96 to 224, around 160.
    cg::Rect r(rounded(W / 2) - rounded(text.width / 2) + rounded((S + P) / 2), rounded(H / 2) - rounded(text.height / 2),
               text.width, text.height);
    return JXK::rect(r, kAllDimensions);
}

cg::Rect JXSpinningLabel::rectForSpinner() const {
    cg::Rect labelRect = rectForLabel();
    cg::Size s = spinner_->frame().size;
    float S = s.width, P = padding_;
    // Centred on the label's height, not the view's, so the spinner stays level with the middle of
    // a text of several lines.
    cg::Rect r(labelRect.x() - (S + P), labelRect.y() + rounded(labelRect.height() / 2) - rounded(s.height / 2), s.width,
               s.height);
    return JXK::rect(r, kAllDimensions);
}

// Only answers a frame and does not apply it: x and width are kept, the height is the taller of
// label and spinner, and y centres it in the superview. A height of 20 in a superview 480 high
// gives y 240 - 10 = 230; without a superview the same 240 is used as the middle.
cg::Rect JXSpinningLabel::rectForContainer() const {
    float height = std::max(rectForLabel().height(), spinner_->frame().height());
    float half = superview() ? superview()->bounds().height() / 2 : 240;
    cg::Rect r(frame().x(), rounded(half) - rounded(height / 2), frame().width(), height);
    return JXK::rect(r, kAllDimensions);
}

void JXSpinningLabel::arrange() {
    label_->setFrame(rectForLabel());
    spinner_->setFrame(rectForSpinner());
}

void JXSpinningLabel::layoutSubviews() { arrange(); }

void JXSpinningLabel::describe(ui::ScreenDescription& out) const {
    std::string line = spinner_->isAnimating() ? "spinner " : "";
    if (!label_->text().empty()) line += "label " + ui::ScreenDescription::quote(label_->text());
    // A stopped spinner with no text prints no line at all.
    if (!line.empty()) out.line(line);
}
