#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "platform/foundation/FileManager.h"
#include "platform/graphics/Image.h"
#include "platform/services/PhotoLibrary.h"
#include "testing/ProgramProcess.h"
#include "testing/TestEnvironment.h"

namespace photo_library_tests {
namespace {

class PhotoLibraryTests : public testing::TestEnvironment {
protected:
    static std::shared_ptr<cg::Image> redSquare(int side) {
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(side * side * 4), 0);
        for (std::size_t i = 0; i < rgba.size(); i += 4) {
            rgba[i] = 255;
            rgba[i + 3] = 255;
        }
        return cg::Image::withPixels(side, side, std::move(rgba));
    }

    // Saves and returns what the completion reported; fails the test when it never ran.
    std::optional<ns::Error> save(const std::shared_ptr<cg::Image>& image) {
        bool called = false;
        std::optional<ns::Error> reported;
        svc::PhotoLibrary::sharedInstance()->writeImageToSavedPhotosAlbum(image, [&](const std::optional<ns::Error>& e) {
            called = true;
            reported = e;
        });
        EXPECT_FALSE(called) << "the completion must come later, on the main queue";
        runUntilIdle();
        EXPECT_TRUE(called);
        return reported;
    }
};

TEST_F(PhotoLibraryTests, SavedImagesArePNGFilesNumberedInTheHomeAlbum) {
    EXPECT_FALSE(save(redSquare(3)).has_value());
    EXPECT_FALSE(save(redSquare(5)).has_value());

    const auto paths = svc::PhotoLibrary::sharedInstance()->savedImagePaths();
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0], homeDirectory() + "/Media/DCIM/IMG_0001.png");
    EXPECT_EQ(paths[1], homeDirectory() + "/Media/DCIM/IMG_0002.png");
    auto second = cg::Image::imageWithContentsOfFile(paths[1]);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->pixelWidth(), 5);
    EXPECT_EQ(second->pixelAt(2, 2), cg::Color(1, 0, 0, 1));
}

TEST_F(PhotoLibraryTests, FailuresAreReportedAndSaveNothing) {
    const auto noImage = save(nullptr);
    ASSERT_TRUE(noImage.has_value());
    EXPECT_EQ(noImage->code(), svc::kPhotoLibraryWriteInvalidDataError);

    ns::FileManager::defaultManager()->setSimulatesFullDisk(true);
    EXPECT_TRUE(save(redSquare(2)).has_value());
    ns::FileManager::defaultManager()->setSimulatesFullDisk(false);

    svc::PhotoLibrary::sharedInstance()->setAuthorizationDenied(true);
    const auto denied = save(redSquare(2));
    ASSERT_TRUE(denied.has_value());
    EXPECT_EQ(denied->code(), svc::kPhotoLibraryAccessUserDeniedError);

    EXPECT_TRUE(svc::PhotoLibrary::sharedInstance()->savedImagePaths().empty());
}

// The album held a person's IMG_0000.png beside IMG_9999.png: the next save numbered 10000 % 10000
// and replaced it, and each later save replaced the one before. Now a save takes a free name (the
// first from the start, past 9999) and replaces nothing; with every name taken it fails and is lost.
TEST_F(PhotoLibraryTests, ASaveTakesAFreeNameAndReplacesNoFile) {
    const std::string folder = homeDirectory() + "/Media/DCIM/";
    std::filesystem::create_directories(folder);
    for (const char* name : {"IMG_9999.png", "IMG_0000.png", "IMG_0002.png"}) std::ofstream(folder + name) << "someone's";
    for (int i = 0; i < 2; ++i) EXPECT_FALSE(save(redSquare(2)).has_value());
    for (const char* name : {"IMG_9999.png", "IMG_0000.png", "IMG_0002.png"}) {
        EXPECT_EQ(testing::regularFileContents(folder + name), "someone's") << name;
    }
    for (const char* name : {"IMG_0001.png", "IMG_0003.png"}) {
        EXPECT_NE(cg::Image::imageWithContentsOfFile(folder + name), nullptr) << name;
    }
    EXPECT_EQ(svc::PhotoLibrary::sharedInstance()->unwrittenImages().count, 0u);

    for (int n = 4; n < 9999; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "IMG_%04d.png", n);
        std::ofstream(folder + name) << "someone's";
    }
    ::testing::internal::CaptureStderr();
    const auto full = save(redSquare(2));
    const std::string said = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(full->code(), ns::kFileWriteFileExistsError);
    const std::string reason = "Cannot write a new file in \"" + homeDirectory() + "/Media/DCIM\": all 9999 names it may take are taken";
    EXPECT_EQ(full->localizedDescription(), reason);
    EXPECT_EQ(said, "PhotoLibrary: cannot save the picture (" + reason + "); it is lost\n");
    const auto unwritten = svc::PhotoLibrary::sharedInstance()->unwrittenImages();
    EXPECT_EQ(unwritten.count, 1u);
    EXPECT_EQ(testing::regularFileContents(folder + "IMG_9999.png"), "someone's");
}

}  // namespace
}  // namespace photo_library_tests
