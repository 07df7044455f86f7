/*
 * Sends an ad request against canned HTTP answers and checks how each one is classified. The
 * fixture puts the fake protocol in place, a table pairs each answer with the error it must give,
 * and one loop registers the answer, sends the request, runs the queue and compares the outcome.
 * Nothing is reported before the queue has run.
 */
#include "platform/services/AdServerRequest.h"

#include <gtest/gtest.h>

#include "platform/net/URLError.h"
#include "testing/FakeURLProtocol.h"
#include "testing/TestEnvironment.h"

namespace ad_server_request_tests {
namespace {

using testing::FakeURLProtocol;

class AdServerRequestTests : public testing::TestEnvironment {
protected:
    void SetUp() override { FakeURLProtocol::install(); }
};

TEST_F(AdServerRequestTests, OnlyAJSONObjectOfAnAnswerOfUsualLengthIsAnAd) {
    struct Case {
        const char* name;
        FakeURLProtocol::Answer answer;
        std::optional<std::pair<std::string, std::int64_t>> error;  // domain and code; none: an ad
    };
    // The 500 answer carries the same body as the good one, so a readable object is not enough;
    // the array is valid JSON with status 200, so its shape alone must refuse it.
    const Case cases[] = {
        {"an object", FakeURLProtocol::Answer::text(R"({"ad":"kit"})", 200, "application/json"), std::nullopt},
        {"no ad", FakeURLProtocol::Answer::text("", 204), std::pair<std::string, std::int64_t>{svc::kAdServerErrorDomain, svc::kAdServerErrorNoAd}},
        {"a server error", FakeURLProtocol::Answer::text(R"({"ad":"kit"})", 500),
         std::pair<std::string, std::int64_t>{svc::kAdServerErrorDomain, svc::kAdServerErrorBadAnswer}},
        {"an array", FakeURLProtocol::Answer::text("[1]", 200, "application/json"),
         std::pair<std::string, std::int64_t>{svc::kAdServerErrorDomain, svc::kAdServerErrorBadAnswer}},
        // The object followed by a megabyte of blanks, which a JSON reader would skip.
        {"longer than any answer", FakeURLProtocol::Answer::text(R"({"ad":"kit"})" + std::string(1024 * 1024, ' '), 200, "application/json"),
         std::pair<std::string, std::int64_t>{ns::kURLErrorDomain, ns::kURLErrorDataLengthExceedsMaximum}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeURLProtocol::respondToPrefix("http://ads.example.test/serve", c.answer);
        // Stays empty until the callback runs, which tells a callback that never came from one
        // that reported an error.
        std::optional<ns::Result<ns::Value>> outcome;
        // The callback writes to a local by reference, so it has to run before this pass of the
        // loop ends.
        auto connection = svc::requestAdServer("http://ads.example.test/serve", {{"unit", ns::Value("home")}},
                                               [&](ns::Result<ns::Value> result) { outcome = std::move(result); });
        runUntilIdle();
        ASSERT_TRUE(outcome);
        if (!c.error) {
            ASSERT_TRUE(outcome->ok());
            // The first star opens the optional, the second the result inside it.
            EXPECT_EQ((**outcome)["ad"].toString(), "kit");
            continue;
        }
        ASSERT_FALSE(outcome->ok());
        EXPECT_EQ(outcome->error().domain(), c.error->first);
        EXPECT_EQ(outcome->error().code(), c.error->second);
    }
}

}  // namespace
}  // namespace ad_server_request_tests
