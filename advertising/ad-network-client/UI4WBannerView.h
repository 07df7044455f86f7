#pragma once
// UI4WBannerView: the root view of a 4Wnet banner layout. It only adds what the screen printer
// shows: the banner's line with the image on show (named after its address, with its frames when
// it animates) above the visible texts, so a person reading the printout sees the ad; and a finger
// taps the banner by any of the texts it shows (the whole banner is one tap target).
#include <string>
#include <vector>

#include "platform/ui/View.h"

class UI4WBannerView : public ui::View {
public:
    NS_CLASS_NAME(UI4WBannerView)
    using ui::View::View;

    // What the banner shows as image ("" for none), set by its controller.
    const std::string& imageDescription() const { return imageDescription_; }
    void setImageDescription(std::string description) { imageDescription_ = std::move(description); }

    void describe(ui::ScreenDescription& out) const override;
    // One part per text on show, each tapping the banner's button.
    std::vector<TapPart> tapParts() override;

private:
    std::string imageDescription_;
};
