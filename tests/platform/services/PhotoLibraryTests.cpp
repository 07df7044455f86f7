#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/foundation/FileManager.h"
#include "platform/graphics/Image.h"
#include "platform/services/PhotoLibrary.h"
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

}  // namespace
}  // namespace photo_library_tests
