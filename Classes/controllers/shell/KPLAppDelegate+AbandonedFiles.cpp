#include "Classes/controllers/shell/KPLAppDelegate+AbandonedFiles.h"

#include <algorithm>
#include <optional>

#include "Classes/Models/MagazineIssue/KPLMagazineIssue.h"
#include "Classes/controllers/base/KPLLoadingTableViewController.h"
#include "Classes/controllers/media/KPLMagazineViewController.h"
#include "Classes/controllers/media/KPLPhotogalleriesViewController.h"
#include "Classes/controllers/media/KPLPhotogalleryViewController.h"
#include "Classes/controllers/media/KPLYouTubeVideosViewController.h"
#include "Classes/controllers/news/KPLNewsViewController.h"
#include "Classes/services/KPLNotificationBox.h"
#include "Classes/services/KPLTeam.h"
#include "platform/foundation/FileManager.h"
#include "platform/services/AnalyticsClient.h"
#include "platform/services/MailComposeViewController.h"
#include "platform/services/PhotoLibrary.h"
#include "platform/services/Sharing.h"
#include "toolkit/cache/JXKObjectCache.h"

namespace KPLAppDelegateAbandonedFiles {

namespace {

// `path` when a folder is there, or a link to one; nil otherwise. Only looked at: the file
// manager's accessors of the home's folders make a missing one and set aside what stands in its
// place, which is for the writers that keep files there.
std::optional<std::string> existingFolder(const std::string& path) {
    bool isDirectory = false;
    if (!ns::FileManager::defaultManager()->fileExistsAtPath(path, isDirectory) || !isDirectory) return std::nullopt;
    return path;
}

std::optional<std::string> existingHomeFolder(ns::FileManager::HomeFolder folder) {
    return existingFolder(ns::FileManager::defaultManager()->pathOfHomeFolder(folder));
}

}  // namespace

std::vector<std::string> foldersOfTheApplication() {
    using HomeFolder = ns::FileManager::HomeFolder;
    const auto files = ns::FileManager::defaultManager();
    std::vector<std::string> folders;
    // The accessors below answer paths in the Caches or the temporary folder and make that folder
    // when it is missing: each is asked only when its folder is there, so they make nothing.
    if (existingHomeFolder(HomeFolder::Caches)) {
        const std::string caches = files->cachesDirectory();
        folders.insert(folders.end(), {
            // The live matches' files and the tablet's saved states lie in the Caches folder itself.
            caches,
            caches + "/" + KPLLoadingTableViewController::kThumbnailsCacheFolderName,
            caches + "/" + KPLNewsViewController::kThumbnailsCacheFolderName,
            caches + "/" + KPLPhotogalleriesViewController::kThumbnailsCacheFolderName,
            caches + "/" + KPLMagazineViewController::kThumbnailsCacheFolderName,
            // The downloaded issues.
            caches + "/" + KPLMagazineIssue::kFolderName,
            caches + "/" + KPLYouTubeVideosViewController::kThumbnailsCacheFolderName,
            KPLTeam::iconCacheContainerURL().path(),
            ns::FileManager::folderOfPath(KPLNotificationBox::pathOfNotificationsOfKind(KPLNotificationKindPhotos)),
            ns::FileManager::folderOfPath(KPLNotificationBox::pathOfReadNotificationsOfKind(KPLNotificationKindLiveMatch)),
        });
        if (auto objects = JXKObjectCache::standardFileCacheContainerURL()) folders.push_back(objects->path());
    }
    if (existingHomeFolder(HomeFolder::Temporary)) {
        folders.push_back(KPLPhotogalleryViewController::imagesCacheFolderURL().path());
        if (auto downloads = KPLMagazineIssue::temporaryDownloadFolderURL()) folders.push_back(downloads->path());
    }
    if (auto documents = existingHomeFolder(HomeFolder::Documents)) folders.push_back(*documents);
    // The folders of the pictures saved, the mails sent, the settings, and the logs of shares and
    // of analytics events.
    for (const std::string& folder : {
             files->pathOfHomeFolder(HomeFolder::Preferences),
             svc::PhotoLibrary::savedPhotosFolder(),
             svc::MailComposeViewController::sentFolderPath(),
             ns::FileManager::folderOfPath(svc::Sharing::sentLogPath()),
             ns::FileManager::folderOfPath(svc::Sharing::offlineQueuePath()),
             ns::FileManager::folderOfPath(files->pathOfHomeFolder(HomeFolder::Library) + "/" + svc::AnalyticsClient::kLogLibraryPath),
         }) {
        if (existingFolder(folder) && std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
    }
    return folders;
}

std::size_t endAbandonedTemporaryFiles() {
    const auto files = ns::FileManager::defaultManager();
    // A whole file that a writer which never replaces was keeping goes under the next name that
    // writer would have taken, where another stands under its own: a picture saved, a mail sent.
    const auto otherNamesIn = [](const std::string& folder) -> ns::TemporaryFile::OtherNames {
        if (folder == svc::PhotoLibrary::savedPhotosFolder()) return svc::PhotoLibrary::namesOfNewPictureBeside;
        if (folder == svc::MailComposeViewController::sentFolderPath()) return svc::MailComposeViewController::namesOfMessageLike;
        return nullptr;
    };
    std::size_t ended = 0;
    for (const std::string& folder : foldersOfTheApplication()) ended += files->endAbandonedTemporaryFilesInFolder(folder, otherNamesIn(folder));
    return ended;
}

}  // namespace KPLAppDelegateAbandonedFiles
