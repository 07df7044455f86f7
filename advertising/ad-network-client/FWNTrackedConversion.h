#pragma once
// FWNTrackedConversion: the record of one install-conversion report: when, for which device and
// application, and whether the 4Wnet network confirmed it. Archived under "date", "UDID",
// "completed" and "bundleIdentifier".
#include <optional>
#include <string>

#include "platform/foundation/Coding.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Object.h"

class FWNTrackedConversion : public ns::Object, public ns::Coding {
public:
    NS_CLASS_NAME(FWNTrackedConversion)
    // Makes the class known to the archiver and unarchiver (once; called before each read or write).
    static void registerClass();

    const std::optional<ns::Date>& date() const { return date_; }
    void setDate(std::optional<ns::Date> date) { date_ = date; }
    const std::optional<std::string>& UDID() const { return UDID_; }
    void setUDID(std::optional<std::string> udid) { UDID_ = std::move(udid); }
    const std::optional<std::string>& bundleIdentifier() const { return bundleIdentifier_; }
    void setBundleIdentifier(std::optional<std::string> identifier) { bundleIdentifier_ = std::move(identifier); }
    bool completed() const { return completed_; }
    void setCompleted(bool completed) { completed_ = completed; }

    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    bool initWithCoder(ns::KeyedUnarchiver& coder) override;

private:
    std::optional<ns::Date> date_;
    std::optional<std::string> UDID_;
    std::optional<std::string> bundleIdentifier_;
    bool completed_ = false;
};
