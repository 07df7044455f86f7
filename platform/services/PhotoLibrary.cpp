#include "platform/services/PhotoLibrary.h"

#include <cstdio>
#include <filesystem>

#include "platform/dispatch/Queue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PNGTranscoding.h"

namespace svc {
namespace {
ns::SharedInstance<PhotoLibrary> gLibrary;

bool isSavedImageName(const std::string& name) {
    return name.size() == 12 && name.starts_with("IMG_") && name.ends_with(".png");
}
}  // namespace

std::shared_ptr<PhotoLibrary> PhotoLibrary::sharedInstance() { return gLibrary.get(); }

std::string PhotoLibrary::savedPhotosFolder() {
    return (std::filesystem::path(ns::FileManager::defaultManager()->homeDirectory()) / kSavedPhotosFolderRelativePath)
        .string();
}

void PhotoLibrary::setAuthorizationDenied(bool denied) {
    std::lock_guard lock(mutex_);
    denied_ = denied;
}

bool PhotoLibrary::isAuthorizationDenied() const {
    std::lock_guard lock(mutex_);
    return denied_;
}

std::vector<std::string> PhotoLibrary::savedImagePaths() const {
    std::vector<std::string> paths;
    const std::string folder = savedPhotosFolder();
    auto names = ns::FileManager::defaultManager()->contentsOfDirectoryAtPath(folder);
    if (!names) return paths;
    for (const std::string& name : *names) {
        if (isSavedImageName(name)) paths.push_back((std::filesystem::path(folder) / name).string());
    }
    return paths;  // sorted by name, and names count up
}

void PhotoLibrary::lose(const ns::Error& error) {
    unwritten_.add(1, error);
    std::fprintf(stderr, "PhotoLibrary: cannot save the picture (%s); it is lost\n", error.localizedDescription().c_str());
}

ns::Error PhotoLibrary::abandonedError() {
    return ns::Error::withDescription(kPhotoLibraryErrorDomain, kPhotoLibraryWriteFailedError,
                                      "the run ended before the picture was written");
}

std::vector<std::string> PhotoLibrary::namesOfNewPictureBeside(const std::string& path) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!isSavedImageName(std::filesystem::path(path).filename().string())) return {};
    int next = 1;
    if (auto names = ns::FileManager::defaultManager()->contentsOfDirectoryAtPath(folder.string())) {
        for (const std::string& name : *names) {
            if (isSavedImageName(name)) next = std::max(next, std::atoi(name.substr(4, 4).c_str()) + 1);
        }
    }
    // The number after the highest one, else the first free one from the start; a file that stands
    // at a name, whoever's it is, is never replaced.
    std::vector<std::string> paths;
    paths.reserve(kLastImageNumber);
    for (int i = 0; i < kLastImageNumber; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "IMG_%04d.png", (next - 1 + i) % kLastImageNumber + 1);
        paths.push_back((folder / name).string());
    }
    return paths;
}

ns::Result<std::vector<std::string>> PhotoLibrary::namesToTake() {
    const auto manager = ns::FileManager::defaultManager();
    const std::string folder = savedPhotosFolder();
    if (auto made = manager->createHomeDirectoryAtPath(folder); !made) return made.error();
    if (sweptFolder_ != folder) {
        (void)manager->endAbandonedTemporaryFilesInFolder(folder, namesOfNewPictureBeside);
        sweptFolder_ = folder;
    }
    return namesOfNewPictureBeside((std::filesystem::path(folder) / "IMG_0001.png").string());
}

