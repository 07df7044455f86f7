// The program against a feed server that drips its answer or never answers: the screen that asked
// shows the time-out within the feed's deadline, and the screen before it keeps working.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>

#include "Classes/controllers/shell/KPLMainInterface.h"
#include "Classes/networking/KPLAppFeedHTTPClient.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/host/Session.h"
#include "platform/net/HTTPURLProtocol.h"
#include "testing/LoopbackFeedServer.h"
#include "testing/TestEnvironment.h"
#include "testing/SourcePaths.h"
#include "tests/platform/host/ProgramTestFixture.h"

namespace hostile_feed_program_tests {
namespace {

using testing::LoopbackFeedServer;

std::string fixture(const std::string& name) {
    std::ifstream in(::testing::fixturesDir() + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class HostileFeedProgramTests : public ProgramTestFixture {
protected:
    // The feeds come from a server of the test's own, not from the demo feeds.
    void SetUp() override {
        KPLMainInterface::registerIfNeeded();
        // Searches for "drip" get a byte now and then; searches for "silent" get nothing at all.
        feeds_.routeHandler("/xml/articles/", [this](const LoopbackFeedServer::RecordedRequest& request) {
            const auto query = request.queryValue("q").value_or("");
            auto answer = LoopbackFeedServer::Answer::text(fixture("news/articles_page_1.xml"), 200, "text/xml");
            if (query == "drip") {
                answer.dripInterval = 0.1;
                answer.dripBytes = 1;
            } else if (query == "silent") {
                std::unique_lock lock(mutex_);
                released_.wait_for(lock, std::chrono::seconds(10), [this] { return finished_; });
            }
            return answer;
        });
        net::HTTPURLProtocol::addHostMapping({"", 0, "127.0.0.1", feeds_.port()});
        // The feed client's limits, shortened so the test takes seconds.
        auto client = KPLAppFeedHTTPClient::sharedClient();
        client->setTimeoutInterval(1);
        client->setResourceTimeoutInterval(2);
    }
    void TearDown() override {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        released_.notify_all();
        ProgramTestFixture::TearDown();
    }

    LoopbackFeedServer feeds_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool finished_ = false;
};

TEST_F(HostileFeedProgramTests, ASlowSearchShowsTheTimeOutAndTheListStaysUsable) {
    launch();
    ASSERT_TRUE(ns::contains(session_->screen(), "header \"")) << session_->screen();

    for (const char* query : {"drip", "silent"}) {
        SCOPED_TRACE(query);
        const auto start = std::chrono::steady_clock::now();
        std::string screen = run(std::string("search ") + query);
        // Far below the minutes the answer would take (a busy machine adds seconds to the 2 s).
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
        EXPECT_TRUE(ns::contains(screen, "The request timed out.")) << screen;
        screen = run("tap Done");
        EXPECT_FALSE(ns::contains(screen, "modal")) << screen;
        EXPECT_TRUE(ns::contains(screen, "header \"")) << screen;
    }
    // The list under the searches still loads its next page.
    const int before = feeds_.hitCount("/xml/articles/");
    run("more");
    EXPECT_EQ(feeds_.hitCount("/xml/articles/"), before + 1);
}

}  // namespace
}  // namespace hostile_feed_program_tests
