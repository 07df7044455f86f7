#pragma once
// JXKObjectCache: objects by key in two locations: a dictionary in memory (emptied on a memory
// warning) and one file per key that survives restarts. Every operation says which locations it
// concerns; file work runs in order on the cache's serial queue
// "it.dostra.jxkit.jxkobjectcache.filecache" and reports on the main queue.
//
// File format: the standard file of a key is the folder "JXKObjectCache" of the Caches directory
// and in it the 40 lower-case hexadecimal digits of the SHA-1 of the key's description (UTF-8), no
// extension (a `fileCacheURLHandler` may choose another file). The contents are exactly the bytes
// of the object transformer, or else a keyed archive of the object, or the bytes of a file written
// beside it and saved whole (`saveFileForKey`); no header. Files are written
// atomically after their folder is made. A missing, empty or undecodable file loads as nil, and so
// does one longer than `maximumFileLength`, which is not read (below the home it goes aside, said on
// standard error). A removal deletes only a file (or a link): anything else in its place is the
// platform's to set aside (`ns::FileManager::removeFileAtPath`).
//
// Contract:
// - Main thread: load, save, exists, remove and cleanMemoryCache (the memory location is not
//   locked). Completions of the memory location, and the answers without key, location or file
//   URL, run before the call returns; file completions run later on the main queue.
// - The transformers run on the file queue and must not touch views; set them (and the file URL
//   handler) before the cache is used, since queued file work reads them.
// - Queued file work keeps the cache alive until it has run. Failures are completions with nil,
//   false or the platform's error; nothing raises.
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <memory>
#include <optional>

#include "platform/dispatch/Queue.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/TemporaryFile.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"
#include "toolkit/cache/JXKObjectCacheKey.h"

// Bit flags of the cache locations; 3 asks both, 0 none.
using JXKObjectCacheLocation = std::uint32_t;
inline constexpr JXKObjectCacheLocation JXKObjectCacheLocationMemory = 1;
inline constexpr JXKObjectCacheLocation JXKObjectCacheLocationFile = 2;

class JXKObjectCache : public ns::Object {
public:
    NS_CLASS_NAME(JXKObjectCache)
    using Object = std::shared_ptr<ns::Object>;
    using LoadCompletion = std::function<void(const Object& object, JXKObjectCacheLocation location)>;
    using SaveCompletion =
        std::function<void(bool success, const std::optional<ns::Error>& error, JXKObjectCacheLocation location)>;
    using ExistsCompletion = std::function<void(bool exists, JXKObjectCacheLocation location)>;
    using RemoveCompletion = SaveCompletion;
    using FileCacheURLHandler = std::function<std::optional<ns::URL>(const JXKObjectCacheKey& key)>;
    // The file's bytes (nil when it could not be read) to an object.
    using FileCachedDataTransformer = std::function<Object(const JXKObjectCacheKey& key, const std::optional<ns::Data>& data)>;
    using FileCachedObjectTransformer = std::function<std::optional<ns::Data>(const JXKObjectCacheKey& key, const Object& object)>;

    JXKObjectCache();
    ~JXKObjectCache() override;

    // The folder URL with the 40-digit SHA-1 of the string appended.
    static ns::URL standardFileCacheURLForStringKey(std::string_view key, const ns::URL& containerURL);
    // The folder of the standard files, "JXKObjectCache" in the Caches folder; nil when the Caches
    // folder cannot be had.
    static std::optional<ns::URL> standardFileCacheContainerURL();
    // Whether a file name is one a standard file goes by: 40 lower-case hexadecimal digits.
    static bool isStandardFileCacheName(std::string_view name);
    // Removes from the folder its standard files last written at least `minimumAge` seconds ago
    // (every one with 0): regular files named as standard files, each through removeFileAtPath.
    // Nothing else in the folder is touched and no folder below it is entered, so what someone put
    // there stays. Any thread (the caller keeps the folder's writers away); answers how many went.
    static std::size_t removeStandardFilesInContainer(const ns::URL& containerURL, double minimumAge = 0);

    // The longest file the file location reads back: set it above anything the cache saves (its
    // transformer's output, or the archive of the largest object), before the cache is used.
    static constexpr std::uint64_t kDefaultMaximumFileLength = 16 * 1024 * 1024;
    std::uint64_t maximumFileLength() const { return maximumFileLength_; }
    void setMaximumFileLength(std::uint64_t length) { maximumFileLength_ = length; }

