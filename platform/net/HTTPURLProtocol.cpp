/*
 * Runs one http or https load per handler. startLoading copies the request and the shared
 * configuration into a transfer; the transport reports to an observer, which posts each event to
 * the main run loop, where the handle methods turn it into client calls. A redirect answer is held
 * back until completion, so that the client can follow or refuse it. Two process-wide records
 * stand behind this, each under its own mutex: the configuration, and the map of loads in flight
 * through which they can be cancelled together. Once a handler is stopped, events still queued for
 * it are dropped.
 */
#include "platform/net/HTTPURLProtocol.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <map>
#include <mutex>

#include "platform/foundation/Fatal.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/net/CurlTransport.h"
#include "platform/net/URLError.h"

namespace net {

namespace {

// Process-wide settings. startLoading copies what it needs under the mutex, so a later change of a
// mapping, cap or certificate leaves a running transfer as it was.
struct Configuration {
    std::mutex mutex;
    std::vector<HTTPURLProtocol::HostMapping> mappings;
    std::int64_t maximumBodyLength = HTTPURLProtocol::kDefaultMaximumBodyLength;
    bool loopbackOnly = false;
    bool cancelsLoads = false;
    std::string additionalCACertificates;

    Configuration() {
        // Host mappings, the body cap and the trusted certificates are per test; the loopback-only
        // switch stays as set.
        ns::registerSharedInstanceReset([this] {
            std::lock_guard lock(mutex);
            mappings.clear();
            maximumBodyLength = HTTPURLProtocol::kDefaultMaximumBodyLength;
            additionalCACertificates.clear();
            cancelsLoads = false;
        });
    }
};

// Built on first use, which the language makes thread-safe for a local static, so the reset hook
// is registered once.
Configuration& configuration() {
    static Configuration instance;
    return instance;
}

// How long past a load's deadline the transport gets to report its time-out.
constexpr double kDeadlineGrace = 2;
// The furthest deadline taken as it is (30 days); a later one, however large, counts as that, so
// that no clock sum overflows.
constexpr double kFurthestDeadline = 30 * 24 * 3600;

// Judges the text alone, without a name lookup: a name other than "localhost" is not loopback
// here, even if it would resolve to 127.0.0.1.
bool isLoopbackHost(std::string_view host) {
    if (ns::equalsIgnoringCase(host, "localhost") || host == "::1") return true;
    // Any dotted IPv4 address of 127.0.0.0/8.
    if (!host.starts_with("127.")) return false;
    int parts = 0;
    for (std::string_view rest = host; !rest.empty();) {
        auto dot = rest.find('.');
        std::string_view part = rest.substr(0, dot);
        int value = -1;
        auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
        // Turns away names that merely begin like an address: in "127.0.0.1.example.com" the part
        // "example" is no number.
        if (error != std::errc() || end != part.data() + part.size() || value < 0 || value > 255) return false;
        ++parts;
        if (dot == std::string_view::npos) break;
        rest = rest.substr(dot + 1);
    }
    // The short form "127.1" has two parts and is not accepted.
    return parts == 4;
}

// The port that mappings are matched against: one written in the URL comes first, then 443 for
// https and 80 otherwise.
int defaultPort(const ns::URL& url) {
    if (url.port()) return *url.port();
    return ns::equalsIgnoringCase(url.scheme().value_or(""), "https") ? 443 : 80;
}

std::string hostForConnectTo(const std::string& host) {
    // IPv6 literals are written in brackets in connect-to entries.
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

// The loads started and not yet finished, for setCancelsLoads.
struct LoadsInFlight {
    std::mutex mutex;
    // Weak, so that the map keeps no handler alive. The raw pointer as key lets a destructor
    // remove its entry, when the weak pointer can no longer be locked.
    std::map<const HTTPURLProtocol*, std::weak_ptr<HTTPURLProtocol>> loads;
};

LoadsInFlight& loadsInFlight() {
    // Never destroyed: a handler may be released during exit.
    static auto* loads = new LoadsInFlight();
    return *loads;
}

// Erasing an absent key does nothing, so a handler stopped before it was started may come here
// too.
void forgetLoad(const HTTPURLProtocol* protocol) {
    LoadsInFlight& l = loadsInFlight();
    std::lock_guard lock(l.mutex);
    l.loads.erase(protocol);
}

}  // namespace

// Receives the transport thread's events and hands them to the handler on the main run loop.
class detail::HTTPTransferObserver final : public CurlTransferObserver {
public:
    // Held weakly, so that a transfer does not keep alive a handler its client has let go; events
    // posted for it then do nothing.
    explicit HTTPTransferObserver(std::weak_ptr<HTTPURLProtocol> protocol) : protocol_(std::move(protocol)) {}

