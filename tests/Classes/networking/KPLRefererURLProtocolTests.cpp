/*
 * Checks a URL protocol handler that takes addresses of the kplhttp scheme, loads them as http
 * with a Referer made from the stored base host, and hands the answer to its client with caching
 * forbidden. The fixture sets up a local server whose photo route demands that Referer, so
 * receiving the photo's bytes proves that the header was sent. Some tests drive a handler directly
 * and watch it through a recording client; another registers the class and goes through ordinary
 * connections. Loads finish on the main loop, so a test must run the loop before it looks at a
 * result.
 */
#include "Classes/networking/KPLRefererURLProtocol.h"

#include <gtest/gtest.h>

#include "Classes/services/KPLParameters.h"
#include "platform/net/HTTPURLProtocol.h"
#include "testing/LoopbackFeedServer.h"
#include "testing/MainLoop.h"
#include "testing/TestEnvironment.h"

namespace kpl_referer_url_protocol_tests {
namespace {

using testing::LoopbackFeedServer;

// A text that does not parse fails the test here without stopping it, so a placeholder address is
// returned to give the caller a usable value.
ns::URL urlOf(const std::string& text) {
    auto url = ns::URL::withString(text);
    EXPECT_TRUE(url) << text;
    return url.value_or(*ns::URL::withString("http://invalid.test/"));
}

// The loading system's side of one handler: what it was told.
class RecordingClient final : public net::URLProtocolClient {
public:
    void URLProtocolWasRedirectedToRequest(net::URLProtocol&, const net::URLRequest&,
                                           const std::shared_ptr<const net::URLResponse>&) override {}
    void URLProtocolDidReceiveResponse(net::URLProtocol&, const std::shared_ptr<const net::URLResponse>& r,
                                       net::URLCacheStoragePolicy p) override {
        // The cast leaves null for a response that is not HTTP, so a check that response is set
        // covers both its arrival and its kind.
        response = std::dynamic_pointer_cast<const net::HTTPURLResponse>(r);
        policy = p;
    }
    // Appended rather than assigned, so a body delivered in several pieces is still collected
    // whole.
    void URLProtocolDidLoadData(net::URLProtocol&, const ns::Data& data) override { body.append(data.begin(), data.end()); }
    void URLProtocolDidFinishLoading(net::URLProtocol&) override { finished = true; }
    void URLProtocolDidFailWithError(net::URLProtocol&, const ns::Error& e) override { error = e; }

    std::shared_ptr<const net::HTTPURLResponse> response;
    // Empty until a response arrives, so comparing it with NotAllowed also fails when the client
    // was told nothing.
    std::optional<net::URLCacheStoragePolicy> policy;
    std::string body;
    bool finished = false;
    std::optional<ns::Error> error;
};

class KPLRefererURLProtocolTest : public testing::TestEnvironment {
protected:
    KPLRefererURLProtocolTest() {
        net::HTTPURLProtocol::setLoopbackOnly(true);
        // Kept as stored: the header is not lower-cased.
        KPLParameters::setSharedInstance(std::make_shared<KPLParameters>(ns::Value::Dictionary{{"KPLBaseHost", "KPL.example.it"}}));
        server_.route("/img/photo.jpg", LoopbackFeedServer::Answer::text("jpeg bytes", 200, "image/jpeg"));
        // The expected value is "iphone." followed by the base host stored above, capitals
        // included. A request to this path without it is answered with 403.
        server_.requireHeader("/img/photo.jpg", "Referer", "iphone.KPL.example.it");
    }
    // The port is asked of the running server, and rest has to bring its own leading slash.
    std::string address(const std::string& scheme, const std::string& rest) const {
        return scheme + "://127.0.0.1:" + std::to_string(server_.port()) + rest;
    }

