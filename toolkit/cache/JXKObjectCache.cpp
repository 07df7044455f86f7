/*
 * Stores objects by key in a memory dictionary and in one file per key. Each operation first
 * settles the memory location on the calling thread, then hands its file step to `runOnFile_`,
 * which works out the path and queues the work; results return through `onMain`. Since the file
 * queue is serial, a load asked for after a save of the same key finds that save already carried
 * out. The two locations are independent: nothing read from a file is put into memory, and a
 * memory warning leaves the files alone.
 */
#include "toolkit/cache/JXKObjectCache.h"

#include <algorithm>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/ui/Application.h"
#include "toolkit/utilities/JXK.h"

namespace {

void onMain(std::function<void()> block) { dispatch::Queue::main()->async(std::move(block)); }

// Where an operation is asked to look.
struct Asked {
    // Only the two known bits count: 3 asks both locations, while 4 asks neither and is treated
    // like 0.
    explicit Asked(JXKObjectCacheLocation locations)
        : memory((locations & JXKObjectCacheLocationMemory) != 0), file((locations & JXKObjectCacheLocationFile) != 0) {}
    bool nowhere() const { return !memory && !file; }
    bool memory;
    bool file;
};

}  // namespace

JXKObjectCache::JXKObjectCache()
    : fileCacheQueue_(dispatch::Queue::makeSerial("it.dostra.jxkit.jxkobjectcache.filecache")) {
    // The token is a member: it is removed when the cache goes, on the main thread where the
    // warning is posted, so `this` is valid whenever the block runs.
    memoryWarningObserver_ = ns::NotificationCenter::defaultCenter()->addObserver(
        ui::kApplicationDidReceiveMemoryWarningNotification, nullptr, [this](const ns::Notification&) {
            // The setting is read when the warning arrives, so changing it takes effect without
            // registering again.
            if (purgesMemoryCacheWhenReceivesMemoryWarning_) cleanMemoryCache();
        });
}

JXKObjectCache::~JXKObjectCache() = default;

ns::URL JXKObjectCache::standardFileCacheURLForStringKey(std::string_view key, const ns::URL& containerURL) {
    return containerURL.appendingPathComponent(JXK::string(key, JXKStringTransformSHA1Hex).value_or(""));
}

std::optional<ns::URL> JXKObjectCache::standardFileCacheContainerURL() {
    auto caches = JXK::URLForCachesDirectory();
    if (!caches) return std::nullopt;
    return caches->appendingPathComponent("JXKObjectCache");
}

