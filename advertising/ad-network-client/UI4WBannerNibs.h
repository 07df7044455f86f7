#pragma once
// The three banner layouts of the "Ad4Wnet" bundle ("adViewSmallModel", "adViewLargeModel",
// "adViewDynamicModel"): each makes the banner's view with its outlets connected to the owner and a
// tap on the whole banner that opens the landing page.
namespace UI4WBannerNibs {

// Registers the builders once (later calls do nothing).
void registerNibsIfNeeded();

}  // namespace UI4WBannerNibs
