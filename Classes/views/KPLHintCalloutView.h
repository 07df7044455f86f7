#pragma once
// KPLHintCalloutView: a hint bubble: a stretchable callout image with its arrow at the default
// place or on the right, and a label of any number of lines whose text the caller sets.
// Main thread only.
#include <memory>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

enum KPLHintCalloutViewArrowDirection : int {
    KPLHintCalloutViewArrowDirectionDefault = 0,
    KPLHintCalloutViewArrowDirectionRight = 1,
};

class KPLHintCalloutView : public ui::View {
public:
    NS_CLASS_NAME(KPLHintCalloutView)
    // `initWithFrame:` (arrow direction 0).
    explicit KPLHintCalloutView(cg::Rect frame) : KPLHintCalloutView(frame, KPLHintCalloutViewArrowDirectionDefault) {}
    KPLHintCalloutView(cg::Rect frame, KPLHintCalloutViewArrowDirection direction);

    const std::shared_ptr<ui::Label>& textLabel() const { return textLabel_; }
    const std::shared_ptr<ui::ImageView>& backgroundImageView() const { return backgroundImageView_; }

    void describe(ui::ScreenDescription& out) const override;

private:
    std::shared_ptr<ui::Label> textLabel_;
    std::shared_ptr<ui::ImageView> backgroundImageView_;
};
