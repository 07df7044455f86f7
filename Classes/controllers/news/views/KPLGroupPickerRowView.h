#pragma once
// KPLGroupPickerRowView: one row of the grouped news list's group picker: a small icon and a bold
// name. The row is always 40 pt high, whatever frame it is given; it takes no touches.
// Main thread only.
#include <memory>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

class KPLGroupPickerRowView : public ui::View {
public:
    NS_CLASS_NAME(KPLGroupPickerRowView)
    static constexpr cg::Float kHeight = 40;

    explicit KPLGroupPickerRowView(cg::Rect frame);

    const std::shared_ptr<ui::Label>& textLabel() const { return textLabel_; }
    const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }

    // Keeps the height at 40 pt.
    void setFrame(cg::Rect frame) override;

private:
    std::shared_ptr<ui::Label> textLabel_;
    std::shared_ptr<ui::ImageView> imageView_;
};
