#pragma once
// svc::AdMobRequest: what the application sends with an ad request: the test switch, the user's
// location (latitude, longitude, accuracy in metres) and keywords. A value object.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Object.h"

namespace svc {

struct AdMobRequestLocation {
    double latitude = 0;
    double longitude = 0;
    double accuracyInMeters = 0;
    bool operator==(const AdMobRequestLocation&) const = default;
};

class AdMobRequest : public ns::Object {
public:
    NS_CLASS_NAME(GADRequest)
    static std::shared_ptr<AdMobRequest> request() { return std::make_shared<AdMobRequest>(); }

    bool isTesting() const { return testing_; }
    void setTesting(bool testing) { testing_ = testing; }
    void setLocationWithLatitude(double latitude, double longitude, double accuracyInMeters) {
        location_ = AdMobRequestLocation{latitude, longitude, accuracyInMeters};
    }
    const std::optional<AdMobRequestLocation>& location() const { return location_; }
    const std::vector<std::string>& keywords() const { return keywords_; }
    void addKeyword(std::string keyword) { keywords_.push_back(std::move(keyword)); }

private:
    bool testing_ = false;
    std::optional<AdMobRequestLocation> location_;
    std::vector<std::string> keywords_;
};

}  // namespace svc
