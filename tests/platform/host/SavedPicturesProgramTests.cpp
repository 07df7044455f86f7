// Pictures saved from an ad's landing page go into the home's Media/DCIM, where a person's own
// pictures may lie. A save numbered its file one past the highest number there, modulo 10000, and
// wrote over whatever had that name: with IMG_9999.png there, a person's IMG_0000.png was replaced,
// and each later save replaced the one before, exit 0, nothing said. Now a save takes a free name
// and replaces nothing; when no name is free the picture is said lost, and the run ends with 1.
#include <cstdio>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "platform/host/DemoFeeds.h"
#include "testing/SourcePaths.h"
#include "tests/platform/graphics/ImageFixtures.h"
#include "tests/platform/host/CameraPhotos.h"
#include "tests/platform/host/HomeFilesProgramFixture.h"
#include "tests/platform/host/PictureFeeds.h"
#include "tests/platform/host/PictureRunMemory.h"

namespace saved_pictures_program_tests {
namespace {

namespace fs = std::filesystem;
using testing::ProgramRun;
using testing::regularFileContents;
using camera_photos::cameraPhoto;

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
// within the pictures' bound, and the command within its 10 s. The save took a banner's 1 MB at
// most, so a camera's file (4 to 16 MB) was refused, nothing saved and nothing said: now it takes
// what an album's photo takes.
TEST_F(SavedPicturesProgramTests, ALargePhotoIsSavedWholeWithinTheMemoryAndTimeOfAnyCommand) {
    auto feeds = host::DemoFeeds::load(::testing::sourceDir() + "/resources/demo-feeds");
    ASSERT_TRUE(feeds) << feeds.error().localizedDescription();
    picture_run_memory::SmallSanitizerQuarantine quarantine;
    using Components = fixtures::JPEGLayout::Components;
    // Made side by side: each takes a while.
    auto making = std::async(std::launch::async, cameraPhoto, 6000, 4000, fixtures::JPEGLayout{true, Components::RGB, true}, 16u);
    auto makingLongest = std::async(std::launch::async, cameraPhoto, 6000, 4000, fixtures::JPEGLayout{false, Components::RGB, true}, 48u);
    const auto forty = cameraPhoto(7300, 5470, {false, Components::RGB, true}, 16);
    const auto twentyFourProgressive = making.get();
    const auto longest = makingLongest.get();
    for (const auto& photo : {twentyFourProgressive, forty}) EXPECT_GT(photo->size(), 4u << 20);
    EXPECT_GT(longest->size(), 12u << 20);
    for (const auto& photo : {twentyFourProgressive, forty, longest}) EXPECT_LT(photo->size(), 16u << 20);
    using large_pictures::PictureFeeds;
    using Places = PictureFeeds::Places;
    PictureFeeds camera(*feeds, twentyFourProgressive, 200, Places::SavedPicture);
    PictureFeeds largest(*feeds, forty, 200, Places::SavedPicture);
    PictureFeeds longestServer(*feeds, longest, 200, Places::SavedPicture);
    PictureFeeds small(*feeds, cameraPhoto(300, 200, {true, Components::RGB, true}, 16), 200, Places::SavedPicture);
    // The sanitized build takes longer than a person waits for the big ones: there the script gives
    // the save three commands more to end in.
    const std::string save = std::string("tab Results\ntap Live\ntap Scarpe da calcio -30%\nlink 1\n") +
                             (testing::kSanitizedBuild ? "wait 1\nwait 1\nwait 1\n" : "");
    struct Case {
        const char* name;
        const PictureFeeds* server;
        long width;
        long height;
    };
    const std::vector<Case> cases = {
        {"6000 x 4000 progressive", &camera, 6000, 4000},
        {"7300 x 5470 baseline (40 megapixels)", &largest, 7300, 5470},
        {"6000 x 4000 of 12 MB and more", &longestServer, 6000, 4000},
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
        if (!testing::kSanitizedBuild) {
            EXPECT_EQ(run.err, "");
        }
        EXPECT_LT(run.peakMemoryKiB, picture_run_memory::pictureRunLimitKiB(smallRun.peakMemoryKiB));
        const std::string saved = regularFileContents(homeDirectory() + "/save-" + std::to_string(i) + "/Media/DCIM/IMG_0001.png");
        EXPECT_EQ(pngSize(saved), std::make_pair(cases[i].width, cases[i].height));
    }
}

// A picture answered 404 or 500 was saved all the same (IMG_0001.png), and a save that failed said
// nothing, even with -v. Now an error answer is a failed save, whatever came with it, and with -v
// every failed save says why.
TEST_F(SavedPicturesProgramTests, AnErrorAnswerIsNeverSavedAndEveryFailedSaveSaysWhy) {
    auto feeds = host::DemoFeeds::load(::testing::sourceDir() + "/resources/demo-feeds");
    ASSERT_TRUE(feeds) << feeds.error().localizedDescription();
    const auto photo = cameraPhoto(300, 200, {false, fixtures::JPEGLayout::Components::RGB, true}, 16);
    auto tooLong = std::make_shared<std::string>(*photo);
    tooLong->resize((16u << 20) + 1, '\0');
    using large_pictures::PictureFeeds;
    struct Case {
        const char* name;
        std::shared_ptr<const std::string> body;
        int status;
        std::string why;
    };
    const std::vector<Case> cases = {
        {"a photo answered 404", photo, 404, "an error status (404 not found)"},
        {"a photo answered 500", photo, 500, "an error status (500 "},
        {"an HTML page", std::make_shared<const std::string>("<html><body>Sorry</body></html>"), 200,
         "not saved (Invalid data: The data is not a PNG, JPEG or GIF image.)"},
        {"a file longer than an album's photo", tooLong, 200, "too long (more than 16777216 bytes)"},
    };
    std::vector<std::unique_ptr<PictureFeeds>> servers;
    std::vector<ProgramRun> runs;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        servers.push_back(std::make_unique<PictureFeeds>(*feeds, cases[i].body, cases[i].status, PictureFeeds::Places::SavedPicture));
        const std::string home = homeDirectory() + "/failed-" + std::to_string(i);
        auto arguments = this->arguments(home, "tab Results\ntap Live\ntap Scarpe da calcio -30%\nlink 1\n");
        arguments.push_back("-v");
        runs.push_back({servers.back()->sendingHere(arguments, home)});
    }
    runAll(runs);

    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const ProgramRun& run = runs[i];
        EXPECT_TRUE(run.ended);
        // A save that fails loses nothing the person had: the run succeeds.
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(servers[i]->hitsUnder(PictureFeeds::kSavedPicturePath).size(), 1u);
        EXPECT_FALSE(fs::exists(homeDirectory() + "/failed-" + std::to_string(i) + "/Media/DCIM/IMG_0001.png"));
        EXPECT_NE(run.err.find(std::string("] picture failed http://img.4wnet-demo.example") + PictureFeeds::kSavedPicturePath + ": " +
                               cases[i].why),
                  std::string::npos)
            << run.err;
    }
}

