#pragma once
// E4WFeedConfiguration: what a request of the 4Wnet ad feed is made of (the publisher's reference,
// application name and ad identifier, adult ads, ads per request, keywords, location). The feed
// downloader is configured with it before each start; the banner's data manager holds the values it
// hands on. A plain value: copying one configures another.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/Location.h"

class E4WFeedConfiguration {
public:
    const std::optional<std::string>& reference() const { return reference_; }
    void setReference(std::optional<std::string> reference) { reference_ = std::move(reference); }
    const std::optional<std::string>& domain() const { return domain_; }
    void setDomain(std::optional<std::string> domain) { domain_ = std::move(domain); }
    std::int32_t ADID() const { return ADID_; }
    void setADID(std::int32_t adid) { ADID_ = adid; }
    bool adultEnabled() const { return adultEnabled_; }
    void setAdultEnabled(bool enabled) { adultEnabled_ = enabled; }
    std::int32_t adBufferSize() const { return adBufferSize_; }
    void setAdBufferSize(std::int32_t size) { adBufferSize_ = size; }
    const std::vector<std::string>& keywords() const { return keywords_; }
    void setKeywords(std::vector<std::string> keywords) { keywords_ = std::move(keywords); }
    const std::shared_ptr<svc::Location>& location() const { return location_; }
    void setLocation(std::shared_ptr<svc::Location> location) { location_ = std::move(location); }

    // The configuration alone, without the rest of the object that holds it.
    const E4WFeedConfiguration& feedConfiguration() const { return *this; }
    void setFeedConfiguration(const E4WFeedConfiguration& configuration) { *this = configuration; }

protected:
    std::optional<std::string> reference_;
    std::optional<std::string> domain_;
    std::int32_t ADID_ = 0;
    bool adultEnabled_ = false;
    std::int32_t adBufferSize_ = 0;
    std::vector<std::string> keywords_;
    std::shared_ptr<svc::Location> location_;
};
