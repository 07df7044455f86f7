#include "testing/LoopbackFeedServer.h"

#include <arpa/inet.h>
#include <httplib.h>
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
#include <thread>

namespace testing {

struct LoopbackFeedServer::State {
    httplib::Server server;
    std::thread thread;
    int port = 0;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    bool stopping = false;
    std::map<std::string, Handler> routes;
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> requiredHeaders;
    std::set<std::string> holds;
    std::map<std::string, std::size_t> waiting;
    std::map<std::string, int> hits;
    std::vector<RecordedRequest> recorded;

    void handle(const httplib::Request& request, httplib::Response& response);
};

void LoopbackFeedServer::State::handle(const httplib::Request& request, httplib::Response& response) {
    RecordedRequest seen;
    seen.method = request.method;
    seen.path = request.path;
    if (auto mark = request.target.find('?'); mark != std::string::npos) seen.query = request.target.substr(mark + 1);
    for (const auto& [name, value] : request.headers) seen.headers.add(name, value);
    seen.body = request.body;

    Handler handler;
    bool forbidden = false;
    {
        std::unique_lock lock(mutex);
        recorded.push_back(seen);
        ++hits[seen.path];
        changed.notify_all();
        if (holds.count(seen.path)) {
            ++waiting[seen.path];
            changed.notify_all();
            changed.wait(lock, [&] { return stopping || !holds.count(seen.path); });
            --waiting[seen.path];
        }
        if (stopping) {
            response.status = 503;
            return;
        }
        auto route = routes.find(seen.path);
        if (route != routes.end()) handler = route->second;
        if (auto required = requiredHeaders.find(seen.path); required != requiredHeaders.end()) {
            for (const auto& [name, value] : required->second) {
                if (seen.headers.value(name) != value) forbidden = true;
            }
        }
    }
    if (!handler) {
        response.status = 404;
        response.set_content("not found", "text/plain");
        return;
    }
    if (forbidden) {
        response.status = 403;
        response.set_content("forbidden", "text/plain");
        return;
    }
    Answer answer = handler(seen);
    response.status = answer.status;
    for (const auto& [name, value] : answer.headers.fields()) response.set_header(name, value);
    if (answer.announceLength) {
        response.set_content(answer.body, answer.contentType);
    } else {
        auto body = std::make_shared<std::string>(std::move(answer.body));
        response.set_chunked_content_provider(answer.contentType, [body](size_t offset, httplib::DataSink& sink) {
            if (offset < body->size()) sink.write(body->data() + offset, body->size() - offset);
            sink.done();
            return true;
        });
    }
}

LoopbackFeedServer::Answer LoopbackFeedServer::Answer::text(std::string body, int status, std::string contentType) {
    Answer answer;
    answer.status = status;
    answer.contentType = std::move(contentType);
    answer.body = std::move(body);
    return answer;
}

LoopbackFeedServer::LoopbackFeedServer() : state_(std::make_shared<State>()) {
    // One request per connection, so that stopping never waits for an idle keep-alive connection.
    state_->server.set_keep_alive_max_count(1);
    auto handler = [state = state_.get()](const httplib::Request& request, httplib::Response& response) {
        state->handle(request, response);
    };
    state_->server.Get(".*", handler);
    state_->server.Post(".*", handler);
    state_->server.Put(".*", handler);
    state_->server.Delete(".*", handler);
    state_->server.Patch(".*", handler);
    state_->server.Options(".*", handler);
    state_->port = state_->server.bind_to_any_port("127.0.0.1");
    if (state_->port <= 0) throw std::runtime_error("LoopbackFeedServer: cannot bind to 127.0.0.1");
    state_->thread = std::thread([state = state_.get()] { state->server.listen_after_bind(); });
    // A stop() that comes before the accept loop runs would be missed and the destructor would hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!state_->server.is_running()) {
        if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("LoopbackFeedServer: did not start");
        std::this_thread::yield();
    }
}

LoopbackFeedServer::~LoopbackFeedServer() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        state_->changed.notify_all();
    }
    state_->server.stop();
    if (state_->thread.joinable()) state_->thread.join();
}

int LoopbackFeedServer::port() const { return state_->port; }

std::string LoopbackFeedServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(state_->port) + path;
}

void LoopbackFeedServer::route(const std::string& path, Answer answer) {
    routeHandler(path, [answer = std::move(answer)](const RecordedRequest&) { return answer; });
}

void LoopbackFeedServer::routeFile(const std::string& path, const std::string& filePath, const std::string& contentType) {
    std::ifstream file(filePath, std::ios::binary);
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
    state_->requiredHeaders[path].emplace_back(name, value);
}

void LoopbackFeedServer::hold(const std::string& path) {
    std::lock_guard lock(state_->mutex);
    state_->holds.insert(path);
}

void LoopbackFeedServer::release(const std::string& path) {
    std::lock_guard lock(state_->mutex);
    state_->holds.erase(path);
    state_->changed.notify_all();
}

std::size_t LoopbackFeedServer::heldRequestCount(const std::string& path) const {
    std::lock_guard lock(state_->mutex);
    auto found = state_->waiting.find(path);
    return found == state_->waiting.end() ? 0 : found->second;
}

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
    return ntohs(address.sin_port);
}

}  // namespace testing
