// Pictures saved from an ad's landing page go into the home's Media/DCIM, where a person's own
// pictures may lie. A save numbered its file one past the highest number there, modulo 10000, and
// wrote over whatever had that name: with IMG_9999.png there, a person's IMG_0000.png was replaced,
// and each later save replaced the one before, exit 0, nothing said. Now a save takes a free name
// and replaces nothing; when no name is free the picture is said lost, and the run ends with 1.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/DemoFeeds.h"
#include "testing/SourcePaths.h"
#include "tests/platform/graphics/ImageFixtures.h"
#include "tests/platform/host/HomeFilesProgramFixture.h"
#include "tests/platform/host/PictureFeeds.h"
#include "tests/platform/host/PictureRunMemory.h"

namespace saved_pictures_program_tests {
namespace {

namespace fs = std::filesystem;
using testing::ProgramRun;
using testing::regularFileContents;

using SavedPicturesProgramTests = HomeFilesProgramFixture;

const std::string kSaveThreePictures = "tab Results\ntap Live\ntap Scarpe da calcio -30%\nlink 1\nlink 1\nlink 1\n";

std::string pictureName(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "IMG_%04d.png", number);
    return name;
}

TEST_F(SavedPicturesProgramTests, ASavedPictureTakesAFreeNameAndReplacesNoFile) {
    const std::string beside = homeDirectory() + "/beside";
    const std::string full = homeDirectory() + "/full";
    put(beside + "/Media/DCIM/IMG_9999.png", "the last\n");
    put(beside + "/Media/DCIM/IMG_0000.png");
    for (int n = 1; n <= 9999; ++n) put(full + "/Media/DCIM/" + pictureName(n));
    std::vector<ProgramRun> runs = {{arguments(beside, kSaveThreePictures)}, {arguments(full, kSaveThreePictures)}};
    runAll(runs);

    EXPECT_TRUE(runs[0].ended && runs[0].status == 0) << runs[0].err;
    EXPECT_EQ(runs[0].err, "");
    EXPECT_EQ(regularFileContents(beside + "/Media/DCIM/IMG_0000.png"), "mine\n");
    EXPECT_EQ(regularFileContents(beside + "/Media/DCIM/IMG_9999.png"), "the last\n");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(beside + "/Media/DCIM")) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"IMG_0000.png", "IMG_0001.png", "IMG_0002.png", "IMG_0003.png", "IMG_9999.png"}));
    for (int n = 1; n <= 3; ++n) EXPECT_TRUE(regularFileContents(beside + "/Media/DCIM/" + pictureName(n)).starts_with("\x89PNG")) << n;

    const std::string reason = "Cannot write a new file in \"" + full + "/Media/DCIM\": all 9999 names it may take are taken";
    EXPECT_TRUE(runs[1].ended);
    EXPECT_EQ(runs[1].status, 1);
    EXPECT_EQ(occurrences(runs[1].err, "PhotoLibrary: cannot save the picture (" + reason + "); it is lost\n"), 3) << runs[1].err;
    EXPECT_TRUE(runs[1].err.ends_with("kpl: 3 pictures saved in this run were not written (" + reason + ")\n")) << runs[1].err;
    for (int n : {1, 5000, 9999}) EXPECT_EQ(regularFileContents(full + "/Media/DCIM/" + pictureName(n)), "mine\n") << n;
    EXPECT_EQ(std::distance(fs::directory_iterator(full + "/Media/DCIM"), fs::directory_iterator()), 9999);
}

// The width and height a PNG file's header declares.
std::pair<long, long> pngSize(const std::string& png) {
    if (png.size() < 24 || !png.starts_with("\x89PNG")) return {0, 0};
    const auto word = [&png](std::size_t at) {
        long value = 0;
        for (std::size_t i = at; i < at + 4; ++i) value = value * 256 + static_cast<unsigned char>(png[i]);
        return value;
    };
    return {word(16), word(20)};
}

// "Salva l'immagine" on a camera's photo (24 megapixels, progressive) took the run to 191-196 MB
// and held `link 1` 15-28 s, the whole picture decoded and encoded on the main thread. Now it is
// decoded and written row by row off the main thread: the whole picture is saved, the run stays
// within the pictures' bound, and the command within its 10 s.
TEST_F(SavedPicturesProgramTests, ALargePhotoIsSavedWholeWithinTheMemoryAndTimeOfAnyCommand) {
    auto feeds = host::DemoFeeds::load(::testing::sourceDir() + "/resources/demo-feeds");
    ASSERT_TRUE(feeds) << feeds.error().localizedDescription();
    picture_run_memory::SmallSanitizerQuarantine quarantine;
    const auto photo = [](int width, int height, bool progressive) {
        const ns::Data data = fixtures::jpeg(width, height, [](int x, int y) { return (x / 64 + y / 64) % 2 ? 0x996633u : 0x336699u; },
                                             {progressive, fixtures::JPEGLayout::Components::RGB, true});
        return std::make_shared<const std::string>(data.begin(), data.end());
    };
    using large_pictures::PictureFeeds;
    using Places = PictureFeeds::Places;
    PictureFeeds camera(*feeds, photo(6000, 4000, true), 200, Places::SavedPicture);
    PictureFeeds largest(*feeds, photo(7300, 5470, false), 200, Places::SavedPicture);
    PictureFeeds small(*feeds, photo(300, 200, true), 200, Places::SavedPicture);
    const std::string save = "tab Results\ntap Live\ntap Scarpe da calcio -30%\nlink 1\n";
    struct Case {
        const char* name;
        const PictureFeeds* server;
        long width;
        long height;
    };
    const std::vector<Case> cases = {
        {"6000 x 4000 progressive", &camera, 6000, 4000},
        {"7300 x 5470 baseline (40 megapixels)", &largest, 7300, 5470},
        {"300 x 200 progressive", &small, 300, 200},
    };
    std::vector<ProgramRun> runs;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string home = homeDirectory() + "/save-" + std::to_string(i);
        runs.push_back({cases[i].server->sendingHere(arguments(home, save), home)});
    }
    runAll(runs);

    const ProgramRun& smallRun = runs.back();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const ProgramRun& run = runs[i];
        EXPECT_TRUE(run.ended);
        EXPECT_EQ(run.status, 0) << run.err;
        // The sanitized build takes longer than a person waits for the big ones.
        if (!testing::kSanitizedBuild) {
            EXPECT_EQ(run.err, "");
        }
        EXPECT_LT(run.peakMemoryKiB, picture_run_memory::pictureRunLimitKiB(smallRun.peakMemoryKiB));
        const std::string saved = regularFileContents(homeDirectory() + "/save-" + std::to_string(i) + "/Media/DCIM/IMG_0001.png");
        EXPECT_EQ(pngSize(saved), std::make_pair(cases[i].width, cases[i].height));
    }
}

}  // namespace
}  // namespace saved_pictures_program_tests
