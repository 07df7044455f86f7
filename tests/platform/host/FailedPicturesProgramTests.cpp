// Pictures that cannot be shown (damaged, answered with an error): each was downloaded again every
// time its row showed, 21 requests over 20 scrolls. Now kpl asks for each once in the run, shows
// its placeholder meanwhile, and asks again only when the person reloads the list.
#include <algorithm>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/host/DemoFeeds.h"
#include "testing/SourcePaths.h"
#include "tests/platform/graphics/ImageFixtures.h"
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

// A thumbnail answered with an error status whose body is a picture showed as the picture, was
// written to the cache and shown from it in the next run without asking, though the server still
// answered an error. Now it keeps its placeholder, and the next run asks again.
TEST_F(FailedPicturesProgramTests, AnErrorAnswerIsNeverShownNorCachedWhateverItsBody) {
    auto feeds = host::DemoFeeds::load(::testing::sourceDir() + "/resources/demo-feeds");
    ASSERT_TRUE(feeds) << feeds.error().localizedDescription();
    auto png = cg::Image::withPixels(40, 40, std::vector<std::uint8_t>(40u * 40u * 4, 0x99))->PNGRepresentation();
    ASSERT_TRUE(png.ok());
    const auto picture = std::make_shared<const std::string>(png->begin(), png->end());
    const std::vector<int> statuses = {404, 500, 503};
    std::vector<std::unique_ptr<PictureFeeds>> servers;
    for (int status : statuses) servers.push_back(std::make_unique<PictureFeeds>(*feeds, picture, status));
    // Two runs on each home, one after the other.
    for (int round = 1; round <= 2; ++round) {
        std::vector<ProgramRun> runs;
        for (std::size_t i = 0; i < statuses.size(); ++i) {
            const std::string home = homeDirectory() + "/status-" + std::to_string(statuses[i]);
            runs.push_back({servers[i]->sendingHere(arguments(home, "print\n"), home)});
        }
        runAll(runs);
        for (std::size_t i = 0; i < statuses.size(); ++i) {
            SCOPED_TRACE("answered " + std::to_string(statuses[i]) + ", run " + std::to_string(round));
            const ProgramRun& run = runs[i];
            EXPECT_TRUE(run.ended);
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_NE(run.out.find("[image KPLNewsNoThumbnail.png]"), std::string::npos) << run.out;
            EXPECT_EQ(run.out.find("[image big-"), std::string::npos) << run.out;
            const auto hits = servers[i]->hitsUnder("/thumbs/");
            ASSERT_FALSE(hits.empty());
            // Asked once a run: nothing came from the cache.
            for (const auto& [path, count] : hits) EXPECT_EQ(count, round) << path;
        }
    }
}

// With -v, each picture that fails says why beside the requests; the screens keep their words.
TEST_F(FailedPicturesProgramTests, VerboseRunsSayWhyEachPictureFailed) {
    auto feeds = host::DemoFeeds::load(::testing::sourceDir() + "/resources/demo-feeds");
    ASSERT_TRUE(feeds) << feeds.error().localizedDescription();
    auto png = cg::Image::withPixels(40, 40, std::vector<std::uint8_t>(40u * 40u * 4, 0x99))->PNGRepresentation();
    ASSERT_TRUE(png.ok());
    const std::string picture(png->begin(), png->end());
    std::string padded = picture;
    padded.resize(600 * 1024, '\0');  // longer than a thumbnail may be
    // More pixels than a thumbnail is decoded from, in a few kilobytes, as a GIF (a JPEG or a PNG
    // would come smaller).
    const ns::Data huge = fixtures::gif(2100, 2000, {0x808080}, {{0, 0, 2100, 2000, std::vector<std::uint8_t>(2100u * 2000u, 0)}});
    struct Case {
        const char* name;
        std::string body;
        int status;
        std::string why;
        const char* carousel;  // the photo's words in the carousel ("": the album is not opened)
    };
    const std::vector<Case> cases = {
        {"a picture answered 404", picture, 404, "an error status (404 not found)", "The photo could not be loaded."},
        {"an HTML page", "<html><body>Sorry</body></html>", 200, "not a picture", ""},
        {"a damaged picture", picture.substr(0, picture.size() / 2), 200, "damaged (", ""},
        {"a picture too long for a thumbnail", padded, 200, "too long (more than 524288 bytes)", ""},
        {"a picture too large to decode", std::string(huge.begin(), huge.end()), 200, "too large to decode (", ""},
    };
    std::vector<std::unique_ptr<PictureFeeds>> servers;
    std::vector<ProgramRun> runs;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        servers.push_back(std::make_unique<PictureFeeds>(*feeds, std::make_shared<const std::string>(cases[i].body), cases[i].status));
        const std::string home = homeDirectory() + "/verbose-" + std::to_string(i);
        const std::string script = *cases[i].carousel ? "tab Photogalleries\nrow 0 0\ncell 0\nprint\n" : "print\n";
        auto arguments = this->arguments(home, script);
        arguments.push_back("-v");
        runs.push_back({servers.back()->sendingHere(arguments, home)});
    }
    runAll(runs);

    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const ProgramRun& run = runs[i];
        EXPECT_TRUE(run.ended);
        EXPECT_EQ(run.status, 0) << run.err;
        const std::string place = *cases[i].carousel ? "/galleries/photos/501-1-full\\.jpg" : "/thumbs/big-[0-9-]+\\.png";
        const std::regex said("\\] picture failed https?://[^ ]+" + place + ": " + std::regex_replace(cases[i].why, std::regex("[()]"), "\\$&"));
        EXPECT_TRUE(std::regex_search(run.err, said)) << run.err;
        if (*cases[i].carousel) {
            EXPECT_NE(run.out.find(std::string("label \"") + cases[i].carousel + "\""), std::string::npos) << run.out;
        }
    }
}

}  // namespace
}  // namespace failed_pictures_program_tests