std::optional<ns::Error> PhotoLibrary::saveData(const ns::Data& data) {
    const auto manager = ns::FileManager::defaultManager();
    std::optional<ns::TemporaryFile> temporary;
    {
        std::lock_guard lock(mutex_);
        // A save counts as under way until its end is decided under the lock: an abandonment counts
        // it lost before, never after, it was written.
        std::optional<ns::Error> refusal;
        if (abandoned_) {
            refusal = abandonedError();
        } else if (denied_) {
            refusal = ns::Error::withDescription(kPhotoLibraryErrorDomain, kPhotoLibraryAccessUserDeniedError, "User denied access");
        } else {
            auto paths = namesToTake();
            auto made = paths ? manager->createTemporaryFileForPath(paths->front()) : ns::Result<ns::TemporaryFile>(paths.error());
            if (made) {
                temporary.emplace(std::move(*made));
            } else {
                lose(made.error());
                refusal = made.error();
            }
        }
        if (refusal) {
            --savesUnderWay_;
            return refusal;
        }
    }
    // Decoded and written without the lock: the main thread asks the library meanwhile.
    std::optional<ns::Error> writeError;
    cg::ImageDecodingLimits limits;
    limits.cancellation = &abandoning_;
    auto transcoded = cg::transcodeToPNG(
        data,
        [&](const ns::Data& piece) -> ns::Result<void> {
            if (abandoning_.isCancelled()) return abandonedError();
            auto appended = manager->appendDataToTemporaryFile(*temporary, piece);
            if (!appended) writeError = appended.error();
            return appended;
        },
        limits);
    std::lock_guard lock(mutex_);
    --savesUnderWay_;
    // Abandoned: counted lost already, whatever stopped it.
    if (abandoned_) return abandonedError();
    if (!transcoded) {
        if (!writeError) {
            return ns::Error::withDescription(kPhotoLibraryErrorDomain, kPhotoLibraryWriteInvalidDataError, "Invalid data");
        }
        lose(*writeError);
        return writeError;
    }
    // The names again: another save may have taken the first meanwhile.
    auto paths = namesToTake();
    auto kept = paths ? manager->keepTemporaryFileAsNewFile(*temporary, *paths) : ns::Result<std::string>(paths.error());
    if (!kept) {
        lose(kept.error());
        return kept.error();
    }
    return std::nullopt;
}

void PhotoLibrary::writeImageDataToSavedPhotosAlbum(ns::Data data, Completion completion) {
    std::shared_ptr<dispatch::Queue> queue;
    {
        std::lock_guard lock(mutex_);
        if (abandoned_) {
            lose(abandonedError());
            completeLater(std::move(completion), abandonedError());
            return;
        }
        if (!saving_) saving_ = dispatch::Queue::makeSerial("svc.PhotoLibrary.saving");
        queue = saving_;
        ++savesUnderWay_;
    }
    queue->async([self = shared_from_this(), data = std::move(data), completion = std::move(completion)] {
        completeLater(std::move(completion), self->saveData(data));
    });
}

void PhotoLibrary::abandonSavesUnderWay() {
    {
        std::lock_guard lock(mutex_);
        if (abandoned_) return;
        abandoned_ = true;
        if (savesUnderWay_ > 0) {
            unwritten_.add(static_cast<std::size_t>(savesUnderWay_), abandonedError());
            std::fprintf(stderr, "PhotoLibrary: the run ended while %d picture%s being saved; %s lost\n", savesUnderWay_,
                         savesUnderWay_ == 1 ? " was" : "s were", savesUnderWay_ == 1 ? "it is" : "they are");
        }
    }
    abandoning_.cancel();
}

UnwrittenRecords PhotoLibrary::unwrittenImages() const {
    std::lock_guard lock(mutex_);
    return unwritten_;
}

void PhotoLibrary::writeImageToSavedPhotosAlbum(const std::shared_ptr<cg::Image>& image, Completion completion) {
    // A picture in memory is saved as downloaded bytes are: as its PNG, the one way a file is written.
    auto png = image ? image->PNGRepresentation() : ns::Result<ns::Data>(ns::Data());
    if (!png) {
        completeLater(std::move(completion),
                      ns::Error::withDescription(kPhotoLibraryErrorDomain, kPhotoLibraryWriteInvalidDataError, "Invalid data"));
        return;
    }
    writeImageDataToSavedPhotosAlbum(std::move(*png), std::move(completion));
}

void PhotoLibrary::completeLater(Completion completion, std::optional<ns::Error> error) {
    dispatch::Queue::main()->async([completion = std::move(completion), error = std::move(error)] {
        if (completion) completion(error);
    });
}

}  // namespace svc
