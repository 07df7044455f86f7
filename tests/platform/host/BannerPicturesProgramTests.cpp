// The 4Wnet banner's picture as a server may answer it. A picture answered with an error status
// (404 with the GIF as its body) was shown as the banner; now an error answer is no picture,
// whatever came with it, and with -v the banner's failed picture says why, as the gallery's do.
#include <memory>
#include <string>
#include <vector>

#include "platform/host/DemoFeeds.h"
#include "testing/SourcePaths.h"
#include "tests/platform/host/HomeFilesProgramFixture.h"
#include "tests/platform/host/PictureFeeds.h"

namespace banner_pictures_program_tests {
namespace {

using large_pictures::PictureFeeds;
using testing::ProgramRun;

using BannerPicturesProgramTests = HomeFilesProgramFixture;

TEST_F(BannerPicturesProgramTests, AnErrorAnswerIsNeverShownAndSaysWhy) {
    auto feeds = host::DemoFeeds::load(::testing::sourceDir() + "/resources/demo-feeds");
    ASSERT_TRUE(feeds) << feeds.error().localizedDescription();
    constexpr const char* kPicture = "/ads/scarpe.gif";
    struct Case {
        const char* name;
        int status;
        std::string why;  // "": the picture shows
    };
    const std::vector<Case> cases = {
        {"answered 200", 200, ""},
        {"answered 404", 404, "an error status (404 not found)"},
        {"answered 403", 403, "an error status (403 forbidden)"},
        {"answered 500", 500, "an error status (500 "},
    };
    std::vector<std::unique_ptr<PictureFeeds>> servers;
    std::vector<ProgramRun> runs;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        servers.push_back(std::make_unique<PictureFeeds>(*feeds, nullptr, 200, PictureFeeds::Places::SavedPicture));
        servers.back()->answerWithStatus(kPicture, cases[i].status);
        const std::string home = homeDirectory() + "/banner-" + std::to_string(i);
        auto arguments = this->arguments(home, "tab Results\ntap Live\nprint\n");
        arguments.push_back("-v");
        runs.push_back({servers.back()->sendingHere(arguments, home)});
    }
    runAll(runs);

    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const ProgramRun& run = runs[i];
        EXPECT_TRUE(run.ended);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(servers[i]->hitsUnder(kPicture).size(), 1u);
        EXPECT_NE(run.out.find("Scarpe da calcio -30%"), std::string::npos) << run.out;
        const std::string failed = std::string("] picture failed http://img.4wnet-demo.example") + kPicture + ": ";
        if (cases[i].why.empty()) {
            EXPECT_NE(run.out.find("image scarpe.gif"), std::string::npos) << run.out;
            EXPECT_EQ(run.err.find(failed), std::string::npos) << run.err;
        } else {
            EXPECT_EQ(run.out.find("image scarpe.gif"), std::string::npos) << run.out;
            EXPECT_NE(run.err.find(failed + cases[i].why), std::string::npos) << run.err;
        }
    }
}

}  // namespace
}  // namespace banner_pictures_program_tests