    void transferDidReceiveHeaders(int statusCode, HTTPHeaders headers) override {
        ns::RunLoop::main().perform([p = protocol_, statusCode, headers = std::move(headers)]() mutable {
            if (auto protocol = p.lock()) protocol->handleHeaders(statusCode, std::move(headers));
        });
    }
    void transferDidReceiveData(ns::Data chunk) override {
        // Taken before the chunk is moved away. The count goes up before the delivery is queued,
        // so the main thread cannot subtract these bytes first.
        const auto size = static_cast<std::int64_t>(chunk.size());
        undelivered_->fetch_add(size);
        ns::RunLoop::main().perform([p = protocol_, chunk = std::move(chunk), undelivered = undelivered_, size]() mutable {
            if (auto protocol = p.lock()) protocol->handleData(std::move(chunk));
            // Counted down even when the handler is gone, as the bytes no longer wait. Delivery
            // resumes only on the step that crosses half the cap: with a cap of 100, going from 60
            // to 40 resumes it, going on from 40 to 20 does not.
            const std::int64_t left = undelivered->fetch_sub(size) - size;
            constexpr std::int64_t kResumeBelow = CurlTransport::kMaximumUndeliveredBytes / 2;
            if (left < kResumeBelow && left + size >= kResumeBelow) CurlTransport::shared().resumeDelivery();
        });
    }
    std::int64_t undeliveredBytes() const override { return undelivered_->load(); }
    void transferDidComplete(std::optional<ns::Error> error) override {
        ns::RunLoop::main().perform([p = protocol_, error = std::move(error)]() mutable {
            if (auto protocol = p.lock()) protocol->handleCompletion(std::move(error));
        });
    }

private:
    std::weak_ptr<HTTPURLProtocol> protocol_;
    // Shared with the queued deliveries, which may outlive the observer.
    std::shared_ptr<std::atomic<std::int64_t>> undelivered_ = std::make_shared<std::atomic<std::int64_t>>(0);
};

bool HTTPURLProtocol::canInitWithRequest(const URLRequest& request) {
    const auto& scheme = request.url().scheme();
    if (!scheme) return false;
    return ns::equalsIgnoringCase(*scheme, "http") || ns::equalsIgnoringCase(*scheme, "https");
}

HTTPURLProtocol::HTTPURLProtocol(URLRequest request, std::weak_ptr<URLProtocolClient> client)
    : URLProtocol(std::move(request), std::move(client)) {}

// A handler dropped in mid-load cancels its transfer without telling the client, and leaves the
// map before another handler can be created at the same address.
HTTPURLProtocol::~HTTPURLProtocol() {
    if (started_ && !stopped_) {
        detail::CurlTransport::shared().cancel(transfer_);
        forgetLoad(this);
    }
}

void HTTPURLProtocol::startLoading() {
    // The handler's own fields have no lock; they rely on being used on the main thread.
    if (!ns::RunLoop::isMainThread()) ns::fatal("net::HTTPURLProtocol", "startLoading off the main thread");
    if (started_) return;
    started_ = true;
    const ns::URL& url = request().url();

    detail::CurlTransferRequest transfer;
    transfer.url = url.absoluteString();
    transfer.method = request().httpMethod();
    transfer.headers = request().allHTTPHeaderFields();
    transfer.body = request().httpBody();
    transfer.timeoutInterval = request().timeoutInterval();
    // A request asking for 60 days gets 30.
    const double deadline = std::min(request().resourceTimeoutInterval(), kFurthestDeadline);
    transfer.resourceTimeoutInterval = deadline;
    transfer.minimumBytesPerSecond = request().minimumBytesPerSecond();
    transfer.minimumSpeedInterval = request().minimumSpeedInterval();

    const std::string host = url.host().value_or("");
    const int port = defaultPort(url);
    bool reachesLoopback = isLoopbackHost(host);
    bool cancelled = false;
    {
        Configuration& c = configuration();
        // One lock around all the reads, so that the load sees settings that belong together.
        std::lock_guard lock(c.mutex);
        cancelled = c.cancelsLoads;
        transfer.maximumBodyLength = request().maximumBodyLength().value_or(c.maximumBodyLength);
        transfer.loopbackOnly = c.loopbackOnly;
        transfer.additionalCACertificates = c.additionalCACertificates;
        for (const auto& m : c.mappings) {
            const bool hostMatches = m.host.empty() || ns::equalsIgnoringCase(m.host, host);
            const bool portMatches = m.port == 0 || m.port == port;
            if (!hostMatches || !portMatches) continue;
            // libcurl takes the first entry that matches; so does the loopback check.
            if (transfer.connectTo.empty()) reachesLoopback = isLoopbackHost(m.address);
            transfer.connectTo.push_back(hostForConnectTo(m.host) + ":" + (m.port ? std::to_string(m.port) : "") + ":" +
                                         hostForConnectTo(m.address) + ":" +
                                         (m.addressPort ? std::to_string(m.addressPort) : ""));
        }
    }
    // Settling stops waiting for a load some time after its deadline, should the transport not
    // have ended it by then.
    activity_ = ns::BackgroundActivity::begin(deadline > 0 ? deadline + kDeadlineGrace : 0);
    {
        LoadsInFlight& l = loadsInFlight();
        std::lock_guard lock(l.mutex);
        // Entered even for a load about to be refused: its failure is only queued below, and until
        // that runs setCancelsLoads can still find and end it.
        l.loads.insert_or_assign(this, sharedAs<HTTPURLProtocol>());
    }
    std::optional<ns::Error> refusal;
    if (cancelled) {
        refusal = makeURLError(ns::kURLErrorCancelled, transfer.url);
    } else if (transfer.loopbackOnly && !reachesLoopback) {
        // Refused before any name lookup, so a test never sends a query off the machine.
        refusal = makeURLError(ns::kURLErrorNotConnectedToInternet, transfer.url, "Only loopback addresses may be reached.");
    }
    if (refusal) {
        auto self = sharedAs<HTTPURLProtocol>();
        // Posted rather than reported at once, so that the client does not hear of the failure
        // from inside startLoading. If the load is stopped before this runs, handleCompletion
        // drops it.
        ns::RunLoop::main().perform([weak = std::weak_ptr<HTTPURLProtocol>(self), refusal = std::move(*refusal)] {
            if (auto protocol = weak.lock()) protocol->handleCompletion(refusal);
        });
        return;
    }
    auto observer = std::make_shared<detail::HTTPTransferObserver>(sharedAs<HTTPURLProtocol>());
    // Events wait for the main run loop, which is busy with this call, so transfer_ is set before
    // the first one is handled. A refused load never gets here and keeps 0, which stopLoading and
    // setCancelsLoads take as nothing to cancel.
    transfer_ = detail::CurlTransport::shared().start(std::move(transfer), std::move(observer));
}

// Silent towards the client, and harmless when repeated or when the load has already ended.
void HTTPURLProtocol::stopLoading() {
    if (stopped_) return;
    if (started_ && transfer_) detail::CurlTransport::shared().cancel(transfer_);
    finish();
}

// Normal ends, failures and stops all pass through here, so stopped_ also means finished.
void HTTPURLProtocol::finish() {
    stopped_ = true;
    activity_.end();
    forgetLoad(this);
}

void HTTPURLProtocol::setCancelsLoads(bool cancels) {
    if (!ns::RunLoop::isMainThread()) ns::fatal("net::HTTPURLProtocol", "setCancelsLoads off the main thread");
    {
        Configuration& c = configuration();
        std::lock_guard lock(c.mutex);
        // Set before the sweep below, so that a load a client starts on hearing of a failure is
        // refused as well, although the list gathered here does not hold it.
        c.cancelsLoads = cancels;
    }
    if (!cancels) return;
    std::vector<std::shared_ptr<HTTPURLProtocol>> loads;
    {
        LoadsInFlight& l = loadsInFlight();
        std::lock_guard lock(l.mutex);
        // Strong references are gathered under the lock and used after it is released: fail
        // reaches forgetLoad, which takes this same mutex and erases from the map being walked.
        for (const auto& [key, load] : l.loads) {
            if (auto protocol = load.lock()) loads.push_back(std::move(protocol));
        }
    }
    for (const auto& protocol : loads) {
        // A client told of an earlier one may have stopped this one meanwhile.
        if (protocol->stopped_ || protocol->request().isWaitedForAtExit()) continue;
        if (protocol->transfer_) detail::CurlTransport::shared().cancel(protocol->transfer_);
        protocol->fail(makeURLError(ns::kURLErrorCancelled, protocol->request().url().absoluteString()));
    }
}

std::optional<URLRequest> HTTPURLProtocol::redirectRequest(int statusCode, const HTTPHeaders& headers) const {
    // Other 3xx codes, such as 304, count as ordinary answers even with a "Location".
    if (statusCode != 301 && statusCode != 302 && statusCode != 303 && statusCode != 307 && statusCode != 308) {
        return std::nullopt;
    }
    auto location = headers.value("Location");
    if (!location || location->empty()) return std::nullopt;
    auto target = ns::URL::withStringRelativeTo(*location, request().url());
    if (!target) return std::nullopt;
    URLRequest next = request();
    next.setURL(*target);
    const bool post = request().httpMethod() == "POST";
    // A POST answered by 302 goes on as GET without a body, while a PUT answered by 302 stays a
    // PUT with its body. After a 303 the PUT becomes a GET too, but HEAD stays HEAD. The content
    // fields go because they described the dropped body.
    if (statusCode == 303 || ((statusCode == 301 || statusCode == 302) && post)) {
        if (request().httpMethod() != "HEAD") next.setHTTPMethod("GET");
        next.setHTTPBody({});
        next.setValueForHTTPHeaderField("Content-Type", std::nullopt);
        next.setValueForHTTPHeaderField("Content-Length", std::nullopt);
    }
    return next;
}

void HTTPURLProtocol::handleHeaders(int statusCode, HTTPHeaders headers) {
    if (stopped_) return;
    // Worked out before the headers are moved into the response. Whether redirect_ is set then
    // decides the route of the rest: body chunks are buffered instead of passed on, and response_
    // waits for handleCompletion.
    redirect_ = redirectRequest(statusCode, headers);
    response_ = std::make_shared<HTTPURLResponse>(request().url(), statusCode, std::move(headers));
    if (redirect_) return;  // reported at the end, with the body kept in case the client refuses it
    if (auto c = client()) c->URLProtocolDidReceiveResponse(*this, response_, URLCacheStoragePolicy::Allowed);
}

void HTTPURLProtocol::handleData(ns::Data chunk) {
    if (stopped_) return;
    if (redirect_) {
        redirectBody_.insert(redirectBody_.end(), chunk.begin(), chunk.end());
        return;
    }
    if (auto c = client()) c->URLProtocolDidLoadData(*this, chunk);
}

void HTTPURLProtocol::fail(const ns::Error& error) {
    // Closed before the client is told, so a stopLoading from inside its callback finds nothing
    // left to do.
    finish();
    if (auto c = client()) c->URLProtocolDidFailWithError(*this, error);
}

void HTTPURLProtocol::handleCompletion(std::optional<ns::Error> error) {
    if (stopped_) return;
    // The client may drop its last reference to this handler while we report.
    auto self = sharedAs<HTTPURLProtocol>();
    // An error outranks a pending redirect: if the body of a 302 breaks off, the client gets the
    // failure and is not asked to follow.
    if (error) {
        fail(*error);
        return;
    }
    auto c = client();
    if (redirect_ && c) {
        // A client that follows stops this handler during the call. If it does not, the withheld
        // answer is replayed as an ordinary one: response, body, finish. stopped_ is read again
        // after each call, since the client may stop the load in any of them.
        c->URLProtocolWasRedirectedToRequest(*this, *redirect_, response_);
        if (stopped_) return;  // the client follows the redirect
        c->URLProtocolDidReceiveResponse(*this, response_, URLCacheStoragePolicy::Allowed);
        if (stopped_) return;
        if (!redirectBody_.empty()) c->URLProtocolDidLoadData(*this, redirectBody_);
        if (stopped_) return;
    }
    // Done even when no client is left, so that the activity ends.
    finish();
    if (c) c->URLProtocolDidFinishLoading(*this);
}

std::optional<HTTPURLProtocol::HostMapping> HTTPURLProtocol::parseHostMapping(std::string_view text) {
    // The address part may be a bracketed IPv6 literal, so split from both ends.
    auto parsePort = [](std::string_view s, bool allowEmpty) -> std::optional<int> {
        // An empty port becomes 0, the "any port" of a mapping; a written "0" is refused.
        if (s.empty()) return allowEmpty ? std::optional<int>(0) : std::nullopt;
        int value = 0;
        auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
        if (error != std::errc() || end != s.data() + s.size() || value <= 0 || value > 65535) return std::nullopt;
        return value;
    };
    auto unbracket = [](std::string_view s) {
        return (s.size() >= 2 && s.front() == '[' && s.back() == ']') ? s.substr(1, s.size() - 2) : s;
    };
    // In "example.com:80:[::1]:8080" the first two colons cut off host and port, the last one cuts
    // off the address's port, and "[::1]" between them loses its brackets.
    auto first = text.find(':');
    if (first == std::string_view::npos) return std::nullopt;
    auto second = text.find(':', first + 1);
    auto last = text.rfind(':');
    if (second == std::string_view::npos || last <= second) return std::nullopt;
    HostMapping mapping;
    mapping.host = std::string(text.substr(0, first));
    auto port = parsePort(text.substr(first + 1, second - first - 1), true);
    auto address = unbracket(text.substr(second + 1, last - second - 1));
    auto addressPort = parsePort(text.substr(last + 1), true);
    if (!port || !addressPort || address.empty()) return std::nullopt;
    mapping.port = *port;
    mapping.address = std::string(address);
    mapping.addressPort = *addressPort;
    return mapping;
}

void HTTPURLProtocol::setHostMappings(std::vector<HostMapping> mappings) {
    Configuration& c = configuration();
    std::lock_guard lock(c.mutex);
    c.mappings = std::move(mappings);
}

// Goes to the end of the list, so an earlier mapping that matches the same host and port still
// wins.
void HTTPURLProtocol::addHostMapping(HostMapping mapping) {
    Configuration& c = configuration();
    std::lock_guard lock(c.mutex);
    c.mappings.push_back(std::move(mapping));
}

// Returns a copy made under the lock, so the caller can walk it while other threads change the
// list.
std::vector<HTTPURLProtocol::HostMapping> HTTPURLProtocol::hostMappings() {
    Configuration& c = configuration();
    std::lock_guard lock(c.mutex);
    return c.mappings;
}

// Used for loads whose request sets no cap of its own; the value is stored as given, without a
// range check.
void HTTPURLProtocol::setMaximumBodyLength(std::int64_t bytes) {
    Configuration& c = configuration();
    std::lock_guard lock(c.mutex);
    c.maximumBodyLength = bytes;
}

std::int64_t HTTPURLProtocol::maximumBodyLength() {
    Configuration& c = configuration();
    std::lock_guard lock(c.mutex);
    return c.maximumBodyLength;
}

void HTTPURLProtocol::setLoopbackOnly(bool loopbackOnly) {
    Configuration& c = configuration();
    std::lock_guard lock(c.mutex);
    c.loopbackOnly = loopbackOnly;
}

bool HTTPURLProtocol::isLoopbackOnly() {
    Configuration& c = configuration();
    std::lock_guard lock(c.mutex);
    return c.loopbackOnly;
}

// Replaces the earlier text instead of adding to it, so several certificates have to be passed
// together in one string.
void HTTPURLProtocol::setAdditionalCACertificates(std::string pem) {
    Configuration& c = configuration();
    std::lock_guard lock(c.mutex);
    c.additionalCACertificates = std::move(pem);
}

std::string HTTPURLProtocol::additionalCACertificates() {
    Configuration& c = configuration();
    std::lock_guard lock(c.mutex);
    return c.additionalCACertificates;
}

}  // namespace net
