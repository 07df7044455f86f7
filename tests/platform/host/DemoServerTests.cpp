/*
 * Tests the demo server, its HTTPS side and the request log by sending real URL loads through the
 * program's own network stack. The fixture writes a small feed folder for each test, and its load
 * helper runs one request to completion and hands back status, body and error. Host mappings, the
 * loopback-only mode, added CA certificates and the installed log are process-wide state, so a
 * test must leave them as it found them. Several tests keep the server in an inner block, so that
 * its destructor runs before the checks on what remains.
 */
#include "platform/host/DemoServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/host/DemoCertificate.h"
#include "platform/host/RequestLog.h"
#include "platform/net/HTTPURLProtocol.h"
#include "platform/net/URLConnection.h"
#include "testing/TestEnvironment.h"

namespace demo_server_tests {
namespace {

class DemoServerTests : public testing::TestEnvironment {
protected:
    // Starts from a known mode: the checks that a server turns loopback-only on and later restores
    // it rely on it being off here.
    void SetUp() override {
        net::HTTPURLProtocol::setLoopbackOnly(false);
        write("routes.json", R"({"routes": [
            {"path": "/xml/update/", "file": "update.xml"},
            {"path": "/moved", "file": "update.xml", "status": 302}
        ]})");
        write("update.xml", "<vqs/>");
    }
    // Runs even when a failed ASSERT leaves the test body early. By then the test's local log
    // stream is gone, so the log must be uninstalled before anything else loads.
    void TearDown() override {
        host::RequestLog::uninstall();
        net::HTTPURLProtocol::setHostMappings({});
        net::HTTPURLProtocol::setLoopbackOnly(false);
    }

    std::string folder() const { return homeDirectory() + "/feeds"; }
    // The folder is made first because ofstream creates no directories. The temporary stream
    // closes at the end of its statement, so the file is complete before a server reads it.
    void write(const std::string& relative, const std::string& contents) {
        std::filesystem::create_directories(folder());
        std::ofstream(folder() + "/" + relative, std::ios::binary) << contents;
    }

    struct Loaded {
        int status = 0;
        std::string body;
        std::optional<ns::Error> error;
    };
    // Makes an asynchronous load synchronous by running the test environment until idle. The
    // completion shares ownership of the result, so one that came after this function returned
    // would still write to live memory. The address must parse, since the URL is dereferenced
    // unchecked.
    Loaded load(const std::string& address) {
        auto loaded = std::make_shared<Loaded>();
        net::URLRequest request(*ns::URL::withString(address));
        net::URLConnection::sendAsynchronousRequest(request, [loaded](auto response, auto data, auto error) {
            // Without an HTTP response the cast gives null and the status stays 0, which no real
            // answer has.
            auto http = std::dynamic_pointer_cast<const net::HTTPURLResponse>(response);
            loaded->status = http ? http->statusCode() : 0;
            if (data) loaded->body.assign(data->begin(), data->end());
            loaded->error = error;
        });
        // EXPECT, because ASSERT returns without a value and cannot be used in a function that
        // returns one.
        EXPECT_TRUE(runUntilIdle());
        return *loaded;
    }
};

TEST_F(DemoServerTests, EveryHostReachesTheServerAndNothingElseIsReachable) {
    {
        auto server = host::DemoServer::start(folder());
        ASSERT_TRUE(server) << server.error().localizedDescription();
        (*server)->recordRequests();
        // SetUp turned this off, so the server's start must have turned it on.
        EXPECT_TRUE(net::HTTPURLProtocol::isLoopbackOnly());

        auto feed = load("http://feeds.kpl-demo.example/xml/update/?t=3&date=1382000000");
        EXPECT_EQ(feed.status, 200);
        EXPECT_EQ(feed.body, "<vqs/>");
        // Another host and port end on the same server; an unknown path is its 404.
        EXPECT_EQ(load("http://img.elsewhere.example:8080/thumbs/a.png").status, 404);

        auto served = (*server)->served();
        // ASSERT, since the checks below index both entries.
        ASSERT_EQ(served.size(), 2u);
        EXPECT_EQ(served[0].request.path, "/xml/update/");
        EXPECT_EQ(served[0].request.queryValue("t"), "3");
        // The connection goes to the loopback server, yet the header still names the host of the
        // original address.
        EXPECT_EQ(served[0].request.headers.value("Host"), "feeds.kpl-demo.example");
        EXPECT_EQ(served[0].status, 200);
        EXPECT_EQ(served[1].status, 404);
    }
    // Stopped: its mapping is gone and the loopback-only mode is what it was.
    EXPECT_TRUE(net::HTTPURLProtocol::hostMappings().empty());
    EXPECT_FALSE(net::HTTPURLProtocol::isLoopbackOnly());
}

