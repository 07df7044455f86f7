// Pictures that cannot be shown (damaged, answered with an error): each was downloaded again every
// time its row showed, 21 requests over 20 scrolls. Now kpl asks for each once in the run, shows
// its placeholder meanwhile, and asks again only when the person reloads the list.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/host/DemoFeeds.h"
#include "testing/SourcePaths.h"
#include "tests/platform/host/HomeFilesProgramFixture.h"
#include "tests/platform/host/PictureFeeds.h"

namespace failed_pictures_program_tests {
namespace {

using large_pictures::PictureFeeds;
using testing::ProgramRun;

using FailedPicturesProgramTests = HomeFilesProgramFixture;

TEST_F(FailedPicturesProgramTests, AThumbnailThatCannotBeShownIsAskedForOnceUntilTheListIsReloaded) {
    auto feeds = host::DemoFeeds::load(::testing::sourceDir() + "/resources/demo-feeds");
    ASSERT_TRUE(feeds) << feeds.error().localizedDescription();
    // A PNG cut in half, and an error page, as every thumbnail.
    auto png = cg::Image::withPixels(40, 40, std::vector<std::uint8_t>(40u * 40u * 4, 0x99))->PNGRepresentation();
    ASSERT_TRUE(png.ok());
    const auto damaged = std::make_shared<const std::string>(png->begin(), png->begin() + static_cast<std::ptrdiff_t>(png->size() / 2));
    const auto errorPage = std::make_shared<const std::string>("<html><body>Not Found</body></html>");

    std::vector<std::string> scrolls;
    for (int i = 0; i < 10; ++i) scrolls.insert(scrolls.end(), {"scroll down", "scroll top"});
    std::vector<std::string> reloaded = scrolls;
    reloaded.insert(reloaded.end(), {"tap Refresh", "scroll down", "scroll top"});
    struct Case {
        const char* name;
        std::shared_ptr<const std::string> thumbnail;
        int status;
        std::vector<std::string> commands;
        int asked;  // how many times each thumbnail shown is asked for
    };
    const std::vector<Case> cases = {
        {"damaged thumbnails, 20 scrolls", damaged, 200, scrolls, 1},
        {"thumbnails answered with an error, 20 scrolls", errorPage, 404, scrolls, 1},
        {"damaged thumbnails, 20 scrolls and a reload", damaged, 200, reloaded, 2},
    };
    // A server of its own per run: each counts its run's requests.
    std::vector<std::unique_ptr<PictureFeeds>> servers;
    std::vector<ProgramRun> runs;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        servers.push_back(std::make_unique<PictureFeeds>(*feeds, cases[i].thumbnail, cases[i].status));
        const std::string home = homeDirectory() + "/run-" + std::to_string(i);
        auto commands = cases[i].commands;
        commands.push_back("print");
        runs.push_back({servers.back()->sendingHere(arguments(home, lines(commands)), home)});
    }
    runAll(runs);

    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const ProgramRun& run = runs[i];
        EXPECT_TRUE(run.ended);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find("[image KPLNewsNoThumbnail.png]"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("[image big-"), std::string::npos) << run.out;
        const auto hits = servers[i]->hitsUnder("/thumbs/");
        ASSERT_FALSE(hits.empty());
        int most = 0;
        for (const auto& [path, count] : hits) {
            EXPECT_LE(count, cases[i].asked) << path;
            most = std::max(most, count);
        }
        // The first rows were shown at every scroll to the top (and after the reload).
        EXPECT_EQ(most, cases[i].asked);
    }
}

}  // namespace
}  // namespace failed_pictures_program_tests
