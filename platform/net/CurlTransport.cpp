/*
 * Runs HTTP transfers for all callers on one thread, which drives a libcurl multi handle. Callers
 * queue starts and cancels in `State` under its mutex and wake the thread; `run` takes the queues,
 * configures each `Transfer`, lets libcurl work, and applies the idle and minimum-speed limits
 * itself. The libcurl callbacks run on that thread and pass head and body to the observer, pausing
 * a transfer whose consumer is behind. A transfer that ends leaves the shared map first and then
 * reports its completion; once marked cancelled, it reports nothing more.
 */
#include "platform/net/CurlTransport.h"

#include "platform/foundation/FileManager.h"
#include "platform/net/HTTPResponseHead.h"
#include "platform/net/URLError.h"

#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace net::detail {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Judges the resolved address, not the host name. Families other than IPv4 and IPv6 count as not
// loopback.
bool isLoopbackAddress(const sockaddr* address) {
    if (address->sa_family == AF_INET) {
        const auto* in4 = reinterpret_cast<const sockaddr_in*>(address);
        return (ntohl(in4->sin_addr.s_addr) >> 24) == 127;
    }
    if (address->sa_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(address);
        if (IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr)) return true;
        if (IN6_IS_ADDR_V4MAPPED(&in6->sin6_addr)) return in6->sin6_addr.s6_addr[12] == 127;
    }
    return false;
}


}  // namespace

// Maps libcurl's result to the platform's URL error codes. A callback that stops a transfer by
// returning 0 shows up as a write error and would land in the default, which is why `run` looks at
// `Transfer::failure` before asking here.
std::int64_t urlErrorCodeForCurlCode(int curlCode) {
    switch (static_cast<CURLcode>(curlCode)) {
        case CURLE_OK: return 0;
        case CURLE_UNSUPPORTED_PROTOCOL: return ns::kURLErrorUnsupportedURL;
        case CURLE_URL_MALFORMAT: return ns::kURLErrorBadURL;
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST: return ns::kURLErrorCannotFindHost;
        case CURLE_COULDNT_CONNECT: return ns::kURLErrorCannotConnectToHost;
        case CURLE_OPERATION_TIMEDOUT: return ns::kURLErrorTimedOut;
        case CURLE_TOO_MANY_REDIRECTS: return ns::kURLErrorHTTPTooManyRedirects;
        case CURLE_FILESIZE_EXCEEDED: return ns::kURLErrorDataLengthExceedsMaximum;
        case CURLE_BAD_CONTENT_ENCODING: return ns::kURLErrorCannotDecodeContentData;
        case CURLE_ABORTED_BY_CALLBACK: return ns::kURLErrorCancelled;
        // libcurl refuses a header line longer than it takes (100 KB) as out of memory.
        case CURLE_OUT_OF_MEMORY:
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
        case CURLE_HTTP3: return ns::kURLErrorBadServerResponse;
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR: return ns::kURLErrorNetworkConnectionLost;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_SHUTDOWN_FAILED:
        case CURLE_USE_SSL_FAILED:
        case CURLE_SSL_CLIENTCERT: return ns::kURLErrorSecureConnectionFailed;
        default: return ns::kURLErrorUnknown;
    }
}

namespace {

// One request with all that libcurl points into while it runs. It is held by shared pointers in
// the shared map, the start queue and the thread's own table, so a caller in `cancel` can still
// use its mutex after the thread has dropped it.
struct Transfer {
    CurlTransport::TransferID id = 0;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    curl_slist* connectToList = nullptr;
    CurlTransferRequest request;
    std::shared_ptr<CurlTransferObserver> observer;

    // Guards `cancelled` and every observer call, so that `cancel` waits out a call in progress.
    std::mutex mutex;
    bool cancelled = false;

