#pragma once
// KPLAppFeedHTTPClient: the shared HTTP client of the outlet's feed host, base URL
// "http://feeds.<KPLBaseHost lower-cased>/xml/" (fixed when the shared client is first made).
// Requests: "articles/", "photos/", "update/", "live/v1/". Thread-safe shared instance, reset
// between tests.
#include <memory>

#include "platform/net/HTTPClient.h"

class KPLAppFeedHTTPClient final : public net::HTTPClient {
public:
    NS_CLASS_NAME(KPLAppFeedHTTPClient)
    explicit KPLAppFeedHTTPClient(ns::URL baseURL) : net::HTTPClient(std::move(baseURL)) {}

    static std::shared_ptr<KPLAppFeedHTTPClient> sharedClient();
    // The base URL for the current parameters. Without a usable "KPLBaseHost" the host is left
    // incomplete ("feeds."), so requests fail with the loading system's errors.
    static ns::URL baseURLForParameters();
};
