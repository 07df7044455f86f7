#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <fstream>
#include <optional>
#include <vector>

#include "platform/foundation/FileManager.h"
#include "platform/graphics/DecodingMemoryBudget.h"
#include "platform/graphics/Image.h"
#include "platform/services/PhotoLibrary.h"
#include "testing/ProgramProcess.h"
#include "testing/TestEnvironment.h"
#include "tests/platform/graphics/ImageFixtures.h"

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
        return reportOf([&](auto done) { svc::PhotoLibrary::sharedInstance()->writeImageToSavedPhotosAlbum(image, done); });
    }
    // The same for a picture handed over as its bytes.
    std::optional<ns::Error> saveBytes(const ns::Data& bytes) {
        return reportOf([&](auto done) { svc::PhotoLibrary::sharedInstance()->writeImageDataToSavedPhotosAlbum(bytes, done); });
    }
    // What the completion that `write` hands the library reported, once the main queue ran it.
    template <class Write>
    std::optional<ns::Error> reportOf(Write write) {
        bool called = false;
        std::optional<ns::Error> reported;
        write([&](const std::optional<ns::Error>& e) {
            called = true;
            reported = e;
        });
        EXPECT_FALSE(called) << "the completion must come later, on the main queue";
        runUntilIdle();
        EXPECT_TRUE(called);
        return reported;
    }
    // The names in the album folder, temporary files included.
    std::vector<std::string> albumFolder() const {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(homeDirectory() + "/Media/DCIM", error)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

std::uint32_t pattern(int x, int y) { return static_cast<std::uint32_t>((x * 3 % 256) << 16 | (y * 7 % 256) << 8 | 0x40); }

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

// A downloaded picture is saved from its bytes, at its whole size, as a PNG of the pixels a whole
// decode gives; bytes that are no whole picture, or a disk that is full, save nothing and leave no
// file behind.
TEST_F(PhotoLibraryTests, APictureHandedOverAsBytesIsSavedWholeOrNotAtAll) {
    const ns::Data photo = fixtures::jpeg(640, 480, pattern, fixtures::JPEGLayout{true, fixtures::JPEGLayout::Components::RGB, true});
    EXPECT_FALSE(saveBytes(photo).has_value());
    ASSERT_EQ(albumFolder(), (std::vector<std::string>{"IMG_0001.png"}));
    auto saved = cg::Image::imageWithContentsOfFile(homeDirectory() + "/Media/DCIM/IMG_0001.png");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->pixelWidth(), 640);
    EXPECT_EQ(saved->pixelHeight(), 480);
    EXPECT_TRUE(saved->pixels() == cg::Image::imageWithData(photo)->pixels());

    for (const ns::Data& broken : {ns::Data(photo.begin(), photo.begin() + static_cast<long>(photo.size() / 2)), ns::Data{'<', 'p', '>'}}) {
        const auto refused = saveBytes(broken);
        ASSERT_TRUE(refused.has_value());
        EXPECT_EQ(refused->code(), svc::kPhotoLibraryWriteInvalidDataError);
    }
    EXPECT_EQ(svc::PhotoLibrary::sharedInstance()->unwrittenImages().count, 0u) << "no picture, nothing lost";

    ns::FileManager::defaultManager()->setSimulatesFullDisk(true);
    ::testing::internal::CaptureStderr();
    const auto full = saveBytes(photo);
    const std::string said = ::testing::internal::GetCapturedStderr();
    ns::FileManager::defaultManager()->setSimulatesFullDisk(false);
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(full->code(), ns::kFileWriteOutOfSpaceError);
    EXPECT_TRUE(said.starts_with("PhotoLibrary: cannot save the picture (")) << said;
    EXPECT_EQ(svc::PhotoLibrary::sharedInstance()->unwrittenImages().count, 1u);
    EXPECT_EQ(albumFolder(), (std::vector<std::string>{"IMG_0001.png"}));
}