    // Touched on the transport thread only.
    HTTPResponseHead head;
    // Also tells `run` whether a transfer that libcurl calls successful ever had a complete head.
    bool headersDelivered = false;
    bool paused = false;
    std::string caBundle;  // the certificates libcurl verifies with, when some were added  // the consumer is behind: curl keeps the data until the transfer resumes
    std::int64_t received = 0;
    curl_off_t lastDownloaded = 0, lastUploaded = 0;
    // The idle time-out counts from here. Header lines, body data and changed progress counts move
    // it, and so does each pass of the loop while the transfer is paused.
    SteadyClock::time_point lastActivity;
    std::optional<ns::Error> failure;  // set by a callback that aborts the transfer
    // The answer's bytes (head and body) since its first one, and (time, bytes) samples of them
    // over the last speed window; no sample before the first byte, or while the transfer is paused.
    std::int64_t answerBytes = 0;
    std::deque<std::pair<SteadyClock::time_point, std::int64_t>> speedSamples;
    bool answerBegan = false;

    // The easy handle goes first: libcurl does not copy the two lists or the certificate bytes, so
    // they must last as long as the handle.
    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (headerList) curl_slist_free_all(headerList);
        if (connectToList) curl_slist_free_all(connectToList);
    }

    // Calls the observer unless the transfer was cancelled.
    template <class F>
    bool notify(F&& call) {
        // Held during the observer's call, and not recursive: an observer must not cancel its own
        // transfer from inside a call, or it would wait for itself.
        std::lock_guard lock(mutex);
        if (cancelled) return false;
        call(*observer);
        return true;
    }
    bool isCancelled() {
        std::lock_guard lock(mutex);
        return cancelled;
    }

    void fail(std::int64_t code, std::string description = {}) {
        // The first failure is kept, as it is the cause; later ones follow from the abort.
        if (!failure) failure = makeURLError(code, request.url, std::move(description));
    }

    // The answer's bytes as they come: its first one starts the speed window.
    void countAnswerBytes(size_t length) {
        if (!answerBegan) {
            answerBegan = true;
            // The callers have just set `lastActivity`, so it is the time of this first piece. The
            // sample holds 0 bytes so that the piece itself counts towards the speed.
            speedSamples.emplace_back(lastActivity, 0);
        }
        answerBytes += static_cast<std::int64_t>(length);
    }

