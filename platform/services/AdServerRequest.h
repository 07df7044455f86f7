#pragma once
// svc::requestAdServer: the one exchange the ad SDK stand-ins (the mediation, AdAgio, AdMarvel)
// have with their servers: a GET of the server's address with query parameters, answered by a JSON
// object. Status 200 with a JSON object gives the object; status 204 is the server's "no ad"
// (kAdServerErrorNoAd); any other status, a body that is not a JSON object, or a failed load is an
// error (the load's own error for a failed load, the data-length error for an answer longer than
// 256 KB). Nothing of the answer is trusted beyond that:
// callers read fields with ns::Value's typed reads.
// The completion runs once, on the main thread; cancelling the returned connection drops it.
// Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Result.h"
#include "platform/foundation/Value.h"

namespace net { class URLConnection; }

namespace svc {

inline constexpr const char* kAdServerErrorDomain = "AdServerErrorDomain";
enum AdServerErrorCode : std::int64_t { kAdServerErrorBadAnswer = 1, kAdServerErrorNoAd = 204 };

using AdServerCompletion = std::function<void(ns::Result<ns::Value>)>;

std::shared_ptr<net::URLConnection> requestAdServer(const std::string& address, const ns::Value::Dictionary& query,
                                                    AdServerCompletion completion);

}  // namespace svc
