/*
 * Keeps the one shared device and derives its model and hardware names from the idiom, and the
 * major version from the version text.
 */
#include "platform/ui/Device.h"

#include <cstdlib>

#include "platform/foundation/SharedInstance.h"
#include "platform/ui/Orientation.h"

namespace ui {
namespace {
ns::SharedInstance<Device> gDevice;
}

std::shared_ptr<Device> Device::currentDevice() { return gDevice.get(); }

void Device::setUserInterfaceIdiom(UserInterfaceIdiom idiom) {
    idiom_ = idiom;
    // Unspecified counts as a phone here.
    model_ = idiom == UserInterfaceIdiom::Pad ? "iPad" : "iPhone";
    machine_ = idiom == UserInterfaceIdiom::Pad ? "iPad2,1" : "iPhone4,1";
}

// Parsing stops at the first character that is no digit: "6.1" gives 6, and text without a leading
// number gives 0.
int Device::systemMajorVersion() const { return std::atoi(systemVersion_.c_str()); }

const char* nameOf(InterfaceOrientation o) {
    switch (o) {
        case InterfaceOrientation::Portrait: return "portrait";
        case InterfaceOrientation::PortraitUpsideDown: return "portrait-upside-down";
        case InterfaceOrientation::LandscapeLeft: return "landscape-left";
        case InterfaceOrientation::LandscapeRight: return "landscape-right";
    }
    return "unknown";
}

}  // namespace ui
