#include "Classes/services/KPLLocationManager.h"

#include <cmath>

#include "Classes/services/KPLParameters.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SharedInstance.h"

namespace {
ns::SharedInstance<KPLLocationManager> gLocationManager;
}

std::shared_ptr<KPLLocationManager> KPLLocationManager::sharedInstance() { return gLocationManager.get(); }

KPLLocationManager::~KPLLocationManager() {
    if (locationManager_) {
        locationManager_->stopUpdatingLocation();
        locationManager_->setDelegate(nullptr);
    }
}

std::shared_ptr<svc::LocationManager> KPLLocationManager::locationManager() {
    if (!locationManager_) {
        locationManager_ = std::make_shared<svc::LocationManager>();
        locationManager_->setDelegate(std::static_pointer_cast<KPLLocationManager>(shared_from_this()));
        std::string purpose = "We would use your location in order to serve you best ads.";
        if (auto bundle = ns::Bundle::bundleNamed("KP&L")) purpose = bundle->localizedString("LOCATION_PURPOSE_AD", purpose);
        locationManager_->setPurpose(purpose);
        locationManager_->setDesiredAccuracy(kDesiredAccuracy);
        locationManager_->setDistanceFilter(kDistanceFilter);
    }
    return locationManager_;
}

bool KPLLocationManager::shouldStart() const {
    return KPLParameters::BOOLFromParameterValue(KPLParameters::parameterForKey("KPLGeolocationSupported"), true) &&
           svc::LocationManager::locationServicesEnabled();
}

void KPLLocationManager::start() {
    if (running_) return;
    running_ = true;
    locationManager()->startUpdatingLocation();
}

void KPLLocationManager::stop() {
    if (!running_) return;
    running_ = false;
    auto manager = std::move(locationManager_);
    locationManager_.reset();
    if (manager) {
        manager->setDelegate(nullptr);
        manager->stopUpdatingLocation();
    }
}

bool KPLLocationManager::isValidLocation(const std::shared_ptr<svc::Location>& location) const {
    if (!location) return false;
    double accuracy = location->horizontalAccuracy();
    if (std::isnan(accuracy) || accuracy < 0) return false;
    if (accuracy <= kDesiredAccuracy) return true;
    double age = std::trunc(location->timestamp().timeIntervalSinceNow());
    return std::fabs(age) < kRecentFixInterval;
}

void KPLLocationManager::locationManagerDidUpdateToLocation(svc::LocationManager&, const std::shared_ptr<svc::Location>& newLocation,
                                                            const std::shared_ptr<svc::Location>&) {
    if (!isValidLocation(newLocation)) return;
    auto self = std::static_pointer_cast<KPLLocationManager>(shared_from_this());
    lastValidLocation_ = newLocation;
    ns::NotificationCenter::defaultCenter()->post(KPLLocationManagerValidLocationNotification, self);
}

void KPLLocationManager::locationManagerDidFailWithError(svc::LocationManager&, const ns::Error& error) {
    auto self = std::static_pointer_cast<KPLLocationManager>(shared_from_this());
    lastError_ = error;
    // Code 0 is the platform's "not known yet": updates go on.
    if (error.code() == 0) return;
    stop();
    ns::NotificationCenter::defaultCenter()->post(KPLLocationManagerErrorNotification, self);
}
