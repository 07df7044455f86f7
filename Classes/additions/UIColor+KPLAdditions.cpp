/*
 * Builds each palette colour afresh from constant components and looks up the bar tint in
 * KPLParameters on every call, so nothing is cached here.
 */
#include "Classes/additions/UIColor+KPLAdditions.h"

#include "Classes/services/KPLParameters.h"

namespace KPLAdditions {

cg::Color darkBackgroundColor() { return cg::Color(0.702f, 0.702f, 0.702f); }
cg::Color lightBackgroundColor() { return cg::Color(0.8f, 0.8f, 0.8f); }
// The two notification colours are the plain backgrounds with red raised by 0.06: 0.8 becomes
// 0.86, 0.702 becomes 0.762.
cg::Color notificationLightBackgroundColor() { return cg::Color(0.86f, 0.8f, 0.8f); }
cg::Color notificationDarkBackgroundColor() { return cg::Color(0.762f, 0.702f, 0.702f); }
cg::Color darkTitleColor() { return cg::Color(0.08f, 0.08f, 0.08f); }
cg::Color lightTitleColor() { return cg::Color(0.2f, 0.2f, 0.2f); }
cg::Color darkTitleShadowColor() { return cg::Color(0.85f, 0.85f, 0.85f); }
cg::Color lightTitleShadowColor() { return cg::Color(0.95f, 0.95f, 0.95f); }
cg::Color iPadPopoverNavigationBarDefaultColor() { return cg::Color(0.06666667f, 0.1215f, 0.2392f); }

cg::Color navigationBarTintColor() {
    return KPLParameters::colorFromParameterValue(KPLParameters::parameterForKey("KPLNavigationBarTintColor"));
}

}  // namespace KPLAdditions