// A picture still downloading when the run ended (`quit`, or the end of the script) was cut and
// lost, the run ending 0 and saying nothing. Now the end waits for it within its 10 s and saves it;
// one that does not come by then is said lost, and the run ends with 1.
TEST_F(SavedPicturesProgramTests, ASaveStillDownloadingAtTheEndIsWaitedForOrSaidLost) {
    auto feeds = host::DemoFeeds::load(::testing::sourceDir() + "/resources/demo-feeds");
    ASSERT_TRUE(feeds) << feeds.error().localizedDescription();
    const auto photo = cameraPhoto(800, 600, {false, fixtures::JPEGLayout::Components::RGB, false}, 64);
    ASSERT_GT(photo->size(), 600u * 1024u);
    ASSERT_LT(photo->size(), 1000u * 1024u);
    using large_pictures::PictureFeeds;
    const auto dripping = [&](double bytesPerSecond) {
        auto server = std::make_unique<PictureFeeds>(*feeds, photo, 200, PictureFeeds::Places::SavedPicture);
        server->dripSavedPicture(static_cast<std::size_t>(bytesPerSecond / 10), 0.1);
        return server;
    };
    // Past the save's own command (10 s) but within the end's next 10 s; and past both.
    const double withinTheEnd = static_cast<double>(photo->size()) / 14;
    const double pastTheEnd = static_cast<double>(photo->size()) / 40;
    const std::string save = "tab Results\ntap Live\ntap Scarpe da calcio -30%\nlink 1\n";
    struct Case {
        const char* name;
        double bytesPerSecond;
        std::string script;
        bool saved;
    };
    const std::vector<Case> cases = {
        {"done within the end's wait, at quit", withinTheEnd, save + "quit\n", true},
        {"done within the end's wait, at the end of the script", withinTheEnd, save, true},
        {"not done by the end of the wait, at quit", pastTheEnd, save + "quit\n", false},
        {"not done by the end of the wait, at the end of the script", pastTheEnd, save, false},
    };
    std::vector<std::unique_ptr<PictureFeeds>> servers;
    std::vector<ProgramRun> runs;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        servers.push_back(dripping(cases[i].bytesPerSecond));
        const std::string home = homeDirectory() + "/ending-" + std::to_string(i);
        runs.push_back({servers.back()->sendingHere(arguments(home, cases[i].script), home)});
    }
    runAll(runs);

    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const ProgramRun& run = runs[i];
        EXPECT_TRUE(run.ended);
        const std::string saved = homeDirectory() + "/ending-" + std::to_string(i) + "/Media/DCIM/IMG_0001.png";
        if (cases[i].saved) {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(pngSize(regularFileContents(saved)), std::make_pair(800L, 600L));
            EXPECT_EQ(run.err.find("lost"), std::string::npos) << run.err;
        } else {
            EXPECT_EQ(run.status, 1) << run.err;
            EXPECT_FALSE(fs::exists(saved));
            EXPECT_NE(run.err.find("PhotoLibrary: the run ended while 1 picture was being saved; it is lost\n"), std::string::npos)
                << run.err;
            EXPECT_TRUE(run.err.ends_with("kpl: 1 picture saved in this run was not written (the run ended before the picture was written)\n"))
                << run.err;
            // Within the end's bound: the command's 10 s and the end's.
            EXPECT_LT(run.elapsed.count(), 30) << run.err;
        }
    }
}

}  // namespace
}  // namespace saved_pictures_program_tests
