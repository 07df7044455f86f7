/*
 * Measures the distance between two fixes and runs the location service on one process-wide
 * record: the enabled switch, the device's position and the managers that are updating. Starting a
 * manager puts it on that list and, when a position is set, queues a first fix on the main run
 * loop; stopping or destroying it takes it off. A fix or error sent goes to a snapshot of the
 * list, and fixes sent this way pass each manager's distance filter first.
 */
#include "platform/services/LocationManager.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedInstance.h"

namespace svc {
namespace {

struct Device {
    bool enabled = true;
    // Raw pointers that own nothing: a manager takes itself out when it stops or is destroyed, and
    // its `updating_` flag keeps it from being entered twice.
    std::vector<LocationManager*> updating;
    std::shared_ptr<Location> position;
};

ns::SharedInstance<Device> gDevice;

}  // namespace

double Location::distanceFromLocation(const Location& other) const {
    constexpr double kEarthRadius = 6371000.0;
    constexpr double kRadians = 3.14159265358979323846 / 180.0;
    double lat1 = coordinate_.latitude * kRadians, lat2 = other.coordinate_.latitude * kRadians;
    double dLat = lat2 - lat1, dLon = (other.coordinate_.longitude - coordinate_.longitude) * kRadians;
    // Haversine formula. The squared sine makes the 180th meridian harmless: longitudes 179 and
    // -179 differ by -358 degrees, yet give the same result as 2 degrees. One degree of latitude
    // along a meridian comes to about 111,195 m.
    double a = std::sin(dLat / 2) * std::sin(dLat / 2) + std::cos(lat1) * std::cos(lat2) * std::sin(dLon / 2) * std::sin(dLon / 2);
    return 2 * kEarthRadius * std::atan2(std::sqrt(a), std::sqrt(1 - a));
}

LocationManager::~LocationManager() {
    auto& list = gDevice.get()->updating;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

bool LocationManager::locationServicesEnabled() { return gDevice.get()->enabled; }

void LocationManager::setLocationServicesEnabled(bool enabled) { gDevice.get()->enabled = enabled; }

void LocationManager::startUpdatingLocation() {
    if (updating_) return;
    if (!locationServicesEnabled()) {
        // Holds the manager through the callback, since the delegate may drop the last reference
        // to it.
        auto keep = weak_from_this().lock();
        if (auto d = delegate()) {
            d->locationManagerDidFailWithError(*this, ns::Error::withDescription(kLocationErrorDomain, kLocationErrorDenied,
                                                                               "Location services are off."));
        }
        return;
    }
    updating_ = true;
    gDevice.get()->updating.push_back(this);
    if (auto position = gDevice.get()->position) {
        // Held weakly, so a queued first fix does not prolong the manager's life; one destroyed or
        // stopped before that turn gets nothing. The position is captured now, so a later
        // `setDevicePosition` does not change this fix.
        std::weak_ptr<ns::Object> weak = weak_from_this();
        ns::RunLoop::main().perform([weak, position] {
            auto self = std::static_pointer_cast<LocationManager>(weak.lock());
            if (!self || !self->updating_) return;
            // The first fix after a start comes whatever the distance filter says.
            auto fix = std::make_shared<Location>(position->coordinate(), position->horizontalAccuracy(), ns::Date::now(),
                                                  position->altitude(), position->verticalAccuracy());
            auto old = self->location_;
            self->location_ = fix;
            if (auto d = self->delegate()) d->locationManagerDidUpdateToLocation(*self, fix, old);
        });
    }
}

void LocationManager::setDevicePosition(std::shared_ptr<Location> position) { gDevice.get()->position = std::move(position); }

void LocationManager::stopUpdatingLocation() {
    if (!updating_) return;
    updating_ = false;
    auto& list = gDevice.get()->updating;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void LocationManager::deliver(const std::shared_ptr<Location>& location) {
    // Measured from the last fix delivered, not the last one sent, so small moves add up: with a
    // filter of 100, a fix 60 m away is dropped and the next, 120 m away, is delivered. With no
    // earlier fix, or a filter of zero or less, nothing is dropped.
    if (location_ && distanceFilter_ > 0 && location->distanceFromLocation(*location_) < distanceFilter_) return;
    auto old = location_;
    location_ = location;
    if (auto d = delegate()) d->locationManagerDidUpdateToLocation(*this, location, old);
}

void LocationManager::sendLocation(const std::shared_ptr<Location>& location) {
    if (!location) return;
    // Delegates may start, stop or destroy managers during delivery, which would invalidate a loop
    // over the live list; the strong references keep each manager alive until the end.
    std::vector<std::shared_ptr<LocationManager>> managers;
    for (auto* m : gDevice.get()->updating) {
        if (auto s = std::static_pointer_cast<LocationManager>(m->weak_from_this().lock())) managers.push_back(std::move(s));
    }
    for (auto& m : managers) {
        // Checked again because an earlier delegate in this round may have stopped this manager.
        if (m->updating_) m->deliver(location);
    }
}

// An error skips the distance filter and leaves the manager updating, so later fixes still reach
// it.
void LocationManager::sendError(const ns::Error& error) {
    std::vector<std::shared_ptr<LocationManager>> managers;
    for (auto* m : gDevice.get()->updating) {
        if (auto s = std::static_pointer_cast<LocationManager>(m->weak_from_this().lock())) managers.push_back(std::move(s));
    }
    for (auto& m : managers) {
        if (!m->updating_) continue;
        if (auto d = m->delegate()) d->locationManagerDidFailWithError(*m, error);
    }
}

std::size_t LocationManager::updatingManagerCount() { return gDevice.get()->updating.size(); }

}  // namespace svc
