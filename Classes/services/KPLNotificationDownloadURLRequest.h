#pragma once
// KPLNotificationDownloadURLRequest: one request of an in-house notification fetch and the
// notification kinds (KPLNotificationKind mask) whose identifiers its answer holds; 0 for a request
// whose answer is not decoded. `request` is nil when no request could be built (no base host): the
// fetch then counts it as failed. A plain pair; any thread.
#include <optional>

#include "platform/foundation/Object.h"
#include "platform/net/URLRequest.h"

class KPLNotificationDownloadURLRequest : public ns::Object {
public:
    NS_CLASS_NAME(KPLNotificationDownloadURLRequest)

    KPLNotificationDownloadURLRequest() = default;
    KPLNotificationDownloadURLRequest(std::optional<net::URLRequest> request, unsigned kinds)
        : request_(std::move(request)), kinds_(kinds) {}

    const std::optional<net::URLRequest>& request() const { return request_; }
    void setRequest(std::optional<net::URLRequest> request) { request_ = std::move(request); }
    unsigned kinds() const { return kinds_; }
    void setKinds(unsigned kinds) { kinds_ = kinds; }

private:
    std::optional<net::URLRequest> request_;
    unsigned kinds_ = 0;
};
