#pragma once
// The application delegate's removal of old thumbnail caches. Earlier builds kept one thumbnail
// folder per news screen and section directly in the Caches folder; each launch removes the
// thumbnails of those folders once, off the main thread, and marks each one in the user defaults
// ("KPLSuppressedCaches.<folder name>" = YES) so it is never touched again, even when a folder of
// that name appears later. Only the thumbnails go (regular files named by the SHA-1 of their
// address): anything else in such a folder, and the folder, stay. A folder that is missing or
// cannot be read is marked all the same.
//
// The class operations of the delegate, as free functions; any thread (they touch only the file
// system, the user defaults, the parameters and the sections catalog, all thread-safe).
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/URL.h"

namespace KPLAppDelegateSuppressCaches {

inline constexpr const char* kQueueLabel = "it.kpl.suppresscaches";

// The file URLs of the old folders: "KPLGroupOfSectionsNewsViewController-ThumbsCache",
// "KPLNewsViewController-Search-ThumbsCache", then for each section of the catalog, in order,
// "KPLNewsViewController-<code or NO_SECTION>-<parameter KPLAppNewsCategory or NO_CATEGORY>-ThumbsCache".
// A name that cannot be a folder of the Caches folder (it holds "/" or is "." or "..") is skipped.
std::vector<ns::URL> suppressableCacheURLs();
bool isSuppressedCacheAtURL(const ns::URL& url);
// Removes the folder's thumbnails (errors ignored), then marks it done.
void suppressCacheAtURL(const ns::URL& url);
// "KPLSuppressedCaches." followed by the URL's last path component.
std::string suppressedCacheKeyForURL(const ns::URL& url);

// Dispatches the removal to a new serial queue "it.kpl.suppresscaches" and returns at once: every
// folder not yet marked is suppressed, in order, then the user defaults are synchronised.
// `owner` (the delegate) is kept alive until the block has run.
void beginSuppressingOldCaches(std::shared_ptr<const void> owner = nullptr);

}  // namespace KPLAppDelegateSuppressCaches
