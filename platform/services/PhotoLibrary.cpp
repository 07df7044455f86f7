#include "platform/services/PhotoLibrary.h"

#include <cstdio>
#include <filesystem>

#include "platform/dispatch/Queue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/graphics/Image.h"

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

std::optional<ns::Error> PhotoLibrary::save(const std::shared_ptr<cg::Image>& image) {
    if (isAuthorizationDenied()) {
        return ns::Error::withDescription(kPhotoLibraryErrorDomain, kPhotoLibraryAccessUserDeniedError,
                                          "User denied access");
    }
    if (!image) {
        return ns::Error::withDescription(kPhotoLibraryErrorDomain, kPhotoLibraryWriteInvalidDataError,
                                          "Invalid data");
    }
    auto png = image->PNGRepresentation();
    if (!png) {
        return ns::Error::withDescription(kPhotoLibraryErrorDomain, kPhotoLibraryWriteInvalidDataError,
                                          "Invalid data");
    }
    std::lock_guard lock(mutex_);  // one numbering at a time
    auto saved = write(*png);
    if (!saved) {
        unwritten_.add(1, saved.error());
        std::fprintf(stderr, "PhotoLibrary: cannot save the picture (%s); it is lost\n", saved.error().localizedDescription().c_str());
    }
    return saved ? std::nullopt : std::optional<ns::Error>(saved.error());
}

ns::Result<void> PhotoLibrary::write(const ns::Data& png) {
    const auto manager = ns::FileManager::defaultManager();
    const std::string folder = savedPhotosFolder();
    if (auto made = manager->createHomeDirectoryAtPath(folder); !made) return made.error();
    if (sweptFolder_ != folder) {
        (void)manager->removeAbandonedTemporaryFilesInFolder(folder);
        sweptFolder_ = folder;
    }
    int next = 1;
    if (auto names = manager->contentsOfDirectoryAtPath(folder)) {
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
        paths.push_back((std::filesystem::path(folder) / name).string());
    }
    auto written = manager->writeNewFileAtomically(paths, png);
    if (!written) return written.error();
    return {};
}

UnwrittenRecords PhotoLibrary::unwrittenImages() const {
    std::lock_guard lock(mutex_);
    return unwritten_;
}

void PhotoLibrary::writeImageToSavedPhotosAlbum(const std::shared_ptr<cg::Image>& image, Completion completion) {
    std::optional<ns::Error> error = save(image);
    dispatch::Queue::main()->async([completion = std::move(completion), error = std::move(error)] {
        if (completion) completion(error);
    });
}

}  // namespace svc
