#pragma once
// ui::ContainerView: the root view of a container controller; its layout pass asks the controller
// to place the children's views and bars. Main thread only.
#include <functional>

#include "platform/ui/View.h"

namespace ui {

class ContainerView : public View {
public:
    NS_CLASS_NAME(UIView)
    using View::View;
    void setLayoutHandler(std::function<void()> handler) { layoutHandler_ = std::move(handler); }
    void layoutSubviews() override {
        if (layoutHandler_) layoutHandler_();
    }

private:
    std::function<void()> layoutHandler_;
};

}  // namespace ui
