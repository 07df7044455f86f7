#pragma once
// svc::UnwrittenRecords: what a stand-in could not write of what the person did (messages sent,
// shares made): how many are lost, and the last failure's error, for the program to report.
#include <cstddef>
#include <optional>
#include <utility>

#include "platform/foundation/Error.h"

namespace svc {

struct UnwrittenRecords {
    std::size_t count = 0;
    std::optional<ns::Error> lastError;

    void add(std::size_t lost, ns::Error error) {
        count += lost;
        lastError = std::move(error);
    }
};

}  // namespace svc
