/*
 * Stands between the loading system and a second, ordinary http connection. startLoading rewrites
 * the address and headers and opens that connection with this object as its delegate; the delegate
 * methods then pass the answer, data and outcome on to the protocol's client. connection_ is set
 * only while a load is under way, and stopLoading and the destructor rely on that to decide
 * whether there is anything to cancel.
 */
#include "Classes/networking/KPLRefererURLProtocol.h"

#include <atomic>

#include "Classes/networking/KPLDownloadLimits.h"
#include "Classes/services/KPLParameters.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/net/URLError.h"

namespace {

// Remembers whether the class is registered. The reset hook keeps a pointer to this object, so it
// must stay at one address, which the function-local static below ensures.
struct Registration {
    std::atomic<bool> registered{false};
    Registration() {
        // The loading system forgets its registrations at a reset; so does this flag.
        ns::registerSharedInstanceReset([this] { registered = false; });
    }
};

Registration& registration() {
    static Registration instance;
    return instance;
}

}  // namespace

void KPLRefererURLProtocol::registerIfNeeded() {
    // The exchange tests and sets in one step, so of two callers only the one that finds false
    // registers.
    if (registration().registered.exchange(true)) return;
    net::URLProtocol::registerClass<KPLRefererURLProtocol>();
}

bool KPLRefererURLProtocol::canInitWithRequest(const net::URLRequest& request) {
    const auto& scheme = request.url().scheme();
    return scheme && !scheme->empty() && ns::equalsIgnoringCase(*scheme, "kplhttp");
}

std::string KPLRefererURLProtocol::httpAddressForAddress(const std::string& address) {
    static constexpr std::string_view kTarget = "kplhttp://";
    std::string result;
    std::size_t start = 0;
    for (std::size_t i = 0; i + kTarget.size() <= address.size();) {
        if (ns::equalsIgnoringCase(std::string_view(address).substr(i, kTarget.size()), kTarget)) {
            result.append(address, start, i - start);
            result += "http://";
            i += kTarget.size();
            start = i;
        } else {
            ++i;
        }
    }
    result.append(address, start, std::string::npos);
    return result;
}

KPLRefererURLProtocol::KPLRefererURLProtocol(net::URLRequest request, std::weak_ptr<net::URLProtocolClient> client)
    : net::URLProtocol(std::move(request), std::move(client)) {}

KPLRefererURLProtocol::~KPLRefererURLProtocol() {
    if (connection_) connection_->cancel();
}

void KPLRefererURLProtocol::startLoading() {
    // A repeated start drops the earlier connection first, so that two loads never feed the same
    // client.
    if (connection_) {
        connection_->cancel();
        connection_.reset();
    }
    // Working on a copy keeps the request's other settings and leaves the original, with its
    // private scheme, unchanged.
    net::URLRequest copy = request();
    const auto host = KPLParameters::parameterForKey("KPLBaseHost").toString().value_or("");
    copy.setValueForHTTPHeaderField("Referer", "iphone." + host);
    copy.setMaximumBodyLength(KPLBodyImageMaximumBodyLength);
    const std::string address = httpAddressForAddress(request().url().absoluteString());
    auto url = ns::URL::withString(address);
    if (!url) {
        if (auto c = client()) c->URLProtocolDidFailWithError(*this, net::makeURLError(ns::kURLErrorBadURL, address));
        return;
    }
    copy.setURL(*url);
    std::shared_ptr<net::URLConnectionDelegate> delegate = sharedAs<KPLRefererURLProtocol>();
    connection_ = net::URLConnection::connectionWithRequest(copy, delegate);
}

void KPLRefererURLProtocol::stopLoading() {
    if (!connection_) return;
    connection_->cancel();
    connection_.reset();
}

void KPLRefererURLProtocol::connectionDidReceiveResponse(net::URLConnection&,
                                                         const std::shared_ptr<const net::URLResponse>& response) {
    if (auto c = client()) c->URLProtocolDidReceiveResponse(*this, response, net::URLCacheStoragePolicy::NotAllowed);
}

void KPLRefererURLProtocol::connectionDidReceiveData(net::URLConnection&, const ns::Data& data) {
    if (auto c = client()) c->URLProtocolDidLoadData(*this, data);
}

void KPLRefererURLProtocol::connectionDidFinishLoading(net::URLConnection&) {
    // Cleared before the client is told, so a stopLoading called from within the client's handler
    // finds nothing to cancel. The failure path keeps the same order.
    connection_.reset();
    if (auto c = client()) c->URLProtocolDidFinishLoading(*this);
}

void KPLRefererURLProtocol::connectionDidFailWithError(net::URLConnection&, const ns::Error& error) {
    connection_.reset();
    if (auto c = client()) c->URLProtocolDidFailWithError(*this, error);
}
