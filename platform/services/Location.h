#pragma once
// svc::Location: one position fix of the location service: coordinate, horizontal and vertical
// accuracy in metres (negative: not valid), altitude and the moment it was taken. A value object.
#include <memory>

#include "platform/foundation/Date.h"
#include "platform/foundation/Object.h"

namespace svc {

struct Coordinate2D {
    double latitude = 0;
    double longitude = 0;
    bool operator==(const Coordinate2D&) const = default;
};

class Location : public ns::Object {
public:
    NS_CLASS_NAME(CLLocation)
    Location(Coordinate2D coordinate, double horizontalAccuracy, ns::Date timestamp, double altitude = 0,
             double verticalAccuracy = -1)
        : coordinate_(coordinate),
          horizontalAccuracy_(horizontalAccuracy),
          verticalAccuracy_(verticalAccuracy),
          altitude_(altitude),
          timestamp_(timestamp) {}

    Coordinate2D coordinate() const { return coordinate_; }
    double horizontalAccuracy() const { return horizontalAccuracy_; }
    double verticalAccuracy() const { return verticalAccuracy_; }
    double altitude() const { return altitude_; }
    ns::Date timestamp() const { return timestamp_; }
    // Great-circle distance in metres.
    double distanceFromLocation(const Location& other) const;

private:
    Coordinate2D coordinate_;
    double horizontalAccuracy_;
    double verticalAccuracy_;
    double altitude_;
    ns::Date timestamp_;
};

}  // namespace svc
