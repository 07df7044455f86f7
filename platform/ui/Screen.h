#pragma once
// ui::Screen: the device's main screen: bounds in points and the scale (2 on a high-resolution
// display). The host program and tests set them to play a device.
#include <memory>

#include "platform/graphics/Geometry.h"

namespace ui {

class Screen {
public:
    static Screen& mainScreen();

    cg::Rect bounds() const { return bounds_; }
    double scale() const { return scale_; }
    void setBounds(cg::Rect bounds) { bounds_ = bounds; }
    void setScale(double scale) { scale_ = scale; }

private:
    cg::Rect bounds_{0, 0, 320, 480};
    double scale_ = 2.0;
};

}  // namespace ui