// At the end of the run, a save still under way (here, its decode waiting for the working memory
// other decodes hold) stops, writes nothing, and is counted lost.
TEST_F(PhotoLibraryTests, ASaveUnderWayAtTheEndOfTheRunIsAbandonedAndCountedLost) {
    using Budget = cg::DecodingMemoryBudget;
    auto holder = Budget::shared().reserve(Budget::kSharedBytes, "other picture");
    ASSERT_TRUE(holder);
    bool called = false;
    const ns::Data photo = fixtures::jpeg(640, 480, pattern, fixtures::JPEGLayout{true, fixtures::JPEGLayout::Components::RGB, false});
    auto library = svc::PhotoLibrary::sharedInstance();
    library->writeImageDataToSavedPhotosAlbum(photo, [&](const std::optional<ns::Error>&) { called = true; });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Budget::shared().waiting() != 1 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    ASSERT_EQ(Budget::shared().waiting(), 1);

    ::testing::internal::CaptureStderr();
    library->abandonSavesUnderWay();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "PhotoLibrary: the run ended while 1 picture was being saved; it is lost\n");
    runUntilIdle();  // the save stops, though the memory is still held
    EXPECT_TRUE(called);
    EXPECT_EQ(Budget::shared().waiting(), 0);
    const auto lost = library->unwrittenImages();
    EXPECT_EQ(lost.count, 1u);
    ASSERT_TRUE(lost.lastError);
    EXPECT_EQ(lost.lastError->localizedDescription(), "the run ended before the picture was written");
    EXPECT_EQ(albumFolder(), std::vector<std::string>{}) << "nothing is left behind";
}

// A save begun while its picture downloads counts as under way: at the end of the run it is counted
// lost and its download is stopped; one whose download failed first is no loss; bytes that come
// after the end write nothing and are not counted twice.
TEST_F(PhotoLibraryTests, ASaveStillDownloadingAtTheEndIsCountedLostAndItsDownloadStopped) {
    auto library = svc::PhotoLibrary::sharedInstance();
    int stopped = 0;
    auto downloading = library->beginSave([&] { ++stopped; });
    auto failed = library->beginSave([&] { ADD_FAILURE() << "a save that ended is not stopped"; });
    failed->fail();
    auto dropped = library->beginSave([&] { ADD_FAILURE() << "a save dropped is not stopped"; });
    dropped.reset();

    ::testing::internal::CaptureStderr();
    library->abandonSavesUnderWay();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "PhotoLibrary: the run ended while 1 picture was being saved; it is lost\n");
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(library->unwrittenImages().count, 1u);

    const ns::Data photo = fixtures::jpeg(64, 48, pattern, fixtures::JPEGLayout{});
    const auto late = reportOf([&](auto done) { downloading->write(photo, done); });
    ASSERT_TRUE(late.has_value());
    EXPECT_EQ(late->code(), svc::kPhotoLibraryWriteFailedError);
    EXPECT_EQ(library->unwrittenImages().count, 1u) << "counted once";
    EXPECT_EQ(albumFolder(), std::vector<std::string>{});
}

// Bytes that are no picture are refused with the invalid-data error, which says why.
TEST_F(PhotoLibraryTests, TheInvalidDataErrorSaysWhyTheBytesAreNoPicture) {
    const auto refused = saveBytes(ns::Data{'<', 'h', 't', 'm', 'l', '>'});
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->code(), svc::kPhotoLibraryWriteInvalidDataError);
    EXPECT_EQ(refused->localizedDescription(), "Invalid data");
    ASSERT_TRUE(refused->userInfo().count(svc::kPhotoLibraryFailureReasonKey));
    EXPECT_EQ(refused->userInfo().at(svc::kPhotoLibraryFailureReasonKey).toString(), "The data is not a PNG, JPEG or GIF image.");
}

}  // namespace
}  // namespace photo_library_tests
