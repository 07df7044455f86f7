#include "toolkit/cache/JXKImageFetcherFailures_.h"

#include "platform/foundation/SharedInstance.h"
#include "platform/net/Reachability.h"

JXKImageFetcherFailures_& JXKImageFetcherFailures_::shared() {
    static ns::SharedInstance<JXKImageFetcherFailures_> instance;
    // The holder keeps it until the shared instances are dropped.
    return *instance.get([] {
        auto made = std::make_shared<JXKImageFetcherFailures_>();
        made->reachability_ = ns::NotificationCenter::defaultCenter()->addObserver(
            net::kReachabilityChangedNotification, nullptr, [raw = made.get()](const ns::Notification& notification) {
                auto reachability = std::dynamic_pointer_cast<net::Reachability>(notification.object);
                if (reachability && reachability->isReachable()) raw->forgetAll();
            });
        return made;
    });
}

void JXKImageFetcherFailures_::remember(const net::URLRequest& request) { keys_.insert(keyOf(request)); }

bool JXKImageFetcherFailures_::isNetworkFailure(const ns::Error& error) {
    if (error.domain() != ns::kURLErrorDomain) return false;
    return error.code() != ns::kURLErrorDataLengthExceedsMaximum;
}

std::string JXKImageFetcherFailures_::keyOf(const net::URLRequest& request) {
    std::string key = request.httpMethod() + " " + request.url().absoluteString();
    for (const auto& [name, value] : request.allHTTPHeaderFields().fields()) key += "\n" + name + ": " + value;
    return key;
}
