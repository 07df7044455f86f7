#pragma once
// A GET request of the demo server's tests from a target such as "/xml/photos/?type=album".
#include <string>

#include "platform/host/LoopbackHTTPServer.h"

namespace hosttest {

inline host::LoopbackHTTPServer::Request request(const std::string& target) {
    host::LoopbackHTTPServer::Request r;
    r.method = "GET";
    auto mark = target.find('?');
    r.path = target.substr(0, mark);
    if (mark != std::string::npos) r.query = target.substr(mark + 1);
    return r;
}

}  // namespace hosttest
