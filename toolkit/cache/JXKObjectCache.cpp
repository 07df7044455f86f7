#include "toolkit/cache/JXKObjectCache.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/ui/Application.h"
#include "toolkit/utilities/JXK.h"

namespace {

std::string parentPath(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void onMain(std::function<void()> block) { dispatch::Queue::main()->async(std::move(block)); }

// GCC 12 at -O1 wrongly sees the object value's other alternatives as read uninitialized when the
// temporary ns::Value is destroyed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
ns::Result<ns::Data> archiveOf(const std::shared_ptr<ns::Object>& object) {
    return ns::KeyedArchiver::archivedDataWithRootObject(ns::Value(object));
}
#pragma GCC diagnostic pop

}  // namespace

JXKObjectCache::JXKObjectCache()
    : fileCacheQueue_(dispatch::Queue::makeSerial("it.dostra.jxkit.jxkobjectcache.filecache")) {
    // The token is a member: it is removed when the cache goes, on the main thread where the
    // warning is posted, so `this` is valid whenever the block runs.
    memoryWarningObserver_ = ns::NotificationCenter::defaultCenter()->addObserver(
        ui::kApplicationDidReceiveMemoryWarningNotification, nullptr, [this](const ns::Notification&) {
            if (purgesMemoryCacheWhenReceivesMemoryWarning_) cleanMemoryCache();
        });
}

JXKObjectCache::~JXKObjectCache() = default;

ns::URL JXKObjectCache::standardFileCacheURLForStringKey(std::string_view key, const ns::URL& containerURL) {
    return containerURL.appendingPathComponent(JXK::string(key, JXKStringTransformSHA1Hex).value_or(""));
}

std::optional<ns::URL> JXKObjectCache::fileCacheURLForKey(const JXKObjectCacheKey& key) const {
    if (fileCacheURLHandler_) {
        if (auto url = fileCacheURLHandler_(key)) return url;
    }
    auto caches = JXK::URLForCachesDirectory();
    if (!caches) return std::nullopt;
    return standardFileCacheURLForStringKey(key.description(), caches->appendingPathComponent("JXKObjectCache"));
}

JXKObjectCache::MemoryCache& JXKObjectCache::cacheDictionary() {
    if (!cacheDictionary_) cacheDictionary_ = std::make_unique<MemoryCache>();
    return *cacheDictionary_;
}

void JXKObjectCache::cleanMemoryCache() { cacheDictionary_.reset(); }

JXKObjectCache::Object JXKObjectCache::objectForFileCachedData(const std::optional<ns::Data>& data,
                                                               const JXKObjectCacheKey& key) const {
    if (fileCachedDataTransformer_) {
        if (auto object = fileCachedDataTransformer_(key, data)) return object;
    }
    if (!data || data->empty()) return nullptr;
    auto archived = ns::KeyedUnarchiver::unarchiveObjectWithData(*data);
    return archived.ok() ? archived.value() : nullptr;
}

std::optional<ns::Data> JXKObjectCache::dataForFileCachedObject(const Object& object, const JXKObjectCacheKey& key) const {
    if (fileCachedObjectTransformer_) {
        if (auto data = fileCachedObjectTransformer_(key, object)) return data;
    }
    auto archive = archiveOf(object);
    if (!archive.ok()) return std::nullopt;
    return archive.value();
}

void JXKObjectCache::loadObjectForKey(const std::optional<JXKObjectCacheKey>& key, JXKObjectCacheLocation locations,
                                      LoadCompletion completionHandler) {
    if (!completionHandler) return;
    const bool memory = locations & JXKObjectCacheLocationMemory;
    const bool file = locations & JXKObjectCacheLocationFile;
    if (!key || (!memory && !file)) {
        completionHandler(nullptr, 0);
        return;
    }
    if (memory) {
        auto& dictionary = cacheDictionary();
        if (auto found = dictionary.find(*key); found != dictionary.end() && found->second) {
            completionHandler(found->second, JXKObjectCacheLocationMemory);
            return;
        }
        if (!file) {
            completionHandler(nullptr, JXKObjectCacheLocationMemory);
            return;
        }
    }
    auto url = fileCacheURLForKey(*key);
    if (!url) {
        completionHandler(nullptr, JXKObjectCacheLocationFile);
        return;
    }
    auto self = sharedAs<JXKObjectCache>();
    fileCacheQueue_->async([self, key = *key, path = url->path(), completionHandler = std::move(completionHandler)] {
        auto object = self->objectForFileCachedData(ns::FileManager::defaultManager()->contentsAtPath(path), key);
        onMain([object, completionHandler] { completionHandler(object, JXKObjectCacheLocationFile); });
    });
}

void JXKObjectCache::saveObject(const Object& object, const std::optional<JXKObjectCacheKey>& key,
                                JXKObjectCacheLocation locations, SaveCompletion completionHandler) {
    const bool memory = locations & JXKObjectCacheLocationMemory;
    const bool file = locations & JXKObjectCacheLocationFile;
    if (!object || !key || (!memory && !file)) {
        if (completionHandler) completionHandler(false, std::nullopt, 0);
        return;
    }
    if (memory) {
        cacheDictionary()[*key] = object;
        if (completionHandler) completionHandler(true, std::nullopt, JXKObjectCacheLocationMemory);
    }
    if (!file) return;
    auto url = fileCacheURLForKey(*key);
    if (!url) {
        if (completionHandler) completionHandler(false, std::nullopt, JXKObjectCacheLocationFile);
        return;
    }
    auto self = sharedAs<JXKObjectCache>();
    fileCacheQueue_->async([self, object, key = *key, path = url->path(), completionHandler = std::move(completionHandler)] {
        auto files = ns::FileManager::defaultManager();
        bool success = false;
        std::optional<ns::Error> error;
        auto folder = files->createDirectoryAtPath(parentPath(path), true);
        if (!folder.ok()) {
            error = folder.error();
        } else if (auto data = self->dataForFileCachedObject(object, key)) {
            // A cached file lost to a power cut is only a miss: no wait for the disk.
            auto written = files->writeAtomically(path, *data, ns::FileManager::Durability::Unflushed);
            success = written.ok();
            if (!success) error = written.error();
        }
        if (!completionHandler) return;
        onMain([success, error, completionHandler] { completionHandler(success, error, JXKObjectCacheLocationFile); });
    });
}

void JXKObjectCache::existsObjectForKey(const std::optional<JXKObjectCacheKey>& key, JXKObjectCacheLocation locations,
                                        ExistsCompletion completionHandler) {
    if (!completionHandler) return;
    const bool memory = locations & JXKObjectCacheLocationMemory;
    const bool file = locations & JXKObjectCacheLocationFile;
    if (!key || (!memory && !file)) {
        completionHandler(false, 0);
        return;
    }
    if (memory) {
        const bool exists = cacheDictionary_ && cacheDictionary_->count(*key) > 0;
        completionHandler(exists, JXKObjectCacheLocationMemory);
    }
    if (!file) return;
    auto url = fileCacheURLForKey(*key);
    if (!url) {
        completionHandler(false, JXKObjectCacheLocationFile);
        return;
    }
    auto self = sharedAs<JXKObjectCache>();
    fileCacheQueue_->async([self, path = url->path(), completionHandler = std::move(completionHandler)] {
        const bool exists = ns::FileManager::defaultManager()->fileExistsAtPath(path);
        onMain([exists, completionHandler] { completionHandler(exists, JXKObjectCacheLocationFile); });
    });
}

void JXKObjectCache::removeObjectForKey(const std::optional<JXKObjectCacheKey>& key, JXKObjectCacheLocation locations,
                                        RemoveCompletion completionHandler) {
    const bool memory = locations & JXKObjectCacheLocationMemory;
    const bool file = locations & JXKObjectCacheLocationFile;
    if (!key || (!memory && !file)) {
        if (completionHandler) completionHandler(false, std::nullopt, 0);
        return;
    }
    if (memory) {
        if (cacheDictionary_) cacheDictionary_->erase(*key);
        if (completionHandler) completionHandler(true, std::nullopt, JXKObjectCacheLocationMemory);
    }
    if (!file) return;
    auto url = fileCacheURLForKey(*key);
    if (!url) {
        if (completionHandler) completionHandler(false, std::nullopt, JXKObjectCacheLocationFile);
        return;
    }
    auto self = sharedAs<JXKObjectCache>();
    fileCacheQueue_->async([self, path = url->path(), completionHandler = std::move(completionHandler)] {
        auto removed = ns::FileManager::defaultManager()->removeItemAtPath(path);
        bool success = removed.ok();
        std::optional<ns::Error> error;
        if (!success) {
            // A file that is not there is as good as removed.
            if (removed.error().is(ns::kCocoaErrorDomain, ns::kFileNoSuchFileError)) {
                success = true;
            } else {
                error = removed.error();
            }
        }
        if (!completionHandler) return;
        onMain([success, error, completionHandler] { completionHandler(success, error, JXKObjectCacheLocationFile); });
    });
}
