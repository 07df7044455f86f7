#pragma once
// host::RequestLog: the program's `-v`: every http and https load is written to a stream (standard
// error in the program) when it starts, "GET http://...", and when it is answered, "200 http://..."
// (or "failed -1004 http://...: <the error's text>" when it fails, "redirect 302 http://..." for a
// redirect). A loader's note on a load that came to nothing (net::LoadNotes) is a line too, "<what>
// http://...: <why>". Each line starts with the program clock's time of day (UTC), "[15:04:05.250] ",
// which moves with the script's `wait` and `background`, not with the wall clock.
//
// It is a URL protocol handler that takes every http and https request and loads it through the
// built-in handler, passing every event on unchanged; so the application sees the same loads with
// or without it. Main thread only (as every URL protocol); `install` before loads start.
#include <iosfwd>

#include "platform/net/URLProtocol.h"

namespace host {

class RequestLog final : public net::URLProtocol, public net::URLProtocolClient {
public:
    NS_CLASS_NAME(HostRequestLog)

    // Registers the handler; lines go to `out`, which must outlive the loads.
    static void install(std::ostream& out);
    static void uninstall();

    static bool canInitWithRequest(const net::URLRequest& request);
    static net::URLRequest canonicalRequestForRequest(const net::URLRequest& request) { return request; }

    RequestLog(net::URLRequest request, std::weak_ptr<net::URLProtocolClient> client);
    ~RequestLog() override;
    void startLoading() override;
    void stopLoading() override;

private:
    void URLProtocolWasRedirectedToRequest(net::URLProtocol& protocol, const net::URLRequest& request,
                                           const std::shared_ptr<const net::URLResponse>& redirectResponse) override;
    void URLProtocolDidReceiveResponse(net::URLProtocol& protocol, const std::shared_ptr<const net::URLResponse>& response,
                                       net::URLCacheStoragePolicy policy) override;
    void URLProtocolDidLoadData(net::URLProtocol& protocol, const ns::Data& data) override;
    void URLProtocolDidFinishLoading(net::URLProtocol& protocol) override;
    void URLProtocolDidFailWithError(net::URLProtocol& protocol, const ns::Error& error) override;

    std::shared_ptr<net::URLProtocol> inner_;
    bool stopped_ = false;
};

}  // namespace host
