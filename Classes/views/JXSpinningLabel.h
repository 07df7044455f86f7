#pragma once
// JXSpinningLabel: a loading label: a spinner with a text beside it, centred as one group in the
// view, the text vertically centred and the spinner centred on the text. The spinner turns from
// creation until someone stops it, and then hides. Laid out at each layout pass and after every
// change of text or font. Main thread only.
#include <memory>
#include <string>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

class JXSpinningLabel : public ui::View {
public:
    NS_CLASS_NAME(JXSpinningLabel)
    // `initWithFrame:` (a gray spinner). Also what a nib makes (`initWithCoder:`).
    explicit JXSpinningLabel(cg::Rect frame = cg::kRectZero);
    // A zero frame and the given spinner style.
    static std::shared_ptr<JXSpinningLabel> initWithActivityIndicatorStyle(ui::ActivityIndicatorViewStyle style);

    const std::shared_ptr<ui::Label>& label() const { return label_; }
    const std::shared_ptr<ui::ActivityIndicatorView>& spinner() const { return spinner_; }
    float horizontalPaddingBetweenSpinnerAndLabel() const { return padding_; }
    void setHorizontalPaddingBetweenSpinnerAndLabel(float padding);
    const std::string& text() const { return label_->text(); }
    void setText(const std::string& text);
    const ui::Font& font() const { return label_->font(); }
    void setFont(const ui::Font& font);

    cg::Rect rectForLabel() const;
    cg::Rect rectForSpinner() const;
    cg::Rect rectForContainer() const;

    void layoutSubviews() override;
    void describe(ui::ScreenDescription& out) const override;

private:
    JXSpinningLabel(cg::Rect frame, ui::ActivityIndicatorViewStyle style);
    void arrange();

    std::shared_ptr<ui::Label> label_;
    std::shared_ptr<ui::ActivityIndicatorView> spinner_;
    float padding_ = 10;
};