    // The span the minimum speed is measured over; zero when no minimum speed applies.
    SteadyClock::duration speedWindow() const {
        if (request.minimumBytesPerSecond <= 0 || request.timeoutInterval <= 0) return SteadyClock::duration::zero();
        // The window is never longer than the idle time-out: an interval of 30 s with a time-out
        // of 10 s gives 10 s.
        double seconds = request.minimumSpeedInterval > 0 ? std::min(request.minimumSpeedInterval, request.timeoutInterval)
                                                          : request.timeoutInterval;
        return std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(seconds));
    }

    // Whether the answer came slower than the minimum speed over the last window; takes a sample.
    bool isBelowMinimumSpeed(SteadyClock::time_point now) {
        const auto window = speedWindow();
        if (window == SteadyClock::duration::zero() || !answerBegan) return false;
        // The samples are empty here after a pause. Starting again from the current total means
        // that only bytes arriving from now on are measured.
        if (speedSamples.empty()) {
            speedSamples.emplace_back(now, answerBytes);
            return false;
        }
        // A sample every tenth of the window: the bytes of the last window are read from the
        // newest sample at least a window old.
        if (now - speedSamples.back().first >= window / 10) speedSamples.emplace_back(now, answerBytes);
        while (speedSamples.size() > 1 && speedSamples[1].first <= now - window) speedSamples.pop_front();
        const auto& [since, bytes] = speedSamples.front();
        // No verdict before a full window has been seen since the first sample or the last pause.
        if (now - since < window) return false;
        const double seconds = std::chrono::duration<double>(window).count();
        // With 1000 bytes per second and a window of 10 s, fewer than 10,000 bytes since the front
        // sample is too slow. That sample may be slightly older than the window, which leans in
        // the answer's favour.
        return static_cast<double>(answerBytes - bytes) < static_cast<double>(request.minimumBytesPerSecond) * seconds;
    }

    void deliverHeaders() {
        // Set before the call and whether or not the observer is still listening, so the head goes
        // out at most once.
        headersDelivered = true;
        notify([&](CurlTransferObserver& o) { o.transferDidReceiveHeaders(head.statusCode(), head.headers()); });
    }

    static size_t onHeader(char* buffer, size_t size, size_t count, void* context) {
        auto* self = static_cast<Transfer*>(context);
        const size_t length = size * count;
        self->lastActivity = SteadyClock::now();
        self->countAnswerBytes(length);
        if (!self->head.readLine(std::string_view(buffer, length))) return length;
        auto announced = self->head.announcedContentLength();
        // An answer that announces too long a body is refused before the observer hears of it.
        // Returning anything but `length` makes libcurl abort the transfer.
        if (announced && *announced > self->request.maximumBodyLength) {
            self->fail(ns::kURLErrorDataLengthExceedsMaximum);
            return 0;
        }
        if (!self->headersDelivered) self->deliverHeaders();
        return length;
    }

    static size_t onData(char* buffer, size_t size, size_t count, void* context) {
        auto* self = static_cast<Transfer*>(context);
        const size_t length = size * count;
        self->lastActivity = SteadyClock::now();
        if (!self->headersDelivered) self->deliverHeaders();
        // This check comes before any counting: after a pause libcurl hands over the same bytes
        // again, and they would otherwise be counted twice.
        if (self->observer->undeliveredBytes() >= CurlTransport::kMaximumUndeliveredBytes) {
            self->paused = true;
            return CURL_WRITEFUNC_PAUSE;
        }
        self->received += static_cast<std::int64_t>(length);
        self->countAnswerBytes(length);
        // A body of exactly the maximum passes: with a limit of 10, pieces of 6 and 4 are
        // accepted, while 6 and 5 fail and the second piece is not delivered.
        if (self->received > self->request.maximumBodyLength) {
            self->fail(ns::kURLErrorDataLengthExceedsMaximum);
            return 0;
        }
        ns::Data chunk(reinterpret_cast<const std::uint8_t*>(buffer), reinterpret_cast<const std::uint8_t*>(buffer) + length);
        if (!self->notify([&](CurlTransferObserver& o) { o.transferDidReceiveData(std::move(chunk)); })) return 0;
        return length;
    }

    static int onProgress(void* context, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
        auto* self = static_cast<Transfer*>(context);
        // libcurl calls this even when nothing moved, so only changed counts are activity.
        // Uploaded bytes count as well, which keeps a long upload from timing out as idle.
        if (downloaded != self->lastDownloaded || uploaded != self->lastUploaded) {
            self->lastDownloaded = downloaded;
            self->lastUploaded = uploaded;
            self->lastActivity = SteadyClock::now();
        }
        // A non-zero answer aborts the transfer, so a cancelled one stops even when no data
        // arrives.
        return self->isCancelled() ? 1 : 0;
    }

    static curl_socket_t onOpenSocket(void* context, curlsocktype, curl_sockaddr* address) {
        auto* self = static_cast<Transfer*>(context);
        // Checked when the socket is about to open, after the name was resolved, so a host name
        // that leads elsewhere is refused too. The failure noted here replaces libcurl's plain
        // connection error.
        if (self->request.loopbackOnly && !isLoopbackAddress(&address->addr)) {
            self->fail(ns::kURLErrorNotConnectedToInternet, "Only loopback addresses may be reached.");
            return CURL_SOCKET_BAD;
        }
        return ::socket(address->family, address->socktype, address->protocol);
    }
};

// The certificates of the system's bundle (libcurl's default CA file), read once.
const std::string& systemCABundle(CURL* easy) {
    static std::once_flag once;
    static std::string bundle;
    // Read through whichever handle comes first. When the path or the file is missing the bundle
    // stays empty, and it is not tried again.
    std::call_once(once, [easy] {
        char* path = nullptr;
        if (curl_easy_getinfo(easy, CURLINFO_CAINFO, &path) != CURLE_OK || !path) return;
        // A folder or an unreadable file there leaves the added certificates alone.
        if (auto contents = ns::FileManager::defaultManager()->contentsAtPath(path)) bundle.assign(contents->begin(), contents->end());
    });
    return bundle;
}

