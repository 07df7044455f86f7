/*
 * Serves the demo's answers from loopback servers and points the process's URL loading at them for
 * as long as the object lives. `start` loads the routes and the turns, and the constructor then
 * gives one handler to both servers, so http and https requests get their answers the same way:
 * replacements, then turns, then feeds. One mutex guards the replacements, the recording flag and
 * the record, since the handler and callers on other threads share them. The destructor undoes the
 * constructor's changes to `HTTPURLProtocol`.
 */
#include "platform/host/DemoServer.h"

#include <algorithm>

#include "platform/foundation/Bundle.h"
#include "platform/host/DemoCertificate.h"
#include "platform/net/HTTPURLProtocol.h"

namespace host {

std::string DemoServer::defaultFeedsFolder() {
    std::string main = ns::Bundle::mainBundlePath();
    while (main.size() > 1 && main.back() == '/') main.pop_back();
    // With trailing slashes gone, the last slash ends the parent: "/opt/app/Demo.app/" gives
    // "/opt/app/demo-feeds", and a bare "Demo.app" gives "./demo-feeds".
    auto slash = main.rfind('/');
    std::string parent = slash == std::string::npos ? "." : main.substr(0, slash);
    return parent + "/demo-feeds";
}

ns::Result<std::unique_ptr<DemoServer>> DemoServer::start(const std::string& feedsFolder) {
    auto feeds = DemoFeeds::load(feedsFolder);
    if (!feeds) return feeds.error();
    auto turns = DemoTurns::load(feedsFolder);
    if (!turns) return turns.error();
    return std::make_unique<DemoServer>(std::move(*feeds), std::move(*turns));
}

DemoServer::DemoServer(std::shared_ptr<const DemoFeeds> feeds, std::shared_ptr<DemoTurns> turns)
    : feeds_(std::move(feeds)), turns_(std::move(turns)) {
    auto handler = [this](const LoopbackHTTPServer::Request& request) {
        std::optional<LoopbackHTTPServer::Answer> replaced;
        {
            std::lock_guard lock(mutex_);
            for (const auto& r : replaced_) {
                // An empty `query` matches every request of the path, since `all_of` holds for no
                // parameters.
                const bool matches = r.path == request.path && std::ranges::all_of(r.query, [&](const auto& parameter) {
                                         return request.queryValue(parameter.first) == parameter.second;
                                     });
                if (matches) {
                    // Copied under the lock, because `answerFeedsAgain` may clear the list as soon
                    // as the lock is released.
                    replaced = r.answer;
                    break;
                }
            }
        }
        // The turns and the feeds answer outside the lock, so working out an answer doesn't hold
        // up other requests or callers of `served`.
        std::optional<LoopbackHTTPServer::Answer> turned =
            replaced ? std::move(replaced) : turns_ ? turns_->answer(request, *feeds_) : std::nullopt;
        auto answer = turned ? std::move(*turned) : feeds_->answer(request);
        std::lock_guard lock(mutex_);
        // Recorded once the answer is known, so concurrent requests stand in the order they were
        // answered, not the order they arrived.
        if (recording_) served_.push_back({request, answer.status});
        return answer;
    };
    server_ = std::make_unique<LoopbackHTTPServer>(handler);
    // The https hosts are answered by a second server with a certificate made for the demo, which
    // the program trusts while the demo runs (and nothing else with it).
    if (auto identity = makeDemoCertificate()) {
        tlsServer_ = std::make_unique<LoopbackHTTPServer>(handler, *identity);
        previousCACertificates_ = net::HTTPURLProtocol::additionalCACertificates();
        // Appended to the certificates already set, so those stay trusted too.
        net::HTTPURLProtocol::setAdditionalCACertificates(previousCACertificates_ + "\n" + identity->certificatePEM);
    }
    previousLoopbackOnly_ = net::HTTPURLProtocol::isLoopbackOnly();
    // Any host and any port: every feed, image and page address of the application lands here;
    // port 443 (https) first, since the first mapping that matches wins.
    auto mappings = net::HTTPURLProtocol::hostMappings();
    if (tlsServer_) mappings.insert(mappings.begin(), {"", 443, "127.0.0.1", tlsServer_->port()});
    // At the end of the list, so a mapping that was there before still wins over this catch-all.
    mappings.push_back({"", 0, "127.0.0.1", server_->port()});
    net::HTTPURLProtocol::setHostMappings(std::move(mappings));
    net::HTTPURLProtocol::setLoopbackOnly(true);
}

DemoServer::~DemoServer() {
    auto mappings = net::HTTPURLProtocol::hostMappings();
    // Removes just this server's own entries, which leaves other mappings in place; the entries
    // are found by port, so the servers must still exist here.
    std::erase(mappings, net::HTTPURLProtocol::HostMapping{"", 0, "127.0.0.1", server_->port()});
    if (tlsServer_) {
        std::erase(mappings, net::HTTPURLProtocol::HostMapping{"", 443, "127.0.0.1", tlsServer_->port()});
        net::HTTPURLProtocol::setAdditionalCACertificates(previousCACertificates_);
    }
    net::HTTPURLProtocol::setHostMappings(std::move(mappings));
    net::HTTPURLProtocol::setLoopbackOnly(previousLoopbackOnly_);
    tlsServer_.reset();
    server_.reset();
}

void DemoServer::answerPathWith(const std::string& path, const std::map<std::string, std::string>& query,
                                LoopbackHTTPServer::Answer answer) {
    std::lock_guard lock(mutex_);
    // Goes to the end, so an earlier replacement that matches the same request keeps winning until
    // `answerFeedsAgain`.
    replaced_.push_back({path, query, std::move(answer)});
}

void DemoServer::answerFeedsAgain() {
    std::lock_guard lock(mutex_);
    replaced_.clear();
}

void DemoServer::recordRequests() {
    std::lock_guard lock(mutex_);
    recording_ = true;
}

std::vector<DemoServer::Served> DemoServer::served() const {
    std::lock_guard lock(mutex_);
    return served_;
}

}  // namespace host
