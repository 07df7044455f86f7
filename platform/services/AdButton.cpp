/*
 * Makes a titled button whose action owns the tap callback, so whatever the callback captures
 * strongly lives as long as that action.
 */
#include "platform/services/AdButton.h"

namespace svc {

std::shared_ptr<ui::Button> makeAdButton(cg::Rect frame, const std::string& title, std::function<void()> onTap) {
    auto button = std::make_shared<ui::Button>(frame);
    button->setTitle(title, ui::kControlStateNormal);
    button->addAction([onTap = std::move(onTap)](ui::Control&) { onTap(); }, ui::kControlEventTouchUpInside);
    return button;
}

}  // namespace svc
