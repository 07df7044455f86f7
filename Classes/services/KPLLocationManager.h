#pragma once
// KPLLocationManager: the application's single location source; its fixes target the ads. It
// runs the platform's location manager (three kilometres accuracy, 500 m distance filter) while
// an advertised screen waits for a fix, keeps the last valid fix and the last error, and tells
// every screen through two notifications (object: the manager, no user info).
//
// Lifetime and threads: one shared instance (made once, on first use; tests reset it with
// ns::resetSharedInstances). Main thread only, as the platform manager calls back there.
#include <memory>
#include <optional>

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/services/LocationManager.h"

inline constexpr const char* KPLLocationManagerValidLocationNotification = "KPLLocationManagerValidLocationNotification";
inline constexpr const char* KPLLocationManagerErrorNotification = "KPLLocationManagerErrorNotification";

class KPLLocationManager : public ns::Object, public svc::LocationManagerDelegate {
public:
    NS_CLASS_NAME(KPLLocationManager)
    // The accuracy asked of the platform, which is also the bound of a valid fix (metres).
    static constexpr double kDesiredAccuracy = svc::kLocationAccuracyThreeKilometers;
    static constexpr double kDistanceFilter = 500;
    // A less accurate fix counts only when it is younger than this (whole seconds, either way).
    static constexpr double kRecentFixInterval = 15;

    static std::shared_ptr<KPLLocationManager> sharedInstance();
    KPLLocationManager() = default;
    ~KPLLocationManager() override;

    // The platform's manager, made on first use (dropped by `stop`).
    std::shared_ptr<svc::LocationManager> locationManager();
    bool isRunning() const { return running_; }
    const std::shared_ptr<svc::Location>& lastValidLocation() const { return lastValidLocation_; }
    void setLastValidLocation(std::shared_ptr<svc::Location> location) { lastValidLocation_ = std::move(location); }
    const std::optional<ns::Error>& lastError() const { return lastError_; }
    void setLastError(std::optional<ns::Error> error) { lastError_ = std::move(error); }

    // The parameter "KPLGeolocationSupported" (default YES) and the platform's location services.
    bool shouldStart() const;
    void start();
    void stop();
    // A fix is valid when it is accurate to the desired accuracy, or else recent. A fix whose
    // accuracy is negative (the platform's mark of an invalid fix) or not a number never is.
    bool isValidLocation(const std::shared_ptr<svc::Location>& location) const;

    void locationManagerDidUpdateToLocation(svc::LocationManager& manager, const std::shared_ptr<svc::Location>& newLocation,
                                            const std::shared_ptr<svc::Location>& oldLocation) override;
    void locationManagerDidFailWithError(svc::LocationManager& manager, const ns::Error& error) override;

private:
    std::shared_ptr<svc::LocationManager> locationManager_;
    bool running_ = false;
    std::shared_ptr<svc::Location> lastValidLocation_;
    std::optional<ns::Error> lastError_;
};
