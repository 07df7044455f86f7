#pragma once
// KPLMagazineFeedHTTPClient: the shared HTTP client of the magazine web service (scheme http, the
// build's fixed host, path "/webservice/v1/"). Thread-safe shared instance, reset between tests.
#include <memory>

#include "platform/net/HTTPClient.h"

class KPLMagazineFeedHTTPClient final : public net::HTTPClient {
public:
    NS_CLASS_NAME(KPLMagazineFeedHTTPClient)
    static constexpr const char* kBaseURLString = "http://magazine.kpl-services.example/webservice/v1/";

    explicit KPLMagazineFeedHTTPClient(ns::URL baseURL) : net::HTTPClient(std::move(baseURL)) {}
    static std::shared_ptr<KPLMagazineFeedHTTPClient> sharedClient();
};