bool JXKObjectCache::isStandardFileCacheName(std::string_view name) {
    // A SHA-1 is 20 bytes, written as two digits each, hence 40. Upper-case digits are refused, so
    // a file named that way is left alone by the removal below.
    return name.size() == 40 && std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

std::size_t JXKObjectCache::removeStandardFilesInContainer(const ns::URL& containerURL, double minimumAge) {
    auto files = ns::FileManager::defaultManager();
    const std::string folder = containerURL.path();
    auto names = files->contentsOfDirectoryAtPath(folder);
    // A folder that cannot be listed gives the same answer as one with nothing to remove.
    if (!names.ok()) return 0;
    // Taken once, so that every file is measured against the same moment however long the removal
    // lasts.
    const ns::Date now = ns::Date::now();
    std::size_t removed = 0;
    for (const auto& name : *names) {
        if (!isStandardFileCacheName(name)) continue;
        const std::string path = folder + "/" + name;
        auto attributes = files->attributesOfItemAtPath(path);
        // The name alone is not enough: a folder may carry 40 such digits too, and a file whose
        // attributes cannot be read is kept.
        if (!attributes.ok() || !attributes->isRegularFile) continue;
        // With a minimum age of 3600, a file written 600 seconds ago stays and one written exactly
        // 3600 seconds ago goes. A modification date in the future gives a negative age, so that
        // file stays unless the minimum is 0.
        if (minimumAge > 0 && now.timeIntervalSinceDate(attributes->modificationDate) < minimumAge) continue;
        if (files->removeFileAtPath(path).ok()) ++removed;
    }
    return removed;
}

std::optional<ns::URL> JXKObjectCache::fileCacheURLForKey(const JXKObjectCacheKey& key) const {
    if (fileCacheURLHandler_) {
        // A handler may decline a key by returning nothing; that key then gets its standard file.
        if (auto url = fileCacheURLHandler_(key)) return url;
    }
    auto container = standardFileCacheContainerURL();
    if (!container) return std::nullopt;
    // On disk a key is known only by its description, so keys with equal descriptions share one
    // file even if the memory dictionary tells them apart.
    return standardFileCacheURLForStringKey(key.description(), *container);
}

JXKObjectCache::MemoryCache& JXKObjectCache::cacheDictionary() {
    if (!cacheDictionary_) cacheDictionary_ = std::make_unique<MemoryCache>();
    return *cacheDictionary_;
}

// Drops only the cache's own references: an object someone else still holds lives on, and the next
// use of `cacheDictionary` starts an empty dictionary.
void JXKObjectCache::cleanMemoryCache() { cacheDictionary_.reset(); }

JXKObjectCache::Object JXKObjectCache::objectForFileCachedData(const std::optional<ns::Data>& data,
                                                               const JXKObjectCacheKey& key) const {
    if (fileCachedDataTransformer_) {
        // The transformer is asked even when there are no bytes, so it can supply an object for a
        // missing file. When it returns null, the bytes are tried as a keyed archive.
        if (auto object = fileCachedDataTransformer_(key, data)) return object;
    }
    if (!data || data->empty()) return nullptr;
    auto archived = ns::KeyedUnarchiver::unarchiveObjectWithData(*data);
    return archived.ok() ? archived.value() : nullptr;
}

std::optional<ns::Data> JXKObjectCache::dataForFileCachedObject(const Object& object, const JXKObjectCacheKey& key) const {
    if (fileCachedObjectTransformer_) {
        // Returning nothing here does not refuse the save; the object is then archived instead.
        if (auto data = fileCachedObjectTransformer_(key, object)) return data;
    }
    auto archive = ns::KeyedArchiver::archivedDataOfObject(object);
    if (!archive.ok()) return std::nullopt;
    return archive.value();
}

void JXKObjectCache::loadObjectForKey(const std::optional<JXKObjectCacheKey>& key, JXKObjectCacheLocation locations,
                                      LoadCompletion completionHandler, FileCachedDataTransformer transformer) {
    if (!completionHandler) return;
    const Asked asked(locations);
    if (!key || asked.nowhere()) {
        completionHandler(nullptr, 0);
        return;
    }
    if (asked.memory) {
        auto& dictionary = cacheDictionary();
        // A hit ends the load, even when the file was asked for as well, which keeps the
        // completion to a single call.
        if (auto found = dictionary.find(*key); found != dictionary.end() && found->second) {
            completionHandler(found->second, JXKObjectCacheLocationMemory);
            return;
        }
        // With both locations asked, a miss in memory is not reported; the file's answer is the
        // only one.
        if (!asked.file) {
            completionHandler(nullptr, JXKObjectCacheLocationMemory);
            return;
        }
    }
    // The key, the completion and the transformer are copied into the block, because it runs after
    // this call has returned and the caller's references may be gone.
    const bool runs = runOnFile_(*key, [key = *key, completionHandler, transformer](JXKObjectCache& cache, const std::string& path) {
        // A file far longer than the cache writes is not read whole: it loads as a damaged one does.
        auto read = ns::FileManager::defaultManager()->contentsOfFileAtPath(path, cache.maximumFileLength());
        auto data = read.ok() ? std::optional<ns::Data>(std::move(read.value())) : std::nullopt;
        // A transformer given for this load has the last word: if it returns null the load gives
        // null, without falling back on the cache's transformer or the archive.
        auto object = transformer ? transformer(key, data) : cache.objectForFileCachedData(data, key);
        onMain([object, completionHandler] { completionHandler(object, JXKObjectCacheLocationFile); });
    });
    if (!runs) completionHandler(nullptr, JXKObjectCacheLocationFile);
}

void JXKObjectCache::saveObject(const Object& object, const std::optional<JXKObjectCacheKey>& key,
                                JXKObjectCacheLocation locations, SaveCompletion completionHandler) {
    const Asked asked(locations);
    // Saving a null object is refused with location 0; it does not clear what is stored under the
    // key.
    if (!object || !key || asked.nowhere()) {
        if (completionHandler) completionHandler(false, std::nullopt, 0);
        return;
    }
    if (asked.memory) {
        // Stored before the completion runs, so a completion that loads the same key from memory
        // finds the new object.
        cacheDictionary()[*key] = object;
        if (completionHandler) completionHandler(true, std::nullopt, JXKObjectCacheLocationMemory);
    }
    if (!asked.file) return;
    // The object is shared with the block, not copied, and its bytes are made later on the file
    // queue. Changes made to it after this call can therefore still reach the file.
    const bool runs = runOnFile_(*key, [object, key = *key, completionHandler](JXKObjectCache& cache, const std::string& path) {
        auto files = ns::FileManager::defaultManager();
        bool success = false;
        std::optional<ns::Error> error;
        auto folder = files->createHomeDirectoryAtPath(ns::FileManager::folderOfPath(path));
        if (!folder.ok()) {
            // When the object cannot be turned into bytes nothing is written, and the completion
            // gets false without an error.
            error = folder.error();
        } else if (auto data = cache.dataForFileCachedObject(object, key)) {
            // A cached file lost to a power cut is only a miss: no wait for the disk.
            auto written = files->writeAtomically(path, *data, ns::FileManager::Durability::Unflushed);
            success = written.ok();
            if (!success) error = written.error();
        }
        if (!completionHandler) return;
        onMain([success, error, completionHandler] { completionHandler(success, error, JXKObjectCacheLocationFile); });
    });
    if (!runs && completionHandler) completionHandler(false, std::nullopt, JXKObjectCacheLocationFile);
}

std::shared_ptr<ns::TemporaryFile> JXKObjectCache::makeTemporaryFileForKey(const JXKObjectCacheKey& key) const {
    auto url = fileCacheURLForKey(key);
    if (!url) return nullptr;
    const std::string path = url->path();
    const std::string folder = ns::FileManager::folderOfPath(path);
    // Done at once on the calling thread, not on the file queue, because the caller needs the file
    // before it can write. The folder must exist first, as the temporary file is created inside
    // it.
    if (!ns::FileManager::defaultManager()->createHomeDirectoryAtPath(folder).ok()) return nullptr;
    auto made = ns::TemporaryFile::make(folder, url->lastPathComponent(), std::nullopt, path);
    if (!made.ok()) return nullptr;
    return std::make_shared<ns::TemporaryFile>(std::move(made.value()));
}

void JXKObjectCache::saveFileForKey(std::shared_ptr<ns::TemporaryFile> file, const JXKObjectCacheKey& key,
                                    SaveCompletion completionHandler) {
    if (!file) {
        if (completionHandler) completionHandler(false, std::nullopt, JXKObjectCacheLocationFile);
        return;
    }
    // The block shares ownership of the temporary file, so the caller may let go of it as soon as
    // this call returns. The path is worked out again from the key here, not taken from the
    // temporary file.
    const bool runs = runOnFile_(key, [file, completionHandler](JXKObjectCache&, const std::string& path) {
        // A cached file lost to a power cut is only a miss: no wait for the disk.
        auto kept = file->keep(path, ns::TemporaryFile::Replacing::Replaces, ns::FileManager::Durability::Unflushed);
        if (!completionHandler) return;
        std::optional<ns::Error> error;
        if (!kept.ok()) error = kept.error();
        onMain([success = kept.ok(), error, completionHandler] { completionHandler(success, error, JXKObjectCacheLocationFile); });
    });
    if (!runs && completionHandler) completionHandler(false, std::nullopt, JXKObjectCacheLocationFile);
}

void JXKObjectCache::existsObjectForKey(const std::optional<JXKObjectCacheKey>& key, JXKObjectCacheLocation locations,
                                        ExistsCompletion completionHandler) {
    if (!completionHandler) return;
    const Asked asked(locations);
    if (!key || asked.nowhere()) {
        completionHandler(false, 0);
        return;
    }
    if (asked.memory) {
        // Looks at the pointer directly instead of through `cacheDictionary`, so that merely
        // asking does not create a dictionary.
        const bool exists = cacheDictionary_ && cacheDictionary_->count(*key) > 0;
        completionHandler(exists, JXKObjectCacheLocationMemory);
    }
    if (!asked.file) return;
    const bool runs = runOnFile_(*key, [completionHandler](JXKObjectCache&, const std::string& path) {
        // Only presence is tested: an empty or damaged file exists by this answer, yet may still
        // load as null.
        const bool exists = ns::FileManager::defaultManager()->fileExistsAtPath(path);
        onMain([exists, completionHandler] { completionHandler(exists, JXKObjectCacheLocationFile); });
    });
    if (!runs) completionHandler(false, JXKObjectCacheLocationFile);
}

void JXKObjectCache::removeObjectForKey(const std::optional<JXKObjectCacheKey>& key, JXKObjectCacheLocation locations,
                                        RemoveCompletion completionHandler) {
    const Asked asked(locations);
    if (!key || asked.nowhere()) {
        if (completionHandler) completionHandler(false, std::nullopt, 0);
        return;
    }
    if (asked.memory) {
        if (cacheDictionary_) cacheDictionary_->erase(*key);
        // Reported as a success whether or not the key was in memory, in line with the missing
        // file below.
        if (completionHandler) completionHandler(true, std::nullopt, JXKObjectCacheLocationMemory);
    }
    if (!asked.file) return;
    const bool runs = runOnFile_(*key, [completionHandler](JXKObjectCache&, const std::string& path) {
        auto removed = ns::FileManager::defaultManager()->removeFileAtPath(path);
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
    if (!runs && completionHandler) completionHandler(false, std::nullopt, JXKObjectCacheLocationFile);
}

bool JXKObjectCache::runOnFile_(const JXKObjectCacheKey& key,
                                std::function<void(JXKObjectCache& cache, const std::string& path)> work) {
    // The path is settled now, on the calling thread, so the URL handler runs here and not on the
    // file queue. Replacing the handler later does not redirect work already queued.
    auto url = fileCacheURLForKey(key);
    if (!url) return false;
    // The strong reference keeps the cache, and with it the transformers the work reads, alive
    // until the block has run.
    fileCacheQueue_->async([self = sharedAs<JXKObjectCache>(), path = url->path(), work = std::move(work)] { work(*self, path); });
    return true;
}
