#include "Classes/services/KPLAppDelegate+SuppressCaches.h"

#include "Classes/Models/Section/KPLSection.h"
#include "Classes/services/KPLParameters.h"
#include "platform/dispatch/Queue.h"
#include "platform/foundation/UserDefaults.h"
#include "toolkit/cache/JXKObjectCache.h"
#include "toolkit/utilities/JXK.h"

namespace KPLAppDelegateSuppressCaches {
namespace {
bool isFolderName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}
}  // namespace

std::vector<ns::URL> suppressableCacheURLs() {
    std::vector<std::string> names{"KPLGroupOfSectionsNewsViewController-ThumbsCache",
                                   "KPLNewsViewController-Search-ThumbsCache"};
    const ns::Value categoryValue = KPLParameters::parameterForKey("KPLAppNewsCategory");
    const std::string category =
        categoryValue.isString() || categoryValue.isNumber() ? categoryValue.toString().value_or("") : "NO_CATEGORY";
    for (const auto& section : KPLSection::allSections()) {
        names.push_back("KPLNewsViewController-" + section->code().value_or("NO_SECTION") + "-" + category +
                        "-ThumbsCache");
    }

    std::vector<ns::URL> urls;
    const auto caches = JXK::URLForCachesDirectory();
    if (!caches) return urls;
    for (const std::string& name : names) {
        if (isFolderName(name)) urls.push_back(caches->appendingPathComponent(name));
    }
    return urls;
}

std::string suppressedCacheKeyForURL(const ns::URL& url) { return "KPLSuppressedCaches." + url.lastPathComponent(); }

bool isSuppressedCacheAtURL(const ns::URL& url) {
    return ns::UserDefaults::standardUserDefaults()->boolForKey(suppressedCacheKeyForURL(url));
}

void suppressCacheAtURL(const ns::URL& url) {
    (void)JXKObjectCache::removeStandardFilesInContainer(url);
    ns::UserDefaults::standardUserDefaults()->setBool(true, suppressedCacheKeyForURL(url));
}

void beginSuppressingOldCaches(std::shared_ptr<const void> owner) {
    dispatch::Queue::makeSerial(kQueueLabel)->async([owner = std::move(owner)] {
        for (const ns::URL& url : suppressableCacheURLs()) {
            if (!isSuppressedCacheAtURL(url)) suppressCacheAtURL(url);
        }
        (void)ns::UserDefaults::standardUserDefaults()->synchronize();
    });
}

}  // namespace KPLAppDelegateSuppressCaches
