#pragma once
// Block animations behind ui::View::animate: which views an animation changed, its completion on the
// clock, and interruption by a later animation of the same views. Main thread only.
#include <functional>

#include "platform/ui/View.h"

namespace ui::animation {

void run(double duration, double delay, AnimationOptions options, const std::function<void()>& animations,
         std::function<void(bool)> completion);
// Records that `view` changed an animatable property (inside an animation block: part of it).
void noteChange(const View* view);
void interrupt(const View* view);
void forgetView(const View* view);
int countFor(const View* view);
// Animations in flight in the whole program.
int inFlight();

}  // namespace ui::animation
