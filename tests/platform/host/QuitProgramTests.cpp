// `quit` ends the program as the end of the script does: it cuts the loads still in flight rather
// than waiting for them first. It once settled like any command: with an album's thumbnails late,
// `quit` held the program its whole 10 s more than the same script without it.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/DemoCertificate.h"
#include "platform/host/DemoFeeds.h"
#include "platform/host/LoopbackHTTPServer.h"
#include "testing/SourcePaths.h"
#include "tests/platform/host/HomeFilesProgramFixture.h"

namespace quit_program_tests {
namespace {

using host::LoopbackHTTPServer;
using testing::ProgramRun;

using QuitProgramTests = HomeFilesProgramFixture;

TEST_F(QuitProgramTests, QuitCutsTheLoadsInFlightAsTheEndOfTheScriptDoes) {
    auto feeds = host::DemoFeeds::load(::testing::sourceDir() + "/resources/demo-feeds");
    ASSERT_TRUE(feeds) << feeds.error().localizedDescription();
    // The album's thumbnails come only after a minute (cut short when the servers stop).
    auto answer = [feeds = *feeds](const LoopbackHTTPServer::Request& request) {
        if (request.path.starts_with("/galleries/") && request.path.ends_with("-thumb.jpg")) {
            LoopbackHTTPServer::Answer late;
            late.contentType = "image/jpeg";
            late.body = "late";
            late.delay = 60;
            return late;
        }
        return feeds->answer(request);
    };
    auto identity = host::makeDemoCertificate();
    ASSERT_TRUE(identity) << identity.error().localizedDescription();
    LoopbackHTTPServer plain(answer);
    LoopbackHTTPServer secure(answer, *identity);
    auto here = [&](const std::string& home, const std::string& script) {
        auto options = arguments(home, script);
        std::ofstream(home + ".pem") << identity->certificatePEM;
        options.insert(options.end(), {"--connect-to", ":443:127.0.0.1:" + std::to_string(secure.port()), "--connect-to",
                                       "::127.0.0.1:" + std::to_string(plain.port()), "--cacert", home + ".pem"});
        return options;
    };

    const std::string album = "tab Photogalleries\nrow 0 0\n";
    std::vector<ProgramRun> runs = {{here(homeDirectory() + "/ending", album)},
                                    {here(homeDirectory() + "/quitting", album + "quit\n")}};
    runAll(runs);

    const ProgramRun& ending = runs[0];
    const ProgramRun& quitting = runs[1];
    ASSERT_TRUE(ending.ended && quitting.ended) << ending.err << quitting.err;
    EXPECT_EQ(quitting.status, ending.status) << quitting.err;
    // Opening the album waited its 10 s for the thumbnails; the ending then cut them at once.
    EXPECT_NE(ending.err.find("line 2: still busy"), std::string::npos) << ending.err;
    EXPECT_EQ(quitting.err.find("line 3"), std::string::npos) << quitting.err;
    EXPECT_EQ(quitting.err.find("gave up"), std::string::npos) << quitting.err;
    EXPECT_LT(quitting.elapsed.count(), ending.elapsed.count() + 5) << quitting.err;
}

}  // namespace
}  // namespace quit_program_tests
