#include "advertising/mediation/JXKAdMobCustomEventLocation.h"

namespace {

// The mediation hands the coordinates over in single precision; each is rounded to a float and
// widened back. The float goes through a volatile object because of a fault of GCC 12 at -O2 (seen
// with 12.2, the compiler of this build; other versions were not at hand to check): its basic-block
// SLP vectoriser makes the neighbouring (double)(float) round trips of latitude and longitude one
// narrowing and one widening of a two-lane vector, and the value numbering (FRE) that follows folds
// that pair away as if it were exact, so the coordinate kept its double precision. -O1, -Og,
// -fno-tree-slp-vectorize and clang 14 keep the rounding, and AddressSanitizer's instrumentation
// hides the fault: only the unsanitized optimised build shows it.
double inSinglePrecision(double value) {
    volatile float stored = static_cast<float>(value);
    return stored;
}

}  // namespace

std::shared_ptr<svc::Location> JXKAdMobLocationForRequest(const svc::AdMobCustomEventRequest& request) {
    if (!request.userHasLocation) return nullptr;
    svc::Coordinate2D coordinate{inSinglePrecision(request.userLatitude), inSinglePrecision(request.userLongitude)};
    return std::make_shared<svc::Location>(coordinate, request.userLocationAccuracyInMeters, ns::Date(), -1, -1);
}
