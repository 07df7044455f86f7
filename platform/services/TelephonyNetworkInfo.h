#pragma once
// svc::TelephonyNetworkInfo and svc::Carrier: the telephony stand-in, the cellular provider of the
// SIM card with its country and network codes.
// Keeps of the original: `subscriberCellularProvider` is nil without a SIM, and a provider's codes
// may be missing (nullopt). Differs: there is no radio; the provider is one process-wide value that
// tests and the host program set (`setSimulatedCarrier`), nil until set and again after
// ns::resetSharedInstances. Left out: the provider-change block, radio access technology, VoIP.
// Thread-safe.
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Object.h"

namespace svc {

class Carrier : public ns::Object {
public:
    NS_CLASS_NAME(CTCarrier)
    Carrier(std::optional<std::string> carrierName, std::optional<std::string> mobileCountryCode,
            std::optional<std::string> mobileNetworkCode, std::optional<std::string> isoCountryCode = {})
        : carrierName_(std::move(carrierName)),
          mobileCountryCode_(std::move(mobileCountryCode)),
          mobileNetworkCode_(std::move(mobileNetworkCode)),
          isoCountryCode_(std::move(isoCountryCode)) {}

    const std::optional<std::string>& carrierName() const { return carrierName_; }
    const std::optional<std::string>& mobileCountryCode() const { return mobileCountryCode_; }
    const std::optional<std::string>& mobileNetworkCode() const { return mobileNetworkCode_; }
    const std::optional<std::string>& isoCountryCode() const { return isoCountryCode_; }

private:
    std::optional<std::string> carrierName_;
    std::optional<std::string> mobileCountryCode_;
    std::optional<std::string> mobileNetworkCode_;
    std::optional<std::string> isoCountryCode_;
};

class TelephonyNetworkInfo : public ns::Object {
public:
    NS_CLASS_NAME(CTTelephonyNetworkInfo)
    // The provider of the SIM card, or nil.
    std::shared_ptr<Carrier> subscriberCellularProvider() const;

    // The provider every TelephonyNetworkInfo answers from now on (nil: no SIM).
    static void setSimulatedCarrier(std::shared_ptr<Carrier> carrier);
};

}  // namespace svc