void configure(Transfer& t) {
    CURL* easy = t.easy;
    const CurlTransferRequest& r = t.request;
    curl_easy_setopt(easy, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &t);
    // Keeps libcurl from using signals for its time-outs, which do not mix with threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // Any other scheme ends as an unsupported URL.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onData);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
    // Progress is off by default in libcurl; without this line `onProgress` would not run.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &Transfer::onOpenSocket);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, &t);

    const bool hasBody = !r.body.empty();
    if (r.method == "GET") {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (r.method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else {
        // A method other than GET, HEAD and POST goes out by name, with a body only if there is
        // one. A POST always gets a body, if need be an empty one, so that it is sent as a POST.
        if (r.method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, r.method.c_str());
        if (r.method == "POST" || hasBody) {
            // The size must be set before the body: libcurl copies that many bytes during the next
            // call, and without a size it would stop at the first zero byte.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
            curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, hasBody ? reinterpret_cast<const char*>(r.body.data()) : "");
        }
    }

    // curl would ask for "100-continue" before a body; the platform sends the body at once.
    t.headerList = curl_slist_append(t.headerList, "Expect:");
    for (const auto& [name, value] : r.headers.fields()) {
        // "Name;" is libcurl's form for a header with an empty value; "Name:" would remove the
        // header instead.
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        t.headerList = curl_slist_append(t.headerList, line.c_str());
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t.headerList);

    if (r.resourceTimeoutInterval > 0) {
        // Rounded up because 0 means no limit to libcurl: 0.0004 s becomes 1 ms, not 0.
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(std::ceil(r.resourceTimeoutInterval * 1000)));
    }

    for (const auto& entry : r.connectTo) t.connectToList = curl_slist_append(t.connectToList, entry.c_str());
    if (t.connectToList) curl_easy_setopt(easy, CURLOPT_CONNECT_TO, t.connectToList);

    // Only a TLS connection reads the bundle; no redirect is followed, so a plain address stays plain.
    if (!r.additionalCACertificates.empty() && r.url.compare(0, 6, "https:") == 0) {
        // libcurl takes one bundle: the system's, then the added certificates.
        t.caBundle = systemCABundle(easy) + "\n" + r.additionalCACertificates;
        // This blob takes the place of the default CA file, hence the system's certificates in it.
        // It is not copied, so the bytes live in the transfer and must not change while the handle
        // exists.
        curl_blob blob{t.caBundle.data(), t.caBundle.size(), CURL_BLOB_NOCOPY};
        curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
    }
}

}  // namespace

// What callers and the transport thread share. Other threads touch `multi` only to wake it while
// the thread runs, as `curl_multi_wakeup` may be called from any thread.
struct CurlTransport::State {
    CURLM* multi = nullptr;
    std::thread thread;

    // Guards the members below it. Do not take a transfer's mutex while holding this one: an
    // observer call runs under the transfer's mutex and may ask for the active count, which takes
    // this one.
    mutable std::mutex mutex;
    bool stopping = false;
    std::uint64_t nextID = 1;
    std::vector<std::shared_ptr<Transfer>> toAdd;
    std::vector<TransferID> toCancel;
    // Every transfer not completed or cancelled, added to the multi handle or waiting to be.
    std::map<TransferID, std::shared_ptr<Transfer>> transfers;

    void run();
    void complete(const std::shared_ptr<Transfer>& transfer, std::optional<ns::Error> error);
    void remove(const std::shared_ptr<Transfer>& transfer);
};

CurlTransport& CurlTransport::shared() {
    static CurlTransport transport;
    return transport;
}

CurlTransport::CurlTransport() : state_(std::make_unique<State>()) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    state_->multi = curl_multi_init();
    if (!state_->multi) throw std::runtime_error("libcurl: cannot create a multi handle");
    // Started last, since the thread uses the multi handle at once. The bare pointer holds because
    // the destructor joins the thread before `State` goes.
    state_->thread = std::thread([state = state_.get()] { state->run(); });
}

CurlTransport::~CurlTransport() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    curl_multi_wakeup(state_->multi);
    state_->thread.join();
    // The thread has ended, so no lock is needed. Handles leave the multi handle before they are
    // freed, and the multi handle goes last. Observers of these transfers get no completion.
    for (auto& [id, transfer] : state_->transfers) {
        if (transfer->easy) curl_multi_remove_handle(state_->multi, transfer->easy);
    }
    state_->transfers.clear();
    state_->toAdd.clear();
    curl_multi_cleanup(state_->multi);
}

