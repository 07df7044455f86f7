#include "Classes/controllers/shell/KPLAppDelegate+AbandonedFiles.h"

#include "Classes/controllers/base/KPLLoadingTableViewController.h"
#include "Classes/controllers/media/KPLMagazineViewController.h"
#include "Classes/controllers/media/KPLPhotogalleriesViewController.h"
#include "Classes/controllers/media/KPLPhotogalleryViewController.h"
#include "Classes/controllers/media/KPLYouTubeVideosViewController.h"
#include "Classes/controllers/news/KPLNewsViewController.h"
#include "Classes/services/KPLNotificationBox.h"
#include "Classes/services/KPLTeam.h"
#include "platform/foundation/FileManager.h"
#include "toolkit/cache/JXKObjectCache.h"

namespace KPLAppDelegateAbandonedFiles {

std::vector<std::string> foldersOfTheApplication() {
    const auto files = ns::FileManager::defaultManager();
    const std::string caches = files->cachesDirectory();
    std::vector<std::string> folders{
        // The live matches' files and the tablet's saved states lie in the Caches folder itself.
        caches,
        caches + "/" + KPLLoadingTableViewController::kThumbnailsCacheFolderName,
        caches + "/" + KPLNewsViewController::kThumbnailsCacheFolderName,
        caches + "/" + KPLPhotogalleriesViewController::kThumbnailsCacheFolderName,
        caches + "/" + KPLMagazineViewController::kThumbnailsCacheFolderName,
        caches + "/" + KPLYouTubeVideosViewController::kThumbnailsCacheFolderName,
        KPLPhotogalleryViewController::imagesCacheFolderURL().path(),
        KPLTeam::iconCacheContainerURL().path(),
        ns::FileManager::folderOfPath(KPLNotificationBox::pathOfNotificationsOfKind(KPLNotificationKindPhotos)),
        ns::FileManager::folderOfPath(KPLNotificationBox::pathOfReadNotificationsOfKind(KPLNotificationKindLiveMatch)),
        files->documentsDirectory(),
    };
    if (auto objects = JXKObjectCache::standardFileCacheContainerURL()) folders.push_back(objects->path());
    return folders;
}

std::size_t removeAbandonedTemporaryFiles() {
    const auto files = ns::FileManager::defaultManager();
    std::size_t removed = 0;
    for (const std::string& folder : foldersOfTheApplication()) removed += files->removeAbandonedTemporaryFilesInFolder(folder);
    return removed;
}

}  // namespace KPLAppDelegateAbandonedFiles
