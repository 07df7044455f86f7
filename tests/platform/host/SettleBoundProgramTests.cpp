// The program with a settle bound, against answers that keep coming: a command returns once the
// bound has passed, showing the load as it stands; the load goes on and a later command sees it
// land; a person can stop a download meanwhile, and the end waits for none.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/BackgroundActivity.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/host/DemoFeeds.h"
#include "tests/platform/host/ProgramTestFixture.h"

namespace settle_bound_program_tests {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kIssuePath = "/magazine-demo/pdf/mag-2013-11.pdf";
// Far below the time the answers below take to come, far above what the commands take by themselves.
constexpr double kBound = 0.3;

class SettleBoundProgramTests : public ProgramTestFixture {
protected:
    // The demo feeds' own answer of `path`, without a length, in about `pieces` pieces a tenth of a
    // second apart.
    static host::LoopbackHTTPServer::Answer trickling(const std::string& path, std::size_t pieces) {
        auto feeds = host::DemoFeeds::load(host::DemoServer::defaultFeedsFolder());
        EXPECT_TRUE(feeds) << feeds.error().localizedDescription();
        host::LoopbackHTTPServer::Request request;
        request.method = "GET";
        request.path = path;
        auto answer = (*feeds)->answer(request);
        EXPECT_EQ(answer.status, 200) << path;
        if (answer.sharedBody) answer.body = *std::exchange(answer.sharedBody, nullptr);
        answer.announceLength = false;
        answer.dripInterval = 0.1;
        answer.dripBytes = answer.body.size() / pieces + 1;
        return answer;
    }

    static bool issueIsCached() {
        auto files = ns::FileManager::defaultManager();
        return files->fileExistsAtPath(files->cachesDirectory() + "/KPLMagazine/mag-2013-11.pdf");
    }

    static double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }
};

TEST_F(SettleBoundProgramTests, ACommandShowsALoadThatKeepsComingAndALaterOneSeesItLand) {
    struct Case {
        const char* name;
        const char* path;                 // the answer that trickles in, in about 2.5 s
        std::vector<const char*> before;  // the commands that lead to the one that asks for it
        const char* command;
        const char* whileComing;          // what the screen shows once the command returned
        const char* landed;               // and once the answer has come
    };
    const std::vector<Case> cases = {
        {"the magazine issue's PDF", kIssuePath, {"tab Magazine", "row 0 0"}, "tap Yes",
         "\"KPL Magazine, November 2013\" [progress ", "DOWNLOADED"},
        // The list asks for one thumbnail at a time: the next row's waits for this one.
        {"a news thumbnail", "/thumbs/t6.png", {"tab News"}, "scroll down",
         "[image KPLNewsNoThumbnail.png] \"Vigor Lucca held by Fortitudo Adige", "[image t6.png] \"Vigor Lucca held by Fortitudo Adige"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startServer();
        server_->answerPathWith(c.path, {}, trickling(c.path, 25));
        launch();
        // The commands before wait for their own loads, however slow a busy machine makes them.
        for (const char* command : c.before) run(command);
        session_->setSettleBound(kBound);
        (void)session_->takeWarnings();

        const auto start = Clock::now();
        std::string screen = run(c.command);
        EXPECT_LT(secondsSince(start), 2.0);
        EXPECT_TRUE(ns::contains(screen, c.whileComing)) << screen;
        const auto warnings = session_->takeWarnings();
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_TRUE(ns::hasPrefix(warnings[0], "still busy after 0.3 s with ")) << warnings[0];

        // Without the bound, the next command waits for the answer to end.
        session_->setSettleBound(std::nullopt);
        screen = run("print");
        EXPECT_TRUE(ns::contains(screen, c.landed)) << screen;
        EXPECT_EQ(ns::BackgroundActivity::inFlight(), 0);
        session_->terminate();
        session_.reset();
        ns::resetSharedInstances();
    }
}

TEST_F(SettleBoundProgramTests, APersonStopsADownloadThatKeepsComingAndTheEndWaitsForNone) {
    // About ten seconds of answer for each download.
    server_->answerPathWith(kIssuePath, {}, trickling(kIssuePath, 100));
    launch();
    run("tab Magazine");
    run("row 0 0");
    session_->setSettleBound(kBound);

    // The person sees the row's progress, touches the row and answers Yes to the stop alert.
    const auto start = Clock::now();
    std::string screen = run("tap Yes");
    EXPECT_TRUE(ns::contains(screen, "\"KPL Magazine, November 2013\" [progress ")) << screen;
    screen = run("row 0 0");
    EXPECT_TRUE(ns::contains(screen, "alert \"Are you sure to stop downloading this issue?\"")) << screen;
    screen = run("tap Yes");
    EXPECT_LT(secondsSince(start), 5.0);
    EXPECT_FALSE(ns::contains(screen, "[progress")) << screen;
    EXPECT_FALSE(ns::contains(screen, "DOWNLOADED")) << screen;
    EXPECT_EQ(ns::BackgroundActivity::inFlight(), 0);
    EXPECT_FALSE(issueIsCached());

    // Downloading again, the program ends: the download is cut, not waited for.
    run("row 0 0");
    screen = run("tap Yes");
    EXPECT_TRUE(ns::contains(screen, "[progress ")) << screen;
    const auto end = Clock::now();
    session_->terminate();
    EXPECT_LT(secondsSince(end), 5.0);
    EXPECT_EQ(ns::BackgroundActivity::inFlight(), 0);
    EXPECT_FALSE(issueIsCached());
}

TEST_F(SettleBoundProgramTests, TheEndCutsAThumbnailAndTheNextOneItsListAsksFor) {
    for (const char* path : {"/thumbs/t6.png", "/thumbs/t7.png"}) server_->answerPathWith(path, {}, trickling(path, 100));
    launch();
    session_->setSettleBound(kBound);
    EXPECT_TRUE(ns::contains(run("scroll down"), "[image KPLNewsNoThumbnail.png] \"Vigor Lucca held"));
    // On a busy machine the thumbnail's request may reach the server only after the bound: the
    // program goes on until it has (the answer itself takes ten seconds).
    const auto asked = Clock::now();
    while (hits("/thumbs/t6.png") == 0 && secondsSince(asked) < 5.0) (void)run("print");
    // Even a session without a bound waits neither for the one in flight nor for the next.
    session_->setSettleBound(std::nullopt);
    const auto end = Clock::now();
    session_->terminate();
    EXPECT_LT(secondsSince(end), 5.0);
    EXPECT_EQ(ns::BackgroundActivity::inFlight(), 0);
    EXPECT_EQ(hits("/thumbs/t6.png"), 1);
    EXPECT_EQ(hits("/thumbs/t7.png"), 0);
}

}  // namespace
}  // namespace settle_bound_program_tests