CurlTransport::TransferID CurlTransport::start(CurlTransferRequest request, std::shared_ptr<CurlTransferObserver> observer) {
    auto transfer = std::make_shared<Transfer>();
    transfer->request = std::move(request);
    transfer->observer = std::move(observer);
    {
        std::lock_guard lock(state_->mutex);
        transfer->id = state_->nextID++;
        state_->toAdd.push_back(transfer);
        // Entered under the same lock as the queue, so a cancel finds the transfer even before the
        // thread has taken it. The observer may be called before `start` returns the identifier.
        state_->transfers.emplace(transfer->id, transfer);
    }
    curl_multi_wakeup(state_->multi);
    return transfer->id;
}

void CurlTransport::cancel(TransferID id) {
    std::shared_ptr<Transfer> transfer;
    {
        std::lock_guard lock(state_->mutex);
        auto found = state_->transfers.find(id);
        // An unknown, finished or already removed transfer is left alone.
        if (found == state_->transfers.end()) return;
        transfer = found->second;
        state_->toCancel.push_back(id);
    }
    {
        // Waits for an observer call in progress, and stops later ones.
        std::lock_guard lock(transfer->mutex);
        transfer->cancelled = true;
    }
    curl_multi_wakeup(state_->multi);
}

// Only wakes the thread, whose next pass looks at the paused transfers again. Without it a
// consumer that caught up could wait for the poll to run out.
void CurlTransport::resumeDelivery() { curl_multi_wakeup(state_->multi); }

std::size_t CurlTransport::activeTransferCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->transfers.size();
}

// Call it on the transport thread without `mutex` held, since it takes it. A transfer still
// waiting to be added has no easy handle yet and only leaves the map.
void CurlTransport::State::remove(const std::shared_ptr<Transfer>& transfer) {
    if (transfer->easy) curl_multi_remove_handle(multi, transfer->easy);
    std::lock_guard lock(mutex);
    transfers.erase(transfer->id);
}

void CurlTransport::State::complete(const std::shared_ptr<Transfer>& transfer, std::optional<ns::Error> error) {
    // Removed first, so that an observer that counts active transfers sees this one gone.
    remove(transfer);
    transfer->notify([&](CurlTransferObserver& o) { o.transferDidComplete(std::move(error)); });
}

