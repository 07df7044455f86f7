/*
 * Logs http and https loads by standing between the loading system and the built-in handler. Each
 * RequestLog makes an inner HTTPURLProtocol with itself as the client, so events come back here,
 * are written where they matter, and go on to the real client. All instances and the load-notes
 * listener share one output stream, set by install and cleared by uninstall.
 */
#include "platform/host/RequestLog.h"

#include <cmath>
#include <cstdio>
#include <ostream>

#include "platform/foundation/Clock.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/net/HTTPURLProtocol.h"
#include "platform/net/LoadNotes.h"

namespace host {
namespace {

// Not owned. Null means no log is installed, and writeLine then does nothing.
std::ostream* gOut = nullptr;

// The program's clock (which moves with the script, not the wall clock), as hours, minutes and
// seconds of the UTC day.
std::string clockTime() {
    double now = ns::Clock::current().now();
    auto milliseconds = static_cast<long long>(std::floor(now * 1000));
    // The second remainder keeps times before the epoch in range: -0.5 s is -500 ms, which becomes
    // 86,399,500 and prints as 23:59:59.500.
    long long inDay = ((milliseconds % 86'400'000) + 86'400'000) % 86'400'000;
    char text[32];
    // Division and remainder run left to right: 54,245,250 ms gives 15 hours, 904 % 60 = 4
    // minutes, 54,245 % 60 = 5 seconds and 250 ms.
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld", inDay / 3'600'000, inDay / 60'000 % 60, inDay / 1000 % 60,
                  inDay % 1000);
    return text;
}

void writeLine(const std::string& line) {
    if (gOut) *gOut << "[" << clockTime() << "] " << line << '\n' << std::flush;
}

}  // namespace

void RequestLog::install(std::ostream& out) {
    // Set before the handler is registered, so the first load already has a stream to write to.
    gOut = &out;
    net::URLProtocol::registerClass<RequestLog>();
    // A loader's word on why a load came to nothing, with its URL, as the failures are.
    net::LoadNotes::setListener([](const std::string& what, const ns::URL& url, const std::string& why) {
        writeLine(what + " " + url.absoluteString() + ": " + why);
    });
}

void RequestLog::uninstall() {
    net::URLProtocol::unregisterClass<RequestLog>();
    net::LoadNotes::setListener(nullptr);
    // A load still running after this goes on passing its events to its client, but writes no more
    // lines.
    gOut = nullptr;
}

bool RequestLog::canInitWithRequest(const net::URLRequest& request) {
    return net::HTTPURLProtocol::canInitWithRequest(request);
}

RequestLog::RequestLog(net::URLRequest request, std::weak_ptr<net::URLProtocolClient> client)
    : net::URLProtocol(std::move(request), std::move(client)) {}

// The inner handler's own destructor cancels a transfer still running.
RequestLog::~RequestLog() = default;

void RequestLog::startLoading() {
    // Written before the inner handler starts, so this line precedes any answer.
    writeLine(request().httpMethod() + " " + request().url().absoluteString());
    auto self = std::static_pointer_cast<net::URLProtocolClient>(sharedAs<RequestLog>());
    // Made directly, not looked up among the registered classes, where this class would take the
    // same request again.
    inner_ = std::make_shared<net::HTTPURLProtocol>(request(), self);
    inner_->startLoading();
}

void RequestLog::stopLoading() {
    if (stopped_) return;
    stopped_ = true;
    // There is no inner handler if the load is stopped before it was started.
    if (inner_) inner_->stopLoading();
}

void RequestLog::URLProtocolWasRedirectedToRequest(net::URLProtocol&, const net::URLRequest& request,
                                                   const std::shared_ptr<const net::URLResponse>& redirectResponse) {
    auto http = std::dynamic_pointer_cast<const net::HTTPURLResponse>(redirectResponse);
    // `this->` is needed because the parameter hides request(): the member is the address left,
    // the parameter the new one.
    writeLine("redirect " + (http ? std::to_string(http->statusCode()) + " " : std::string()) +
              this->request().url().absoluteString() + " to " + request.url().absoluteString());
    // Passes *this, not the inner handler, as the sender. If the client is gone, the event is
    // dropped.
    if (auto out = client()) out->URLProtocolWasRedirectedToRequest(*this, request, redirectResponse);
}

void RequestLog::URLProtocolDidReceiveResponse(net::URLProtocol&, const std::shared_ptr<const net::URLResponse>& response,
                                               net::URLCacheStoragePolicy policy) {
    auto http = std::dynamic_pointer_cast<const net::HTTPURLResponse>(response);
    writeLine((http ? std::to_string(http->statusCode()) : std::string("answer")) + " " +
              request().url().absoluteString());
    if (auto out = client()) out->URLProtocolDidReceiveResponse(*this, response, policy);
}

void RequestLog::URLProtocolDidLoadData(net::URLProtocol&, const ns::Data& data) {
    if (auto out = client()) out->URLProtocolDidLoadData(*this, data);
}

void RequestLog::URLProtocolDidFinishLoading(net::URLProtocol&) {
    if (auto out = client()) out->URLProtocolDidFinishLoading(*this);
}

void RequestLog::URLProtocolDidFailWithError(net::URLProtocol&, const ns::Error& error) {
    // A load that breaks off after its response has two lines, the status and then this one.
    writeLine("failed " + std::to_string(error.code()) + " " + request().url().absoluteString() + ": " +
              error.localizedDescription());
    if (auto out = client()) out->URLProtocolDidFailWithError(*this, error);
}

}  // namespace host
