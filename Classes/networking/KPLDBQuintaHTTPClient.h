#pragma once
// KPLDBQuintaHTTPClient: the shared HTTP client of the football database web service (scheme
// http, the build's fixed host, path "/webservice/"): "calendario/" and "classifica/".
// Thread-safe shared instance, reset between tests.
#include <memory>

#include "platform/net/HTTPClient.h"

class KPLDBQuintaHTTPClient final : public net::HTTPClient {
public:
    NS_CLASS_NAME(KPLDBQuintaHTTPClient)
    static constexpr const char* kBaseURLString = "http://db.kpl-services.example/webservice/";

    explicit KPLDBQuintaHTTPClient(ns::URL baseURL) : net::HTTPClient(std::move(baseURL)) {}
    static std::shared_ptr<KPLDBQuintaHTTPClient> sharedClient();
};
