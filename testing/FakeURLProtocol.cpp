/*
 * Turns a started load into callbacks on the main run loop, with one process-wide state holding
 * answers, waiting requests and counters. startLoading() records the request and looks for an
 * answer; if it finds one it goes straight to deliver(), otherwise it leaves a Pending that the
 * test answers later, which leads to the same deliver(). deliver() builds the whole list of client
 * callbacks at once, and scheduleStep() runs one per pass until the list ends or the load is
 * stopped. Install before loading, since install() discards the state it finds.
 */
#include "testing/FakeURLProtocol.h"

#include <algorithm>
#include <map>

#include "platform/foundation/Fatal.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/net/HTTPURLProtocol.h"
#include "platform/net/URLError.h"

namespace testing {

namespace {

struct State {
    std::map<std::string, FakeURLProtocol::Answer> exact;
    std::map<std::string, FakeURLProtocol::Answer> prefixes;
    std::function<std::optional<FakeURLProtocol::Answer>(const net::URLRequest&)> responder;
    // Entries that were answered or stopped stay here until the next pendingRequests() call sweeps
    // them out.
    std::vector<std::shared_ptr<FakeURLProtocol::Pending>> pending;
    std::vector<net::URLRequest> requests;
    int loading = 0;
    int maximumLoading = 0;
    int stopped = 0;
};

// Registers the reset once, on the first use of state(). Capturing `this` is sound because the
// only Holder is a function-local static, which stays at one address until the process exits.
struct Holder {
    State state;
    Holder() {
        ns::registerSharedInstanceReset([this] { state = State(); });
    }
};

State& state() {
    static Holder holder;
    return holder.state;
}

// The state has no lock, so the calls that begin or answer a load insist on the main thread.
void requireMainThread() {
    if (!ns::RunLoop::isMainThread()) ns::fatal("testing::FakeURLProtocol", "used off the main thread");
}

std::optional<FakeURLProtocol::Answer> cannedAnswer(const net::URLRequest& request) {
    State& s = state();
    const std::string& url = request.url().absoluteString();
    if (auto found = s.exact.find(url); found != s.exact.end()) return found->second;
    const FakeURLProtocol::Answer* best = nullptr;
    std::size_t bestLength = 0;
    for (const auto& [prefix, answer] : s.prefixes) {
        // Keys are distinct, so two prefixes of one URL differ in length and there is no tie to
        // break; >= rather than > lets an empty prefix match as well, as a catch-all.
        if (url.starts_with(prefix) && prefix.size() >= bestLength) {
            best = &answer;
            bestLength = prefix.size();
        }
    }
    if (best) return *best;
    if (s.responder) return s.responder(request);
    return std::nullopt;
}

}  // namespace

FakeURLProtocol::Answer FakeURLProtocol::Answer::text(std::string body, int status, std::string contentType) {
    Answer answer;
    answer.status = status;
    answer.body = std::move(body);
    answer.headers.set("Content-Type", contentType);
    return answer;
}

FakeURLProtocol::Answer FakeURLProtocol::Answer::data(std::string bytes, std::string contentType) {
    return text(std::move(bytes), 200, std::move(contentType));
}

FakeURLProtocol::Answer FakeURLProtocol::Answer::failure(std::int64_t urlErrorCode) {
    Answer answer;
    answer.error = net::makeURLError(urlErrorCode, "");
    return answer;
}

const net::URLRequest& FakeURLProtocol::Pending::request() const { return request_; }

// A load that was destroyed counts as stopped, because the weak pointer no longer locks.
bool FakeURLProtocol::Pending::isWaiting() const {
    auto protocol = protocol_.lock();
    return !answered_ && protocol && !protocol->stopped_;
}

bool FakeURLProtocol::Pending::isStopped() const {
    auto protocol = protocol_.lock();
    return !protocol || protocol->stopped_;
}

void FakeURLProtocol::Pending::answer(Answer answer) {
    requireMainThread();
    // Only the first answer counts. The flag is set before delivery, so isWaiting() turns false at
    // once although the client hears nothing until a later run loop pass.
    if (answered_) return;
    answered_ = true;
    // If the load was stopped meanwhile, the steps are still queued, but scheduleStep() drops them
    // before the first one runs.
    if (auto protocol = protocol_.lock()) protocol->deliver(std::move(answer));
}

void FakeURLProtocol::install() {
    requireMainThread();
    state() = State();
    net::HTTPURLProtocol::setLoopbackOnly(true);
    net::URLProtocol::registerClass<FakeURLProtocol>();
}

void FakeURLProtocol::uninstall() {
    net::URLProtocol::unregisterClass<FakeURLProtocol>();
    state() = State();
}

void FakeURLProtocol::respond(const std::string& url, Answer answer) { state().exact[url] = std::move(answer); }

void FakeURLProtocol::respondToPrefix(const std::string& prefix, Answer answer) {
    state().prefixes[prefix] = std::move(answer);
}

void FakeURLProtocol::respondWith(std::function<std::optional<Answer>(const net::URLRequest&)> responder) {
    state().responder = std::move(responder);
}

std::vector<std::shared_ptr<FakeURLProtocol::Pending>> FakeURLProtocol::pendingRequests() {
    auto& pending = state().pending;
    // Sweeps the stored list itself, then returns a copy, so a caller can start or answer loads
    // while going through the result.
    std::erase_if(pending, [](const auto& p) { return !p->isWaiting(); });
    return pending;
}

bool FakeURLProtocol::answerPending(const std::string& url, Answer answer) {
    for (const auto& pending : pendingRequests()) {
        if (pending->request().url().absoluteString() == url) {
            pending->answer(std::move(answer));
            return true;
        }
    }
    return false;
}

std::vector<net::URLRequest> FakeURLProtocol::requests() { return state().requests; }

int FakeURLProtocol::requestCount(const std::string& url) {
    const auto& requests = state().requests;
    return static_cast<int>(std::count_if(requests.begin(), requests.end(),
                                          [&](const net::URLRequest& r) { return r.url().absoluteString() == url; }));
}

int FakeURLProtocol::totalRequestCount() { return static_cast<int>(state().requests.size()); }
int FakeURLProtocol::loadsInProgress() { return state().loading; }
int FakeURLProtocol::maximumLoadsInProgress() { return state().maximumLoading; }
int FakeURLProtocol::stoppedLoadCount() { return state().stopped; }

bool FakeURLProtocol::canInitWithRequest(const net::URLRequest&) { return true; }

FakeURLProtocol::FakeURLProtocol(net::URLRequest request, std::weak_ptr<net::URLProtocolClient> client)
    : net::URLProtocol(std::move(request), std::move(client)) {}

FakeURLProtocol::~FakeURLProtocol() {
    // Covers a load released without finishing or being stopped: it leaves the in-progress count
    // but does not add to the stopped count.
    if (loading_) --state().loading;
}

void FakeURLProtocol::startLoading() {
    requireMainThread();
    // A repeated start, or a start after a stop, is ignored and not recorded.
    if (loading_ || stopped_) return;
    State& s = state();
    // Recorded and counted before the answer is looked up, so a responder that asks for
    // requestCount() already sees the current request included.
    s.requests.push_back(request());
    loading_ = true;
    ++s.loading;
    s.maximumLoading = std::max(s.maximumLoading, s.loading);
    if (auto answer = cannedAnswer(request())) {
        deliver(std::move(*answer));
        return;
    }
    pending_ = std::shared_ptr<Pending>(new Pending(request()));
    // The Pending refers back weakly; the load owns it through pending_, and a strong reference
    // here would keep both alive forever.
    pending_->protocol_ = sharedAs<FakeURLProtocol>();
    s.pending.push_back(pending_);
}

void FakeURLProtocol::stopLoading() {
    // The final steps set stopped_ before they call the client, so a stopLoading() made from that
    // callback, or after it, returns here and is not counted as a stopped load.
    if (stopped_) return;
    stopped_ = true;
    if (loading_) {
        ++state().stopped;
        finishLoad();
    }
}

// Clearing loading_ makes this idempotent: the count drops once per load, and the destructor then
// leaves it alone.
void FakeURLProtocol::finishLoad() {
    if (!loading_) return;
    loading_ = false;
    --state().loading;
}

// Builds the complete list of steps up front and queues the first. Steps receive the load as a
// parameter instead of capturing it, so the queue does not keep a released load alive.
void FakeURLProtocol::deliver(Answer answer) {
    // One event per pass of the main run loop; each step checks the load was not stopped.
    auto weak = std::weak_ptr<FakeURLProtocol>(sharedAs<FakeURLProtocol>());
    auto steps = std::make_shared<Steps>();
    if (answer.error) {
        auto error = *answer.error;
        // A canned failure is made before its request is known, so the request's URL is filled in
        // here. An error that already names a failing URL, or is from another domain, passes
        // through unchanged.
        if (!error.userInfo().count(ns::kURLErrorFailingURLStringErrorKey) && error.domain() == ns::kURLErrorDomain) {
            error = net::makeURLError(error.code(), request().url().absoluteString(), error.localizedDescription());
        }
        steps->push_back([error](FakeURLProtocol& p) {
            p.stopped_ = true;
            // The load leaves the count before the client is told, so a client that starts its
            // next load from the callback does not push maximumLoadsInProgress() up by one.
            p.finishLoad();
            if (auto c = p.client()) c->URLProtocolDidFailWithError(p, error);
        });
    } else {
        std::vector<std::string> chunks = answer.chunks;
        // An empty body yields no piece at all: the client gets the response and then the finish,
        // with no data callback between.
        if (chunks.empty() && !answer.body.empty()) chunks.push_back(answer.body);
        std::size_t length = 0;
        for (const auto& chunk : chunks) length += chunk.size();
        net::HTTPHeaders headers = answer.headers;
        // The announced length is the sum of the pieces: chunks of 3 and 4 bytes give "7". A
        // Content-Length already in the answer is kept, even if it differs.
        if (answer.announceLength && !headers.contains("Content-Length")) headers.set("Content-Length", std::to_string(length));
        // The request's longest body, as the http handler keeps it: an announced length over it
        // fails before the response, a body that grows past it fails once it does.
        const auto limit = request().maximumBodyLength();
        // A body of exactly the limit passes. The comparison uses the real size of the pieces, not
        // the value of a Content-Length header.
        const bool tooLong = limit && static_cast<std::int64_t>(length) > *limit;
        auto fail = [url = request().url().absoluteString()](FakeURLProtocol& p) {
            p.stopped_ = true;
            p.finishLoad();
            if (auto c = p.client()) c->URLProtocolDidFailWithError(p, net::makeURLError(ns::kURLErrorDataLengthExceedsMaximum, url));
        };
        // Only the presence of the header matters here; the failure is then the sole event, with
        // no response before it.
        if (tooLong && headers.contains("Content-Length")) {
            steps->push_back(fail);
            scheduleStep(weak, std::move(steps), 0);
            return;
        }
        auto response = std::make_shared<net::HTTPURLResponse>(request().url(), answer.status, std::move(headers));
        steps->push_back([response](FakeURLProtocol& p) {
            if (auto c = p.client()) c->URLProtocolDidReceiveResponse(p, response, net::URLCacheStoragePolicy::Allowed);
        });
        std::int64_t delivered = 0;
        for (auto& chunk : chunks) {
            delivered += static_cast<std::int64_t>(chunk.size());
            // The piece that crosses the limit is withheld entirely. With a limit of 10 and chunks
            // of 6 and 6, the first is delivered (6), the second would make 12, so the failure
            // follows instead.
            if (tooLong && delivered > *limit) break;
            steps->push_back([bytes = ns::Data(chunk.begin(), chunk.end())](FakeURLProtocol& p) {
                if (auto c = p.client()) c->URLProtocolDidLoadData(p, bytes);
            });
        }
        if (tooLong) {
            steps->push_back(fail);
        } else {
            steps->push_back([](FakeURLProtocol& p) {
                p.stopped_ = true;
                p.finishLoad();
                if (auto c = p.client()) c->URLProtocolDidFinishLoading(p);
            });
        }
    }
    scheduleStep(weak, std::move(steps), 0);
}

// Queues one step and, once it has run, the next, so other loads and test code get their turn in
// between.
void FakeURLProtocol::scheduleStep(std::weak_ptr<FakeURLProtocol> weak, std::shared_ptr<const Steps> steps, std::size_t index) {
    ns::RunLoop::main().perform([weak = std::move(weak), steps = std::move(steps), index]() mutable {
        auto protocol = weak.lock();
        // Checked on each pass, because the client may have stopped or released the load since the
        // step was queued. The locked pointer keeps the load alive while its step runs, even if
        // the callback drops the last other reference.
        if (!protocol || protocol->stopped_ || index >= steps->size()) return;
        (*steps)[index](*protocol);
        if (index + 1 < steps->size()) scheduleStep(std::move(weak), std::move(steps), index + 1);
    });
}

}  // namespace testing
