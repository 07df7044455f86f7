#pragma once
// svc::LocationManager: the location service stand-in. A manager delivers fixes and errors to its
// delegate while it is updating.
// Keeps of the original: the delegate (held weakly), desired accuracy, distance filter (a fix
// closer than the filter to the last one delivered is not delivered), the purpose text,
// start/stop, the last location, the services-enabled switch, the error domain and codes (0: the
// location is not known yet; 1: denied). Differs: there is no radio: tests and the host program
// send fixes and errors (`sendLocation`, `sendError`) to every manager that is updating; delivery
// is synchronous on the calling (main) thread. Authorization prompts are left out: a manager
// updates when the services are enabled, else it receives the denied error at start.
// Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/services/Location.h"

namespace svc {

inline constexpr const char* kLocationErrorDomain = "kCLErrorDomain";
enum LocationErrorCode : std::int64_t { kLocationErrorLocationUnknown = 0, kLocationErrorDenied = 1, kLocationErrorNetwork = 2 };

inline constexpr double kLocationAccuracyBest = -1;
inline constexpr double kLocationAccuracyNearestTenMeters = 10;
inline constexpr double kLocationAccuracyHundredMeters = 100;
inline constexpr double kLocationAccuracyKilometer = 1000;
inline constexpr double kLocationAccuracyThreeKilometers = 3000;
inline constexpr double kDistanceFilterNone = -1;

class LocationManager;

class LocationManagerDelegate {
public:
    virtual ~LocationManagerDelegate() = default;
    virtual void locationManagerDidUpdateToLocation(LocationManager&, const std::shared_ptr<Location>& /*newLocation*/,
                                                    const std::shared_ptr<Location>& /*oldLocation*/) {}
    virtual void locationManagerDidFailWithError(LocationManager&, const ns::Error&) {}
};

class LocationManager : public ns::Object {
public:
    NS_CLASS_NAME(CLLocationManager)
    LocationManager() = default;
    ~LocationManager() override;

    static bool locationServicesEnabled();
    // The device's switch (tests and the host); reset with the shared instances to enabled.
    static void setLocationServicesEnabled(bool enabled);

    void setDelegate(const std::shared_ptr<LocationManagerDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<LocationManagerDelegate> delegate() const { return delegate_.lock(); }
    double desiredAccuracy() const { return desiredAccuracy_; }
    void setDesiredAccuracy(double metres) { desiredAccuracy_ = metres; }
    double distanceFilter() const { return distanceFilter_; }
    void setDistanceFilter(double metres) { distanceFilter_ = metres; }
    const std::optional<std::string>& purpose() const { return purpose_; }
    void setPurpose(std::optional<std::string> purpose) { purpose_ = std::move(purpose); }

    void startUpdatingLocation();
    void stopUpdatingLocation();
    bool isUpdatingLocation() const { return updating_; }
    // The last fix delivered to this manager.
    const std::shared_ptr<Location>& location() const { return location_; }

    // Where the device is (the host program plays a device that knows its place): a manager that
    // starts updating while a position is set receives it, dated then, at the next turn of the
    // main run loop. Nil (the default, and after a reset) sends nothing by itself.
    static void setDevicePosition(std::shared_ptr<Location> position);
    // The device reports a fix (or an error) to every manager that is updating.
    static void sendLocation(const std::shared_ptr<Location>& location);
    static void sendError(const ns::Error& error);
    static std::size_t updatingManagerCount();

private:
    void deliver(const std::shared_ptr<Location>& location);

    std::weak_ptr<LocationManagerDelegate> delegate_;
    double desiredAccuracy_ = kLocationAccuracyBest;
    double distanceFilter_ = kDistanceFilterNone;
    std::optional<std::string> purpose_;
    bool updating_ = false;
    std::shared_ptr<Location> location_;
};

}  // namespace svc