    LoopbackFeedServer server_;
};

TEST_F(KPLRefererURLProtocolTest, TakesOnlyTheKplhttpSchemeInAnyCase) {
    struct Case {
        const char* url;
        bool taken;
    };
    // The kplhttps case rules out matching by prefix alone, and the relative address has no scheme
    // to match.
    for (const Case& c : {Case{"kplhttp://img.example.it/a.jpg", true}, Case{"KPLHTTP://img.example.it/a.jpg", true},
                          Case{"KplHttp://img.example.it/a.jpg", true}, Case{"http://img.example.it/a.jpg", false},
                          Case{"kplhttps://img.example.it/a.jpg", false}, Case{"/relative/a.jpg", false}}) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(KPLRefererURLProtocol::canInitWithRequest(net::URLRequest(urlOf(c.url))), c.taken);
    }
    // The scheme is replaced wherever it occurs, inside the query too and in any case, while the
    // text around it stays as it was.
    EXPECT_EQ(KPLRefererURLProtocol::httpAddressForAddress("KplHttp://a.it/x?u=kplhttp://b.it/y&v=KPLHTTP://c.it/"),
              "http://a.it/x?u=http://b.it/y&v=http://c.it/");
}

TEST_F(KPLRefererURLProtocolTest, LoadsAsHttpWithTheRefererAndForbidsCaching) {
    for (const char* scheme : {"kplhttp", "KPLHTTP"}) {
        SCOPED_TRACE(scheme);
        auto client = std::make_shared<RecordingClient>();
        // The query carries a second kplhttp address, so the load shows whether nested addresses
        // are rewritten on the way to the server as well.
        auto protocol = std::make_shared<KPLRefererURLProtocol>(
            net::URLRequest(urlOf(address(scheme, "/img/photo.jpg?u=kplhttp://other.example.it/x"))), client);
        protocol->startLoading();
        ASSERT_TRUE(runUntilIdle());
        EXPECT_FALSE(client->error);
        EXPECT_TRUE(client->finished);
        ASSERT_TRUE(client->response);
        EXPECT_EQ(client->response->statusCode(), 200);
        EXPECT_EQ(client->response->url().absoluteString(), address("http", "/img/photo.jpg?u=http://other.example.it/x"));
        EXPECT_EQ(client->policy, net::URLCacheStoragePolicy::NotAllowed);
        EXPECT_EQ(client->body, "jpeg bytes");
    }
    auto seen = server_.requestsForPath("/img/photo.jpg");
    // One request for each spelling of the scheme. The size is asserted first because the next
    // line indexes into the list.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].query, "u=http://other.example.it/x");
}

TEST_F(KPLRefererURLProtocolTest, ARegisteredHandlerServesConnectionsOfTheScheme) {
    KPLRefererURLProtocol::registerIfNeeded();
    // The second call must leave the list of registered names unchanged, hence the count of 1
    // below.
    KPLRefererURLProtocol::registerIfNeeded();
    auto names = net::URLProtocol::registeredClassNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "KPLRefererURLProtocol"), 1);

    // The completion handlers write to these locals by reference, so the loop has to run to idle
    // before this scope ends.
    std::optional<ns::Data> body;
    std::shared_ptr<const net::URLResponse> response;
    net::URLConnection::sendAsynchronousRequest(
        net::URLRequest(urlOf(address("kplhttp", "/img/photo.jpg"))),
        [&](std::shared_ptr<const net::URLResponse> r, std::optional<ns::Data> d, std::optional<ns::Error>) {
            response = std::move(r);
            body = std::move(d);
        });
    // An http address is not served by the handler: without the header the server refuses it.
    std::shared_ptr<const net::URLResponse> plain;
    net::URLConnection::sendAsynchronousRequest(
        net::URLRequest(urlOf(address("http", "/img/photo.jpg"))),
        [&](std::shared_ptr<const net::URLResponse> r, std::optional<ns::Data>, std::optional<ns::Error>) { plain = std::move(r); });
    ASSERT_TRUE(runUntilIdle());
    ASSERT_TRUE(body);
    EXPECT_EQ(std::string(body->begin(), body->end()), "jpeg bytes");
    // A refusal by the server is still an HTTP response, so it is read from the status code and
    // not from the error.
    auto http = std::dynamic_pointer_cast<const net::HTTPURLResponse>(plain);
    ASSERT_TRUE(http);
    EXPECT_EQ(http->statusCode(), 403);
}

TEST_F(KPLRefererURLProtocolTest, StoppingTheLoadReportsNothingMore) {
    // Held before the load starts; otherwise the answer could arrive before stopLoading() is
    // called and the test would prove nothing.
    server_.hold("/img/photo.jpg");
    auto client = std::make_shared<RecordingClient>();
    auto protocol = std::make_shared<KPLRefererURLProtocol>(net::URLRequest(urlOf(address("kplhttp", "/img/photo.jpg"))), client);
    protocol->startLoading();
    // Waits until the request has reached the server, so that the stop hits a load in progress and
    // not one that has yet to begin.
    ASSERT_TRUE(testing::runMainLoopUntil([&] { return server_.heldRequestCount("/img/photo.jpg") == 1; }));
    protocol->stopLoading();
    // Released only after the stop: the late answer now has its chance to reach the client, and
    // running the loop to idle would let it show up.
    server_.release("/img/photo.jpg");
    ASSERT_TRUE(runUntilIdle());
    EXPECT_FALSE(client->response);
    EXPECT_FALSE(client->finished);
    EXPECT_FALSE(client->error);
}

}  // namespace
}  // namespace kpl_referer_url_protocol_tests
