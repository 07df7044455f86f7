#pragma once
// KPLAdditions on colours: the application's fixed palette (all opaque) and the navigation bar
// tint of the build's parameters. Stateless; any thread.
#include "platform/graphics/Color.h"

namespace KPLAdditions {

cg::Color darkBackgroundColor();                   // screen backgrounds, odd zebra rows
cg::Color lightBackgroundColor();                  // even zebra rows, light backgrounds
cg::Color notificationLightBackgroundColor();      // light rows of unread items
cg::Color notificationDarkBackgroundColor();       // dark rows of unread items
cg::Color darkTitleColor();                        // titles, loading and error labels
cg::Color lightTitleColor();                       // secondary texts
cg::Color darkTitleShadowColor();                  // text shadow on dark rows
cg::Color lightTitleShadowColor();                 // text shadow on light rows
cg::Color iPadPopoverNavigationBarDefaultColor();  // navigation bar tint inside tablet popovers
// The parameter "KPLNavigationBarTintColor" as a colour (clear when absent or not a colour).
cg::Color navigationBarTintColor();

}  // namespace KPLAdditions
