#include "platform/host/LoopbackHTTPServer.h"

#include <httplib.h>
#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "platform/foundation/StringUtilities.h"

namespace host {

std::optional<std::string> LoopbackHTTPServer::Request::queryValue(std::string_view name) const {
    for (const auto& pair : ns::split(query, "&")) {
        auto equals = pair.find('=');
        std::string key = pair.substr(0, equals);
        std::string value = equals == std::string::npos ? std::string() : pair.substr(equals + 1);
        auto decode = [](std::string text) {
            for (auto& c : text) {
                if (c == '+') c = ' ';
            }
            // A malformed escape is kept as it came rather than losing the parameter.
            return ns::removingPercentEscapes(text).value_or(text);
        };
        if (decode(key) == name) return decode(value);
    }
    return std::nullopt;
}

LoopbackHTTPServer::Answer LoopbackHTTPServer::Answer::text(std::string body, int status, std::string contentType) {
    Answer answer;
    answer.status = status;
    answer.contentType = std::move(contentType);
    answer.body = std::move(body);
    return answer;
}

struct LoopbackHTTPServer::State {
    std::unique_ptr<httplib::Server> owned;
    httplib::Server& server() { return *owned; }
    std::thread thread;
    int port = 0;
    Handler handler;
    // Wakes dripping answers when the server stops, so stopping never waits for a drip to end.
    std::mutex mutex;
    std::condition_variable stopped;
    bool stopping = false;

    void handle(const httplib::Request& request, httplib::Response& response);
    // Waits `seconds` unless the server stops first; false when it stops.
    bool pause(double seconds);
};

bool LoopbackHTTPServer::State::pause(double seconds) {
    std::unique_lock lock(mutex);
    return !stopped.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return stopping; });
}