TEST_F(DemoServerTests, HttpsHostsAnswerWithTheDemoCertificateWhichIsTrustedWhileTheDemoRuns) {
    {
        auto server = host::DemoServer::start(folder());
        ASSERT_TRUE(server);
        ASSERT_GT((*server)->httpsPort(), 0);
        auto feed = load("https://videos.kpl-services.example/xml/update/");
        // The message is evaluated only when the check fails, so an empty error is not
        // dereferenced.
        EXPECT_FALSE(feed.error) << feed.error->localizedDescription();
        EXPECT_EQ(feed.status, 200);
        EXPECT_EQ(feed.body, "<vqs/>");
        // Certificate checks stay on: a name the certificate does not cover is refused.
        auto other = load("https://feeds.elsewhere.example/xml/update/");
        ASSERT_TRUE(other.error);
        EXPECT_EQ(other.error->code(), ns::kURLErrorSecureConnectionFailed);
    }
    EXPECT_TRUE(net::HTTPURLProtocol::additionalCACertificates().empty()) << "trust ends with the demo";
}

TEST_F(DemoServerTests, AnHttpsServerIsTrustedOnlyWithItsCertificateAdded) {
    auto identity = host::makeDemoCertificate();
    ASSERT_TRUE(identity);
    // Built directly rather than through DemoServer, so the test itself sets the mapping and adds
    // the certificate.
    host::LoopbackHTTPServer tls([](const host::LoopbackHTTPServer::Request&) { return host::LoopbackHTTPServer::Answer::text("secret"); },
                                 *identity);
    net::HTTPURLProtocol::setHostMappings({{"", 443, "127.0.0.1", tls.port()}});
    auto refused = load("https://media.kpl-services.example/");
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->code(), ns::kURLErrorSecureConnectionFailed);
    EXPECT_TRUE(refused.body.empty());

    // Only the added certificate changes between the two loads, so it alone accounts for the
    // different outcome.
    net::HTTPURLProtocol::setAdditionalCACertificates(identity->certificatePEM);
    auto trusted = load("https://media.kpl-services.example/");
    EXPECT_FALSE(trusted.error);
    EXPECT_EQ(trusted.body, "secret");
    // A second, different certificate is not trusted by the first.
    auto stranger = host::makeDemoCertificate();
    ASSERT_TRUE(stranger);
    host::LoopbackHTTPServer other([](const host::LoopbackHTTPServer::Request&) { return host::LoopbackHTTPServer::Answer::text("x"); },
                                   *stranger);
    // Replaces the earlier mapping: the same address now leads to the second server while the
    // first certificate is still the one added.
    net::HTTPURLProtocol::setHostMappings({{"", 443, "127.0.0.1", other.port()}});
    EXPECT_TRUE(load("https://media.kpl-services.example/").error);
    net::HTTPURLProtocol::setAdditionalCACertificates("");
}

TEST_F(DemoServerTests, AMissingFeedFolderIsAnError) {
    auto server = host::DemoServer::start(homeDirectory() + "/none");
    ASSERT_FALSE(server);
    // A failed start must leave no mapping behind.
    EXPECT_TRUE(net::HTTPURLProtocol::hostMappings().empty());
}

TEST_F(DemoServerTests, TheRequestLogWritesEachLoadAndItsAnswer) {
    auto server = host::DemoServer::start(folder());
    ASSERT_TRUE(server);
    std::ostringstream log;
    host::RequestLog::install(log);

    auto feed = load("http://feeds.kpl-demo.example/xml/update/");
    EXPECT_EQ(feed.status, 200);
    EXPECT_EQ(feed.body, "<vqs/>");
    // The lines carry the program's clock, not the wall clock.
    advance(90.25);
    EXPECT_EQ(load("http://feeds.kpl-demo.example/nothing").status, 404);
    host::RequestLog::uninstall();
    // A load after the log was removed is not written.
    EXPECT_EQ(load("http://feeds.kpl-demo.example/xml/update/").status, 200);

    // Comparing the whole text also checks the order and that the third load added nothing.
    // Advancing 90.25 s from 12:00:00.000 gives 12:01:30.250.
    EXPECT_EQ(log.str(),
              "[12:00:00.000] GET http://feeds.kpl-demo.example/xml/update/\n"
              "[12:00:00.000] 200 http://feeds.kpl-demo.example/xml/update/\n"
              "[12:01:30.250] GET http://feeds.kpl-demo.example/nothing\n"
              "[12:01:30.250] 404 http://feeds.kpl-demo.example/nothing\n");
}

TEST_F(DemoServerTests, TheRequestLogWritesFailures) {
    std::ostringstream log;
    host::RequestLog::install(log);
    // No server runs and no host is mapped here, so loopback-only mode refuses the load.
    net::HTTPURLProtocol::setLoopbackOnly(true);
    auto refused = load("http://feeds.kpl-demo.example/xml/update/");
    ASSERT_TRUE(refused.error);
    // The log below writes this same code as the number -1009.
    EXPECT_EQ(refused.error->code(), ns::kURLErrorNotConnectedToInternet);
    // A failure says why.
    EXPECT_EQ(log.str(),
              "[12:00:00.000] GET http://feeds.kpl-demo.example/xml/update/\n"
              "[12:00:00.000] failed -1009 http://feeds.kpl-demo.example/xml/update/: " +
                  refused.error->localizedDescription() + "\n");
}

}  // namespace
}  // namespace demo_server_tests
