#pragma once
// The button an ad SDK stand-in shows: the ad's text, or "Close", as a plain button whose tap
// calls `onTap` (which should hold its owner weakly). A person taps it by its text in the program.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Button.h"

namespace svc {

std::shared_ptr<ui::Button> makeAdButton(cg::Rect frame, const std::string& title, std::function<void()> onTap);

}  // namespace svc