void LoopbackHTTPServer::State::handle(const httplib::Request& request, httplib::Response& response) {
    Request seen;
    seen.method = request.method;
    seen.path = request.path;
    if (auto mark = request.target.find('?'); mark != std::string::npos) seen.query = request.target.substr(mark + 1);
    for (const auto& [name, value] : request.headers) seen.headers.add(name, value);
    seen.body = request.body;

    Answer answer = handler(seen);
    if (answer.delay > 0) (void)pause(answer.delay);
    response.status = answer.status;
    for (const auto& [name, value] : answer.headers.fields()) response.set_header(name, value);
    if (answer.dripInterval > 0) {
        auto body = std::make_shared<std::string>(std::move(answer.body));
        const std::size_t piece = std::max<std::size_t>(answer.dripBytes, 1);
        response.set_chunked_content_provider(answer.contentType, [this, body, piece, interval = answer.dripInterval](
                                                                      size_t offset, httplib::DataSink& sink) {
            if (offset >= body->size()) {
                sink.done();
                return true;
            }
            if (offset > 0 && !pause(interval)) return false;
            return sink.write(body->data() + offset, std::min(piece, body->size() - offset));
        });
    } else if (answer.sharedBody && !answer.announceLength) {
        response.set_chunked_content_provider(answer.contentType, [body = answer.sharedBody](size_t offset, httplib::DataSink& sink) {
            if (offset >= body->size()) {
                sink.done();
                return true;
            }
            constexpr size_t kPiece = 64 * 1024;
            return sink.write(body->data() + offset, std::min(kPiece, body->size() - offset));
        });
    } else if (answer.sharedBody || answer.truncateAfter) {
        auto body = answer.sharedBody ? answer.sharedBody : std::make_shared<const std::string>(std::move(answer.body));
        const std::size_t sent = std::min(body->size(), answer.truncateAfter.value_or(body->size()));
        response.set_content_provider(body->size(), answer.contentType,
                                      [body, sent](size_t offset, size_t length, httplib::DataSink& sink) {
                                          if (offset >= sent) return false;  // breaks the connection off
                                          constexpr size_t kPiece = 64 * 1024;
                                          sink.write(body->data() + offset, std::min({length, sent - offset, kPiece}));
                                          return true;
                                      });
    } else if (answer.announceLength) {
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

namespace {

constexpr time_t kPatienceSeconds = 60;
constexpr std::size_t kThreads = 32;

// The TLS server of a PEM certificate and key; throws when either does not read.
std::unique_ptr<httplib::Server> makeTLSServer(const LoopbackHTTPServer::TLSIdentity& identity) {
    BIO* certificateBIO = BIO_new_mem_buf(identity.certificatePEM.data(), static_cast<int>(identity.certificatePEM.size()));
    X509* certificate = certificateBIO ? PEM_read_bio_X509(certificateBIO, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(certificateBIO);
    BIO* keyBIO = BIO_new_mem_buf(identity.privateKeyPEM.data(), static_cast<int>(identity.privateKeyPEM.size()));
    EVP_PKEY* key = keyBIO ? PEM_read_bio_PrivateKey(keyBIO, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(keyBIO);
    std::unique_ptr<httplib::Server> server;
    if (certificate && key) server = std::make_unique<httplib::SSLServer>(certificate, key);
    // The server's context holds its own references.
    X509_free(certificate);
    EVP_PKEY_free(key);
    if (!server || !static_cast<httplib::SSLServer&>(*server).is_valid()) {
        throw std::runtime_error("loopback server: the TLS certificate or key does not read");
    }
    return server;
}

}  // namespace

LoopbackHTTPServer::LoopbackHTTPServer(Handler handler) : LoopbackHTTPServer(std::move(handler), std::nullopt) {}

LoopbackHTTPServer::LoopbackHTTPServer(Handler handler, const std::optional<TLSIdentity>& tls)
    : state_(std::make_unique<State>()), https_(tls.has_value()) {
    state_->owned = tls ? makeTLSServer(*tls) : std::make_unique<httplib::Server>();
    state_->handler = std::move(handler);
    state_->server().set_keep_alive_max_count(1);
    // cpp-httplib gives a client 5 s to send its request (and its TLS handshake) and to take each
    // piece of the answer, then drops the connection unanswered: on a machine under load a client
    // that is only slow lost its answer ("The network connection was lost."). The server waits as
    // long as a client's own idle time-out, so that only the client gives up; and it keeps threads
    // enough that answers held back (late, dripping) leave others to answer the rest.
    state_->server().set_read_timeout(kPatienceSeconds);
    state_->server().set_write_timeout(kPatienceSeconds);
    state_->server().set_keep_alive_timeout(kPatienceSeconds);
    state_->server().new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
    auto route = [state = state_.get()](const httplib::Request& request, httplib::Response& response) {
        state->handle(request, response);
    };
    state_->server().Get(".*", route);
    state_->server().Post(".*", route);
    state_->server().Put(".*", route);
    state_->server().Delete(".*", route);
    state_->server().Patch(".*", route);
    state_->server().Options(".*", route);
    state_->port = state_->server().bind_to_any_port("127.0.0.1");
    if (state_->port <= 0) throw std::runtime_error("loopback server: cannot bind to 127.0.0.1");
    state_->thread = std::thread([state = state_.get()] { state->server().listen_after_bind(); });
    // A stop() that comes before the accept loop runs would be missed and the destructor would hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!state_->server().is_running()) {
        if (std::chrono::steady_clock::now() > deadline) {
            state_->server().stop();
            state_->thread.join();
            throw std::runtime_error("loopback server: did not start");
        }
        std::this_thread::yield();
    }
}

LoopbackHTTPServer::~LoopbackHTTPServer() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->stopped.notify_all();
    state_->server().stop();
    if (state_->thread.joinable()) state_->thread.join();
}

int LoopbackHTTPServer::port() const { return state_->port; }

std::string LoopbackHTTPServer::url(const std::string& path) const {
    return std::string(https_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(state_->port) + path;
}

}  // namespace host
