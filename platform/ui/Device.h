#pragma once
// ui::Device: the device the program plays: its idiom (phone, tablet or one it cannot tell), its
// system version, model and multitasking support. Tests and the host program set them; the test
// environment's reset of shared instances puts back the defaults (a phone on system 6.1).
// Left out: battery, proximity and device orientation notifications.
#include <memory>
#include <string>

#include "platform/foundation/Object.h"

namespace ui {

enum class UserInterfaceIdiom { Unspecified = -1, Phone = 0, Pad = 1 };

class Device : public ns::Object {
public:
    NS_CLASS_NAME(UIDevice)

    static std::shared_ptr<Device> currentDevice();

    UserInterfaceIdiom userInterfaceIdiom() const { return idiom_; }
    void setUserInterfaceIdiom(UserInterfaceIdiom idiom);
    bool isMultitaskingSupported() const { return multitasking_; }
    void setMultitaskingSupported(bool supported) { multitasking_ = supported; }
    const std::string& systemName() const { return systemName_; }
    const std::string& systemVersion() const { return systemVersion_; }
    void setSystemVersion(std::string version) { systemVersion_ = std::move(version); }
    // "iPhone" or "iPad", after the idiom.
    const std::string& model() const { return model_; }
    const std::string& name() const { return name_; }
    // The hardware identifier ("iPhone4,1").
    const std::string& machine() const { return machine_; }

    // Major version of systemVersion ("5.1" gives 5).
    int systemMajorVersion() const;
    // The collection-view class exists from system 6 on.
    bool hasCollectionViewClass() const { return systemMajorVersion() >= 6; }

private:
    UserInterfaceIdiom idiom_ = UserInterfaceIdiom::Phone;
    bool multitasking_ = true;
    std::string systemName_ = "iPhone OS";
    std::string systemVersion_ = "6.1";
    std::string model_ = "iPhone";
    std::string name_ = "KPL Device";
    std::string machine_ = "iPhone4,1";
};

// The idiom of the current device (the platform's UI_USER_INTERFACE_IDIOM()).
inline UserInterfaceIdiom userInterfaceIdiom() { return Device::currentDevice()->userInterfaceIdiom(); }
inline bool isPad() { return userInterfaceIdiom() == UserInterfaceIdiom::Pad; }

}  // namespace ui
