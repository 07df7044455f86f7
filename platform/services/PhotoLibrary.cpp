/*
 * Writes pictures into the album folder as numbered PNG files. Encoded images and raw bytes take
 * one path: beginSave registers a save, PhotoSave::write moves it to the serial queue, and
 * saveData transcodes into a temporary file that gets its final name last. One mutex guards the
 * counts, the registered downloads and the abandoned flag, so each save is settled as either
 * written or lost. Completions go through the main queue.
 */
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

// IMG_0001.png is 4 + 4 + 4 = 12 characters. The middle four are not checked to be digits.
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

ns::Error PhotoLibrary::invalidDataError(std::optional<std::string> reason) {
    ns::Value::Dictionary info{{ns::kLocalizedDescriptionKey, ns::Value(std::string("Invalid data"))}};
    if (reason) info.emplace(kPhotoLibraryFailureReasonKey, ns::Value(std::move(*reason)));
    return ns::Error(kPhotoLibraryErrorDomain, kPhotoLibraryWriteInvalidDataError, std::move(info));
}

std::string PhotoLibrary::whyNotSaved(const ns::Error& error) {
    const auto reason = error.userInfo().find(kPhotoLibraryFailureReasonKey);
    const auto because = reason != error.userInfo().end() ? reason->second.toString() : std::nullopt;
    return "not saved (" + error.localizedDescription() + (because ? ": " + *because : "") + ")";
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
            // IMG_0041.png gives 41, so next becomes 42. A middle that does not start with a
            // number reads as 0 and leaves next as it was.
            if (isSavedImageName(name)) next = std::max(next, std::atoi(name.substr(4, 4).c_str()) + 1);
        }
    }
    // The number after the highest one, else the first free one from the start; a file that stands
    // at a name, whoever's it is, is never replaced.
    std::vector<std::string> paths;
    paths.reserve(kLastImageNumber);
    for (int i = 0; i < kLastImageNumber; ++i) {
        char name[32];
        // Wraps round so that each number from 1 to 9999 comes up once. With next at 42 the first
        // name is 42, i = 9957 gives 9999 and i = 9958 gives 1. With 9999 already there, next is
        // 10000 and the first name is 1.
        std::snprintf(name, sizeof name, "IMG_%04d.png", (next - 1 + i) % kLastImageNumber + 1);
        paths.push_back((folder / name).string());
    }
    return paths;
}

