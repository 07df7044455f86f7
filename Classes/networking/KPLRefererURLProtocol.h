#pragma once
// KPLRefererURLProtocol: the handler of the private scheme "kplhttp", under which article pages
// load their images: each such request is loaded as http (every "kplhttp://" of the address,
// in any case, becomes "http://") with the header "Referer" = "iphone." followed by the parameter
// "KPLBaseHost" as stored, and its answer is passed on with a policy that forbids caching it. The
// load takes at most KPLBodyImageMaximumBodyLength (8 MB) in place of the longest body its
// request asks (the web view's 4 MB): that is the limit that holds for an article's pictures.
//
// Threads: `registerIfNeeded` and the loads run on the main thread. The registration is dropped by
// ns::resetSharedInstances() (tests), after which `registerIfNeeded` registers again.
#include <memory>
#include <string>

#include "platform/net/URLConnection.h"
#include "platform/net/URLProtocol.h"

class KPLRefererURLProtocol final : public net::URLProtocol, public net::URLConnectionDelegate {
public:
    NS_CLASS_NAME(KPLRefererURLProtocol)

    // Registers the class with the URL loading system the first time; later calls do nothing.
    static void registerIfNeeded();

    static bool canInitWithRequest(const net::URLRequest& request);
    static net::URLRequest canonicalRequestForRequest(const net::URLRequest& request) { return request; }
    // The address with every "kplhttp://" (any case) made "http://".
    static std::string httpAddressForAddress(const std::string& address);

    KPLRefererURLProtocol(net::URLRequest request, std::weak_ptr<net::URLProtocolClient> client);
    ~KPLRefererURLProtocol() override;

    void startLoading() override;
    void stopLoading() override;

    void connectionDidReceiveResponse(net::URLConnection&, const std::shared_ptr<const net::URLResponse>& response) override;
    void connectionDidReceiveData(net::URLConnection&, const ns::Data& data) override;
    void connectionDidFinishLoading(net::URLConnection&) override;
    void connectionDidFailWithError(net::URLConnection&, const ns::Error& error) override;

private:
    std::shared_ptr<net::URLConnection> connection_;
};