    // The completion is called exactly once; without one nothing is done. `transformer`, when
    // given, turns this load's file into its object instead of the cache's conversion.
    void loadObjectForKey(const std::optional<JXKObjectCacheKey>& key, JXKObjectCacheLocation locations,
                          LoadCompletion completionHandler, FileCachedDataTransformer transformer = nullptr);
    // A new temporary file beside the key's file (its folder made), to be written on the main
    // thread and then kept as the key's file (`saveFileForKey`) or dropped; nil when the key names
    // no file or the file cannot be made.
    std::shared_ptr<ns::TemporaryFile> makeTemporaryFileForKey(const JXKObjectCacheKey& key) const;
    // Gives the written temporary file the key's name, in order with the other file work; the
    // completion (optional) runs on the main queue.
    void saveFileForKey(std::shared_ptr<ns::TemporaryFile> file, const JXKObjectCacheKey& key,
                        SaveCompletion completionHandler = nullptr);
    // Once per location asked (memory first); the completion is optional.
    void saveObject(const Object& object, const std::optional<JXKObjectCacheKey>& key, JXKObjectCacheLocation locations,
                    SaveCompletion completionHandler = nullptr);
    // Once per location asked (memory first); without a completion nothing is done.
    void existsObjectForKey(const std::optional<JXKObjectCacheKey>& key, JXKObjectCacheLocation locations,
                            ExistsCompletion completionHandler);
    // Once per location asked; a file that does not exist is removed successfully.
    void removeObjectForKey(const std::optional<JXKObjectCacheKey>& key, JXKObjectCacheLocation locations,
                            RemoveCompletion completionHandler = nullptr);

    // The handler's URL, or the standard file; nil only when the Caches folder cannot be had.
    std::optional<ns::URL> fileCacheURLForKey(const JXKObjectCacheKey& key) const;
    // The conversions of the file format (overridable); they run on the file queue.
    virtual Object objectForFileCachedData(const std::optional<ns::Data>& data, const JXKObjectCacheKey& key) const;
    virtual std::optional<ns::Data> dataForFileCachedObject(const Object& object, const JXKObjectCacheKey& key) const;

    // Drops every object of the memory location.
    void cleanMemoryCache();

    bool purgesMemoryCacheWhenReceivesMemoryWarning() const { return purgesMemoryCacheWhenReceivesMemoryWarning_; }
    void setPurgesMemoryCacheWhenReceivesMemoryWarning(bool purges) { purgesMemoryCacheWhenReceivesMemoryWarning_ = purges; }
    const FileCacheURLHandler& fileCacheURLHandler() const { return fileCacheURLHandler_; }
    void setFileCacheURLHandler(FileCacheURLHandler handler) { fileCacheURLHandler_ = std::move(handler); }
    const FileCachedDataTransformer& fileCachedDataTransformer() const { return fileCachedDataTransformer_; }
    void setFileCachedDataTransformer(FileCachedDataTransformer transformer) { fileCachedDataTransformer_ = std::move(transformer); }
    const FileCachedObjectTransformer& fileCachedObjectTransformer() const { return fileCachedObjectTransformer_; }
    void setFileCachedObjectTransformer(FileCachedObjectTransformer transformer) {
        fileCachedObjectTransformer_ = std::move(transformer);
    }

    // Objects in the memory location (for tests and diagnostics).
    std::size_t memoryCacheCount() const { return cacheDictionary_ ? cacheDictionary_->size() : 0; }

private:
    using MemoryCache = std::unordered_map<JXKObjectCacheKey, Object, JXKObjectCacheKeyHash>;
    MemoryCache& cacheDictionary();
    // The file step of every operation: runs `work` on the file queue with the cache (held until
    // it ran) and the path of the key's file; false, and nothing runs, when the key names no file.
    bool runOnFile_(const JXKObjectCacheKey& key, std::function<void(JXKObjectCache& cache, const std::string& path)> work);

    std::shared_ptr<dispatch::Queue> fileCacheQueue_;
    bool purgesMemoryCacheWhenReceivesMemoryWarning_ = true;
    FileCacheURLHandler fileCacheURLHandler_;
    FileCachedDataTransformer fileCachedDataTransformer_;
    FileCachedObjectTransformer fileCachedObjectTransformer_;
    std::uint64_t maximumFileLength_ = kDefaultMaximumFileLength;
    std::unique_ptr<MemoryCache> cacheDictionary_;
    ns::ObserverToken memoryWarningObserver_;
};
