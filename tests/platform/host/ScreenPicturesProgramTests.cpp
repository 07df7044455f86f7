// The pictures a screen shows, end to end through kpl: an article of many large pictures shows every
// one of them while the run stays small (its view used to fetch them all at once and gather every
// body), and after a memory warning the rows shown again get their thumbnails back by themselves
// (they used to read only the memory the warning emptied, and keep the placeholder).
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/host/DemoFeeds.h"
#include "platform/host/LoopbackHTTPServer.h"
#include "testing/SourcePaths.h"
#include "tests/platform/host/HomeFilesProgramFixture.h"
#include "tests/platform/host/PictureRunMemory.h"

namespace screen_pictures_program_tests {
namespace {

using host::LoopbackHTTPServer;
using testing::ProgramRun;

constexpr int kArticlePictures = 60;

// The demo feeds over plain http, with every article's text holding kArticlePictures pictures of
// its own address, each `picture`.
class ArticlePictureFeeds {
public:
    ArticlePictureFeeds(std::shared_ptr<const host::DemoFeeds> feeds, std::shared_ptr<const std::string> picture)
        : feeds_(std::move(feeds)), picture_(std::move(picture)),
          server_([this](const LoopbackHTTPServer::Request& request) { return answer(request); }) {}

    std::vector<std::string> options() const { return {"--connect-to", "::127.0.0.1:" + std::to_string(server_.port())}; }

private:
    LoopbackHTTPServer::Answer answer(const LoopbackHTTPServer::Request& request) const {
        if (request.path.starts_with("/images/article-")) {
            LoopbackHTTPServer::Answer picture;
            picture.contentType = "image/png";
            picture.sharedBody = picture_;
            return picture;
        }
        auto answer = feeds_->answer(request);
        if (!request.queryValue("id")) return answer;
        std::string body = answer.sharedBody ? *answer.sharedBody : answer.body;
        std::string pictures;
        for (int i = 1; i <= kArticlePictures; ++i) {
            pictures += "<p><img src=\"http://img.kpl-demo.example/images/article-" + std::to_string(i) + ".png\" /></p>";
        }
        static const std::regex picture("<img src=\"[^\"]*\" />");
        answer.body = std::regex_replace(body, picture, pictures);
        answer.sharedBody.reset();
        return answer;
    }

    std::shared_ptr<const host::DemoFeeds> feeds_;
    std::shared_ptr<const std::string> picture_;
    LoopbackHTTPServer server_;
};

// A PNG of noise, which does not pack: a little under the 4 MiB a picture of a page may take.
std::shared_ptr<const std::string> noisePicture(int side) {
    std::mt19937 random(7);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * 4);
    for (auto& byte : pixels) byte = static_cast<std::uint8_t>(random());
    auto png = cg::Image::withPixels(side, side, std::move(pixels))->PNGRepresentation();
    if (!png.ok()) return nullptr;
    return std::make_shared<const std::string>(png->begin(), png->end());
}

using ScreenPicturesProgramTests = HomeFilesProgramFixture;

TEST_F(ScreenPicturesProgramTests, AnArticleOfManyLargePicturesShowsThemAllAndStaysSmall) {
    auto feeds = host::DemoFeeds::load(::testing::sourceDir() + "/resources/demo-feeds");
    ASSERT_TRUE(feeds) << feeds.error().localizedDescription();
    auto large = noisePicture(1000);
    ASSERT_TRUE(large);
    ASSERT_GT(large->size(), 3900u * 1024);
    ASSERT_LT(large->size(), 4u * 1024 * 1024);
    auto small = noisePicture(8);
    ASSERT_TRUE(small);
    ArticlePictureFeeds largeFeeds(*feeds, large);
    ArticlePictureFeeds smallFeeds(*feeds, small);

    std::vector<ProgramRun> runs;
    for (const ArticlePictureFeeds* server : {&largeFeeds, &smallFeeds}) {
        const std::string home = homeDirectory() + (server == &largeFeeds ? "/large" : "/small");
        auto arguments = this->arguments(home, lines({"row 0 0", "print"}));
        const auto options = server->options();
        arguments.insert(arguments.end(), options.begin(), options.end());
        runs.push_back({arguments});
    }
    {
        picture_run_memory::SmallSanitizerQuarantine quarantine;
        runAll(runs);
    }
    const ProgramRun& run = runs[0];
    const ProgramRun& smallRun = runs[1];
    ASSERT_TRUE(smallRun.ended && smallRun.status == 0) << smallRun.err;
    EXPECT_TRUE(run.ended);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_LT(run.peakMemoryKiB, picture_run_memory::pictureRunLimitKiB(smallRun.peakMemoryKiB));
    for (int i = 1; i <= kArticlePictures; ++i) {
        EXPECT_EQ(occurrences(run.out, "[image article-" + std::to_string(i) + ".png]\n"), 1) << i << "\n" << run.out;
    }
    EXPECT_EQ(occurrences(run.out, "(not loaded)"), 0) << run.out;
}

// After a memory warning, rows shown again (the row of an article opened, an issue's row after its
// question) get their pictures back from the caches or the network, on the tablet's news, search
// results and channel, and on the phone's magazine list.
TEST_F(ScreenPicturesProgramTests, RowsShownAgainAfterAMemoryWarningGetTheirPicturesBack) {
    const std::vector<std::string> tablet = {"--device", "tablet", "--orientation", "landscape"};
    struct Case {
        const char* name;
        std::vector<std::string> device;
        std::vector<std::string> commands;
        std::vector<std::pair<std::string, std::string>> rows;  // a row, and the picture it shows
        const char* placeholder;
    };
    const std::vector<Case> cases = {
        {"the news", tablet, {"row 1 0", "memory-warning", "row 0 1", "row 1 2", "wait 60", "print"},
         {{"row 0 1 ", "[image t2.png]"}, {"row 1 2 ", "[image t5.png]"}}, "KPLNewsNoThumbnail.png"},
        {"the search results", tablet, {"row 0 0", "search Ferri", "memory-warning", "row 0 0", "print"},
         {{"row 0 0 ", "[image t1.png]"}}, "KPLNewsNoThumbnail.png"},
        {"a channel", tablet, {"row 0 1", "tap Juventus", "tap Done", "memory-warning", "row 0 1", "print"},
         {{"row 0 1 ", "[image t2.png]"}}, "KPLNewsNoThumbnail.png"},
        {"the magazine's covers", {}, {"tab More", "row 0 4", "memory-warning", "row 0 2", "tap No", "print"},
         {{"row 0 2 ", "[image mag-2013-09.png]"}}, "KPLMagazineCellPlaceholder.png"},
    };
    std::vector<ProgramRun> runs;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        auto arguments = this->arguments(homeDirectory() + "/" + std::to_string(i), lines(cases[i].commands));
        arguments.insert(arguments.end(), cases[i].device.begin(), cases[i].device.end());
        runs.push_back({arguments});
    }
    runAll(runs);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const ProgramRun& run = runs[i];
        ASSERT_TRUE(run.ended && run.status == 0) << run.err;
        for (const auto& [row, picture] : cases[i].rows) {
            const auto at = run.out.find(row);
            ASSERT_NE(at, std::string::npos) << row << "\n" << run.out;
            const std::string line = run.out.substr(at, run.out.find('\n', at) - at);
            EXPECT_TRUE(line.find(picture) != std::string::npos) << line;
        }
        EXPECT_EQ(occurrences(run.out, cases[i].placeholder), 0) << run.out;
    }
}

}  // namespace
}  // namespace screen_pictures_program_tests