ns::Result<std::vector<std::string>> PhotoLibrary::namesToTake() {
    const auto manager = ns::FileManager::defaultManager();
    const std::string folder = savedPhotosFolder();
    if (auto made = manager->createHomeDirectoryAtPath(folder); !made) return made.error();
    // The sweep runs once per folder and again if the home directory changes. Its result is
    // dropped, so a failed sweep does not stop the save.
    if (sweptFolder_ != folder) {
        (void)manager->endAbandonedTemporaryFilesInFolder(folder, namesOfNewPictureBeside);
        sweptFolder_ = folder;
    }
    // The file name only gets past the name check and carries the folder; its number plays no
    // part.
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
        // Neither of the first two refusals calls lose: an abandoned save was counted by
        // abandonSavesUnderWay, and a denied one is not counted as unwritten. A temporary file
        // that cannot be made is.
        if (abandoned_) {
            refusal = abandonedError();
        } else if (denied_) {
            refusal = ns::Error::withDescription(kPhotoLibraryErrorDomain, kPhotoLibraryAccessUserDeniedError, "User denied access");
        } else {
            auto paths = namesToTake();
            // The list always has 9999 entries when it is there, so front() exists. This name only
            // places the temporary file; the final one is chosen after the transcoding.
            auto made = paths ? manager->createTemporaryFileForPath(paths->front()) : ns::Result<ns::TemporaryFile>(paths.error());
            if (made) {
                temporary.emplace(std::move(*made));
            } else {
                lose(made.error());
                refusal = made.error();
            }
        }
        if (refusal) {
            // Pairs with the increment in PhotoSave::write; the other exit lowers the count after
            // the transcoding.
            --savesUnderWay_;
            return refusal;
        }
    }
    // Decoded and written without the lock: the main thread asks the library meanwhile.
    std::optional<ns::Error> writeError;
    cg::ImageDecodingLimits limits;
    // The decoder gets a pointer to a member, which stays valid because the queued block holds the
    // library.
    limits.cancellation = &abandoning_;
    auto transcoded = cg::transcodeToPNG(
        data,
        [&](const ns::Data& piece) -> ns::Result<void> {
            if (abandoning_.isCancelled()) return abandonedError();
            auto appended = manager->appendDataToTemporaryFile(*temporary, piece);
            // Kept aside to tell a failed disk write from bad picture bytes, since both end the
            // transcoding with an error.
            if (!appended) writeError = appended.error();
            return appended;
        },
        limits);
    std::lock_guard lock(mutex_);
    --savesUnderWay_;
    // Abandoned: counted lost already, whatever stopped it.
    if (abandoned_) return abandonedError();
    if (!transcoded) {
        // Without a write error the bytes themselves were at fault: the caller is told, but the
        // picture is not counted as unwritten.
        if (!writeError) return invalidDataError(transcoded.error().localizedDescription());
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

std::unique_ptr<PhotoSave> PhotoLibrary::beginSave(std::function<void()> stopDownload) {
    std::lock_guard lock(mutex_);
    if (abandoned_) {
        lose(abandonedError());
        // Identifier 0 is never registered, so a later write completes with the abandoned error
        // and does not count the picture a second time.
        return std::unique_ptr<PhotoSave>(new PhotoSave(shared_from_this(), 0));
    }
    // Incremented first, so identifiers start at 1 and 0 stays free to mean settled.
    const std::uint64_t identifier = ++lastSaveIdentifier_;
    downloading_.emplace(identifier, std::move(stopDownload));
    return std::unique_ptr<PhotoSave>(new PhotoSave(shared_from_this(), identifier));
}

void PhotoLibrary::writeImageDataToSavedPhotosAlbum(ns::Data data, Completion completion) {
    // The temporary PhotoSave dies at the end of this statement. By then write has set its
    // identifier to 0, so its destructor ends nothing.
    beginSave({})->write(std::move(data), std::move(completion));
}

PhotoSave::~PhotoSave() { fail(); }

void PhotoSave::fail() {
    // Makes a repeated call, or the destructor after write, do nothing. Otherwise the mutex is
    // taken here, so a live PhotoSave must not be dropped by code that holds it.
    if (identifier_ == 0) return;
    std::lock_guard lock(library_->mutex_);
    library_->downloading_.erase(std::exchange(identifier_, 0));
}

void PhotoSave::write(ns::Data data, PhotoLibraryCompletion completion) {
    std::shared_ptr<dispatch::Queue> queue;
    {
        std::lock_guard lock(library_->mutex_);
        // Not downloading any more: abandoned (counted lost then), or asked for once the run had ended.
        if (library_->downloading_.erase(std::exchange(identifier_, 0)) == 0) {
            PhotoLibrary::completeLater(std::move(completion), PhotoLibrary::abandonedError());
            return;
        }
        if (!library_->saving_) library_->saving_ = dispatch::Queue::makeSerial("svc.PhotoLibrary.saving");
        queue = library_->saving_;
        // Raised under the same lock that removed the download, so an abandonment sees the save in
        // exactly one of the two counts.
        ++library_->savesUnderWay_;
    }
    // The block shares ownership of the library, which therefore outlives its queued saves.
    queue->async([library = library_, data = std::move(data), completion = std::move(completion)] {
        PhotoLibrary::completeLater(std::move(completion), library->saveData(data));
    });
}

void PhotoLibrary::abandonSavesUnderWay() {
    std::map<std::uint64_t, std::function<void()>> downloads;
    {
        std::lock_guard lock(mutex_);
        if (abandoned_) return;
        abandoned_ = true;
        // Two saves handed to the queue and one still downloading make 3 lost pictures.
        const int underWay = savesUnderWay_ + static_cast<int>(downloading_.size());
        if (underWay > 0) {
            unwritten_.add(static_cast<std::size_t>(underWay), abandonedError());
            std::fprintf(stderr, "PhotoLibrary: the run ended while %d picture%s being saved; %s lost\n", underWay,
                         underWay == 1 ? " was" : "s were", underWay == 1 ? "it is" : "they are");
        }
        downloads = std::exchange(downloading_, {});
    }
    // Raised after abandoned_ is set, so a decode it stops finds the flag when saveData takes the
    // lock again and is not reported as bad data.
    abandoning_.cancel();
    // Outside the lock: stopping a download drops its save, which asks the library.
    for (auto& [identifier, stop] : downloads) {
        if (stop) stop();
    }
}

UnwrittenRecords PhotoLibrary::unwrittenImages() const {
    std::lock_guard lock(mutex_);
    return unwritten_;
}

void PhotoLibrary::writeImageToSavedPhotosAlbum(const std::shared_ptr<cg::Image>& image, Completion completion) {
    // A picture in memory is saved as downloaded bytes are: as its PNG, the one way a file is written.
    auto png = image ? image->PNGRepresentation() : ns::Result<ns::Data>(ns::Data());
    // A failed encoding is answered before any save begins, so it does not enter the unwritten
    // count.
    if (!png) {
        completeLater(std::move(completion), invalidDataError(png.error().localizedDescription()));
        return;
    }
    writeImageDataToSavedPhotosAlbum(std::move(*png), std::move(completion));
}

void PhotoLibrary::completeLater(Completion completion, std::optional<ns::Error> error) {
    // Queued even when the caller is on the main thread, so a completion never runs inside the
    // call that asked for it.
    dispatch::Queue::main()->async([completion = std::move(completion), error = std::move(error)] {
        if (completion) completion(error);
    });
}

}  // namespace svc
