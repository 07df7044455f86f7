/*
 * Keeps one simulated provider behind a shared instance that the getter and the static setter both
 * reach, so objects made before a set answer the new provider too.
 */
#include "platform/services/TelephonyNetworkInfo.h"

#include <mutex>

#include "platform/foundation/SharedInstance.h"

namespace svc {

namespace {

// Holds the simulated provider; reset with the shared instances.
struct SimulatedCarrier {
    std::mutex mutex;
    std::shared_ptr<Carrier> carrier;
};

ns::SharedInstance<SimulatedCarrier>& simulated() {
    static ns::SharedInstance<SimulatedCarrier> instance;
    return instance;
}

}  // namespace

std::shared_ptr<Carrier> TelephonyNetworkInfo::subscriberCellularProvider() const {
    auto state = simulated().get();
    std::lock_guard lock(state->mutex);
    // The pointer is copied before the lock is released, so a concurrent set cannot disturb it.
    return state->carrier;
}

void TelephonyNetworkInfo::setSimulatedCarrier(std::shared_ptr<Carrier> carrier) {
    auto state = simulated().get();
    std::lock_guard lock(state->mutex);
    state->carrier = std::move(carrier);
}

}  // namespace svc