void CurlTransport::State::run() {
    std::map<CURL*, std::shared_ptr<Transfer>> running;
    for (;;) {
        std::vector<std::shared_ptr<Transfer>> adding;
        std::vector<TransferID> cancelling;
        {
            std::lock_guard lock(mutex);
            // Starts still queued are dropped here.
            if (stopping) break;
            adding.swap(toAdd);
            cancelling.swap(toCancel);
        }
        // Cancels go before adds, and look in both places: a transfer started and cancelled
        // between two passes is still in `adding` and never reaches libcurl. An identifier found
        // in neither has already ended.
        for (TransferID id : cancelling) {
            for (auto it = running.begin(); it != running.end(); ++it) {
                if (it->second->id == id) {
                    remove(it->second);
                    running.erase(it);
                    break;
                }
            }
            std::erase_if(adding, [&](const auto& t) {
                if (t->id != id) return false;
                remove(t);
                return true;
            });
        }
        for (auto& transfer : adding) {
            transfer->easy = curl_easy_init();
            // Starts the idle time-out, so resolving and connecting count towards it.
            transfer->lastActivity = SteadyClock::now();
            if (!transfer->easy) {
                complete(transfer, makeURLError(ns::kURLErrorUnknown, transfer->request.url, "libcurl: cannot create a transfer"));
                continue;
            }
            configure(*transfer);
            if (curl_multi_add_handle(multi, transfer->easy) != CURLM_OK) {
                complete(transfer, makeURLError(ns::kURLErrorUnknown, transfer->request.url, "libcurl: cannot add a transfer"));
                continue;
            }
            running.emplace(transfer->easy, transfer);
        }

        // A paused transfer waits for its consumer, not for the server: it goes on once the
        // consumer has taken half of what was waiting, and neither its idle time nor its speed
        // window runs meanwhile.
        for (auto& [easy, transfer] : running) {
            if (!transfer->paused) continue;
            transfer->lastActivity = SteadyClock::now();
            transfer->speedSamples.clear();
            if (transfer->observer->undeliveredBytes() < CurlTransport::kMaximumUndeliveredBytes / 2) {
                // Cleared before the call, because resuming can run `onData` at once and pause the
                // transfer again; clearing it afterwards would lose that pause.
                transfer->paused = false;
                curl_easy_pause(easy, CURLPAUSE_CONT);
            }
        }

        int stillRunning = 0;
        curl_multi_perform(multi, &stillRunning);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg != CURLMSG_DONE) continue;
            auto found = running.find(message->easy_handle);
            if (found == running.end()) continue;
            auto transfer = found->second;
            running.erase(found);
            // Copied now because the message does not outlive the handle's removal in `complete`.
            const CURLcode result = message->data.result;
            std::optional<ns::Error> error;
            if (transfer->failure) {
                error = transfer->failure;
            } else if (result != CURLE_OK) {
                // The platform's sentence for the code; libcurl's own text is for its log, not a reader.
                error = makeURLError(urlErrorCodeForCurlCode(result), transfer->request.url);
            } else if (!transfer->headersDelivered) {
                // libcurl ends a transfer whose connection closed inside the answer's head as if
                // the head were whole: no answer came, only part of one.
                long code = 0;
                // No status means that not even the first line was understood. With a status, say
                // 200, but no end of the head, the connection was lost on the way.
                curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &code);
                error = makeURLError(code <= 0 ? ns::kURLErrorBadServerResponse : ns::kURLErrorNetworkConnectionLost, transfer->request.url);
            }
            complete(transfer, std::move(error));
        }

        // Idle time-outs: no progress for the request's interval; and answers slower than their
        // minimum speed.
        const auto now = SteadyClock::now();
        auto wait = std::chrono::milliseconds(1000);
        for (auto it = running.begin(); it != running.end();) {
            // A copy, not a reference: erasing the entry below would otherwise take the transfer
            // away before `complete` uses it.
            auto transfer = it->second;
            if (!transfer->paused && transfer->isBelowMinimumSpeed(now)) {
                it = running.erase(it);
                complete(transfer, makeURLError(ns::kURLErrorTimedOut, transfer->request.url));
                continue;
            }
            if (transfer->answerBegan) {
                const auto sampling = std::chrono::duration_cast<std::chrono::milliseconds>(transfer->speedWindow() / 10);
                // Wakes often enough to take the samples: a window of 5 s gives 500 ms, and one of
                // 20 ms gives 2 ms, raised to 5 so the loop does not spin.
                if (sampling.count() > 0) wait = std::min(wait, std::max(sampling, std::chrono::milliseconds(5)));
            }
            const double interval = transfer->request.timeoutInterval;
            if (interval > 0) {
                auto deadline = transfer->lastActivity + std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(interval));
                if (now >= deadline) {
                    it = running.erase(it);
                    complete(transfer, makeURLError(ns::kURLErrorTimedOut, transfer->request.url));
                    continue;
                }
                // The cast drops fractions: with 0.4 ms left the wait would be 0 and the loop
                // would spin until the deadline. The extra millisecond wakes it just after.
                wait = std::min(wait, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now) + std::chrono::milliseconds(1));
            }
            ++it;
        }
        long curlTimeout = -1;
        curl_multi_timeout(multi, &curlTimeout);
        // libcurl answers -1 when it has no timer of its own; 0 means it wants to run again at
        // once.
        if (curlTimeout >= 0) wait = std::min(wait, std::chrono::milliseconds(curlTimeout));
        // Also returns on socket activity or a wake-up. A wake-up sent before this call is not
        // lost, as it ends the next poll at once.
        curl_multi_poll(multi, nullptr, 0, static_cast<int>(wait.count()), nullptr);
    }
    for (auto& [easy, transfer] : running) curl_multi_remove_handle(multi, easy);
}

}  // namespace net::detail
