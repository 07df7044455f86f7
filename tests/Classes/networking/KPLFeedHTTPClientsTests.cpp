/*
 * Checks the base addresses of the three feed clients and sends requests through the app feed
 * client, once with an answer and once without a base host. Each client is a shared instance, and
 * the app feed's takes its host from the parameters when first made, so setBaseHost() must come
 * before the first sharedClient().
 */
#include <gtest/gtest.h>

#include "Classes/networking/KPLAppFeedHTTPClient.h"
#include "Classes/networking/KPLDBQuintaHTTPClient.h"
#include "Classes/networking/KPLMagazineFeedHTTPClient.h"
#include "Classes/services/KPLParameters.h"
#include "platform/net/HTTPURLProtocol.h"
#include "testing/FakeURLProtocol.h"
#include "testing/TestEnvironment.h"

namespace kpl_feed_http_clients_tests {
namespace {

using testing::FakeURLProtocol;

class KPLFeedHTTPClientsTest : public testing::TestEnvironment {
protected:
    // Keeps real HTTP loads to the local machine, so a request that no fake answers cannot reach
    // an outside server.
    KPLFeedHTTPClientsTest() { net::HTTPURLProtocol::setLoopbackOnly(true); }
    // A null host leaves the key out altogether, which is how a missing parameter is tested.
    static void setBaseHost(ns::Value host) {
        ns::Value::Dictionary parameters;
        if (!host.isNull()) parameters.emplace("KPLBaseHost", std::move(host));
        KPLParameters::setSharedInstance(std::make_shared<KPLParameters>(std::move(parameters)));
    }
};

TEST_F(KPLFeedHTTPClientsTest, EachClientIsOneSharedInstanceWithItsBaseURL) {
    // The mixed case is deliberate: the base URL below has the host in lower case.
    setBaseHost("KPL.Example.IT");
    auto app = KPLAppFeedHTTPClient::sharedClient();
    EXPECT_EQ(app, KPLAppFeedHTTPClient::sharedClient());
    EXPECT_EQ(app->baseURL().absoluteString(), "http://feeds.kpl.example.it/xml/");

    // Fixed when first made: a later change of the parameter has no effect.
    setBaseHost("other.example.it");
    EXPECT_EQ(KPLAppFeedHTTPClient::sharedClient()->baseURL().absoluteString(), "http://feeds.kpl.example.it/xml/");

    auto magazine = KPLMagazineFeedHTTPClient::sharedClient();
    auto database = KPLDBQuintaHTTPClient::sharedClient();
    EXPECT_EQ(magazine, KPLMagazineFeedHTTPClient::sharedClient());
    EXPECT_EQ(magazine->baseURL().scheme(), "http");
    EXPECT_EQ(magazine->baseURL().percentEncodedPath(), "/webservice/v1/");
    EXPECT_EQ(database->baseURL().scheme(), "http");
    EXPECT_EQ(database->baseURL().percentEncodedPath(), "/webservice/");
    // Both are cast to their common base because pointers to two unrelated classes cannot be
    // compared directly.
    EXPECT_NE(static_cast<net::HTTPClient*>(magazine.get()), static_cast<net::HTTPClient*>(database.get()));
}

TEST_F(KPLFeedHTTPClientsTest, ArticleRequestsGoToTheFeedHostAndBlocksRunOnTheMainQueue) {
    setBaseHost("kpl.example.it");
    FakeURLProtocol::install();
    FakeURLProtocol::respond("http://feeds.kpl.example.it/xml/articles/?charset=utf-8&s=0&start=0&step=20",
                             FakeURLProtocol::Answer::text("<kpl/>", 200, "text/xml"));
    auto client = KPLAppFeedHTTPClient::sharedClient();
    // Parameters are given out of order, and the client sorts them by name: charset, s, start,
    // step. The fake answers that exact address, so another order would not get this answer.
    auto request = client->requestWithMethod("GET", "articles/", {{"step", 20}, {"charset", "utf-8"}, {"start", 0}, {"s", "0"}});
    ASSERT_TRUE(request);
    std::string body;
    bool onMain = false;
    auto operation = client->HTTPRequestOperationWithRequest(
        *request,
        [&](net::HTTPRequestOperation&, const ns::Data& data) {
            body.assign(data.begin(), data.end());
            onMain = ns::RunLoop::isMainThread();
        },
        [](net::HTTPRequestOperation&, const ns::Error& error) { ADD_FAILURE() << error.localizedDescription(); });
    client->enqueueHTTPRequestOperation(operation);
    // The blocks write to body and onMain by reference, so the loop has to finish before the test
    // reads them or returns.
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(body, "<kpl/>");
    EXPECT_TRUE(onMain);
}

TEST_F(KPLFeedHTTPClientsTest, WithoutABaseHostRequestsFailWithTheLoadingSystemsError) {
    setBaseHost(ns::Value());
    auto client = KPLAppFeedHTTPClient::sharedClient();
    // An absent host leaves just "feeds." as the host. The client is still made, and the failure
    // comes only when a request is loaded.
    EXPECT_EQ(client->baseURL().absoluteString(), "http://feeds./xml/");
    std::optional<ns::Error> failure;
    auto operation = client->HTTPRequestOperationWithRequest(
        *client->requestWithMethod("GET", "update/"), [](auto&, const auto&) { ADD_FAILURE(); },
        [&](net::HTTPRequestOperation&, const ns::Error& error) { failure = error; });
    client->enqueueHTTPRequestOperation(operation);
    ASSERT_TRUE(runUntilIdle());
    // Stops here if no error arrived, since reading an empty optional below would be undefined.
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->domain(), ns::kURLErrorDomain);
}

}  // namespace
}  // namespace kpl_feed_http_clients_tests
