// Pictures saved from an ad's landing page go into the home's Media/DCIM, where a person's own
// pictures may lie. A save numbered its file one past the highest number there, modulo 10000, and
// wrote over whatever had that name: with IMG_9999.png there, a person's IMG_0000.png was replaced,
// and each later save replaced the one before, exit 0, nothing said. Now a save takes a free name
// and replaces nothing; when no name is free the picture is said lost, and the run ends with 1.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/platform/host/HomeFilesProgramFixture.h"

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

}  // namespace
}  // namespace saved_pictures_program_tests
