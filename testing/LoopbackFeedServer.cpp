/*
 * Answers HTTP requests from a state shared between the test's threads and the server's threads.
 * Each request goes through State::handle(), which records and counts it, waits while its path is
 * held, then picks the route's handler or an error answer. One mutex guards the state, and one
 * condition variable serves arrivals, releases and shutdown alike, so waiters recheck their own
 * condition. Routes, header rules and holds are read per request, so they can change while the
 * server runs.
 */
#include "testing/LoopbackFeedServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>

namespace testing {

struct LoopbackFeedServer::State {
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    bool stopping = false;
    std::map<std::string, Handler> routes;
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> requiredHeaders;
    std::set<std::string> holds;
    // Requests blocked in a hold right now, per path; hits, by contrast, only grows.
    std::map<std::string, std::size_t> waiting;
    std::map<std::string, int> hits;
    std::vector<RecordedRequest> recorded;

    Answer handle(const RecordedRequest& seen);
};

// Runs on a server thread. The route is looked up after the hold, so a route set while the request
// waits is the one that answers it.
LoopbackFeedServer::Answer LoopbackFeedServer::State::handle(const RecordedRequest& seen) {
    Handler handler;
    bool forbidden = false;
    {
        std::unique_lock lock(mutex);
        recorded.push_back(seen);
        ++hits[seen.path];
        // Wakes waitForHits(). The request is counted before it waits, so a test can see a held
        // request arrive.
        changed.notify_all();
        if (holds.count(seen.path)) {
            ++waiting[seen.path];
            changed.notify_all();
            // The wait gives up the mutex, so other requests and test calls proceed meanwhile. If
            // the path is held again before this thread wakes, the request goes on waiting.
            changed.wait(lock, [&] { return stopping || !holds.count(seen.path); });
            --waiting[seen.path];
        }
        if (stopping) return Answer::text("", 503);
        auto route = routes.find(seen.path);
        // Copied so that it can be called after the lock is released, even if the route is
        // replaced in between.
        if (route != routes.end()) handler = route->second;
        if (auto required = requiredHeaders.find(seen.path); required != requiredHeaders.end()) {
            for (const auto& [name, value] : required->second) {
                if (seen.headers.value(name) != value) forbidden = true;
            }
        }
    }
    // The missing route is tested first, so a path with a required header but no route gives 404,
    // not 403.
    if (!handler) return Answer::text("not found", 404);
    if (forbidden) return Answer::text("forbidden", 403);
    // Called without the mutex: a handler may use the server's own members, and a slow one does
    // not block other paths. Handlers for simultaneous requests must therefore guard data they
    // share.
    return handler(seen);
}

LoopbackFeedServer::LoopbackFeedServer() : state_(std::make_shared<State>()) {
    // The callback holds its own reference to the state and none to this object, so the state
    // lasts as long as the callback does.
    server_ = std::make_unique<host::LoopbackHTTPServer>(
        [state = state_](const RecordedRequest& request) { return state->handle(request); });
}

LoopbackFeedServer::~LoopbackFeedServer() {
    {
        std::lock_guard lock(state_->mutex);
        // Must come before the server goes down: held requests wake, see the flag and answer 503
        // instead of waiting for a release that will not come.
        state_->stopping = true;
        state_->changed.notify_all();
    }
    server_.reset();
}

int LoopbackFeedServer::port() const { return server_->port(); }

std::string LoopbackFeedServer::url(const std::string& path) const { return server_->url(path); }

void LoopbackFeedServer::route(const std::string& path, Answer answer) {
    routeHandler(path, [answer = std::move(answer)](const RecordedRequest&) { return answer; });
}

void LoopbackFeedServer::routeFile(const std::string& path, const std::string& filePath, const std::string& contentType) {
    std::ifstream file(filePath, std::ios::binary);
    // A missing fixture fails here, when the route is set up, rather than as a puzzling answer
    // later. The contents are read once, so later changes to the file are not served.
    if (!file) throw std::runtime_error("LoopbackFeedServer: no fixture " + filePath);
    std::ostringstream contents;
    contents << file.rdbuf();
    Answer answer;
    answer.contentType = contentType;
    answer.body = contents.str();
    route(path, std::move(answer));
}

void LoopbackFeedServer::routeHandler(const std::string& path, Handler handler) {
    std::lock_guard lock(state_->mutex);
    state_->routes[path] = std::move(handler);
}

void LoopbackFeedServer::requireHeader(const std::string& path, const std::string& name, const std::string& value) {
    std::lock_guard lock(state_->mutex);
    // Requirements add up: a request must satisfy each one set for the path.
    state_->requiredHeaders[path].emplace_back(name, value);
}

void LoopbackFeedServer::hold(const std::string& path) {
    std::lock_guard lock(state_->mutex);
    state_->holds.insert(path);
}

void LoopbackFeedServer::release(const std::string& path) {
    std::lock_guard lock(state_->mutex);
    state_->holds.erase(path);
    // Wakes waiters of other paths too; their predicate sends them back to waiting.
    state_->changed.notify_all();
}

std::size_t LoopbackFeedServer::heldRequestCount(const std::string& path) const {
    std::lock_guard lock(state_->mutex);
    auto found = state_->waiting.find(path);
    return found == state_->waiting.end() ? 0 : found->second;
}

// Counts hits since the server was created, not since this call: after 2 earlier requests, pass 3
// to wait for the next one.
bool LoopbackFeedServer::waitForHits(const std::string& path, int count, double timeoutSeconds) const {
    std::unique_lock lock(state_->mutex);
    return state_->changed.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), [&] {
        auto found = state_->hits.find(path);
        return found != state_->hits.end() && found->second >= count;
    });
}

int LoopbackFeedServer::hitCount(const std::string& path) const {
    std::lock_guard lock(state_->mutex);
    auto found = state_->hits.find(path);
    return found == state_->hits.end() ? 0 : found->second;
}

std::vector<LoopbackFeedServer::RecordedRequest> LoopbackFeedServer::requests() const {
    std::lock_guard lock(state_->mutex);
    return state_->recorded;
}

std::vector<LoopbackFeedServer::RecordedRequest> LoopbackFeedServer::requestsForPath(const std::string& path) const {
    std::lock_guard lock(state_->mutex);
    std::vector<RecordedRequest> found;
    for (const auto& request : state_->recorded) {
        if (request.path == path) found.push_back(request);
    }
    return found;
}

// Binds to port 0, which makes the system choose a free port, and reads the choice back with
// getsockname(). The socket never listens, and closing it gives the port back, so nothing reserves
// the number for the caller.
int LoopbackFeedServer::unusedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) throw std::runtime_error("LoopbackFeedServer: no socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        throw std::runtime_error("LoopbackFeedServer: cannot find a free port");
    }
    ::close(fd);
    // The port is stored in network byte order; without the conversion, 8080 (0x1F90) would read
    // as 36895 (0x901F) on a little-endian machine.
    return ntohs(address.sin_port);
}

}  // namespace testing
