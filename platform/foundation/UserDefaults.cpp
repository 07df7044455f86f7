#include "platform/foundation/UserDefaults.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <utility>

#include "platform/foundation/FileLock.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyListSerialization.h"
#include "platform/foundation/RegularFile.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedInstance.h"

namespace ns {
namespace {

SharedInstance<UserDefaults> gStandard;

// The live instances by id. Never destroyed: the shared instance may be destroyed after it at exit.
struct LiveInstances {
    std::mutex mutex;
    std::map<std::uint64_t, UserDefaults*> byId;
    std::uint64_t lastId = 0;
};
LiveInstances& liveInstances() {
    static auto* live = new LiveInstances();
    return *live;
}

std::uint64_t registerInstance(UserDefaults* defaults) {
    auto& live = liveInstances();
    std::lock_guard lock(live.mutex);
    live.byId.emplace(++live.lastId, defaults);
    return live.lastId;
}

// The dictionary of a defaults file; nil with the reason when it cannot be read as one.
Result<Value::Dictionary> readDictionary(const std::string& path) {
    auto plist = PropertyListSerialization::propertyListWithContentsOfFile(path, UserDefaults::kMaximumFileLength);
    if (!plist) return plist.error();
    if (!plist->isDictionary()) return Error::withDescription(kCocoaErrorDomain, kFileReadCorruptFileError, "no dictionary");
    return *plist->dictionary();
}

// Why the file at `path` may not be replaced: it stands there but this process may not read it, so
// the values it holds are unknown; nil when it can be read, or nothing readable stands there.
std::optional<Error> unreadableFileError(const std::string& path) {
    const auto file = RegularFile::open(path, O_RDONLY);
    if (file.isOpen() || (file.error() != EACCES && file.error() != EPERM)) return std::nullopt;
    return Error::withDescription(kCocoaErrorDomain, kFileWriteNoPermissionError,
                                  "Cannot write \"" + path + "\": it cannot be read (" + std::strerror(file.error()) +
                                      "), so what it holds is kept as it is");
}

// The values of the file at `path`, else of its copy at `previous` when the file is missing,
// damaged or unreadable, or when a folder stands in its place (which the next write moves aside).
// Neither file: a first launch, empty.
Value::Dictionary readDefaults(const std::string& path, const std::string& previous, const std::optional<Error>& unreadable) {
    auto manager = FileManager::defaultManager();
    bool isDirectory = false;
    std::string trouble;
    if (!manager->fileExistsAtPath(path, isDirectory)) {
        if (!manager->fileExistsAtPath(previous)) return {};
        trouble = "it is missing";
    } else if (isDirectory) {
        trouble = "a folder stands in its place";
    } else if (unreadable) {
        trouble = std::strerror(EACCES);
    } else {
        auto current = readDictionary(path);
        if (current) return std::move(*current);
        trouble = current.error().localizedDescription();
    }
    auto copy = readDictionary(previous);
    std::fprintf(stderr, "UserDefaults: %s cannot be read (%s); %s\n", path.c_str(), trouble.c_str(),
                 copy ? "reading the previous copy" : "starting empty");
    return copy ? std::move(*copy) : Value::Dictionary{};
}

// How long a write waits for another run's lock of the settings, and what it calls when
// it starts to wait (tests).
std::mutex gLockWaitMutex;
std::optional<UserDefaults::LockWait> gLockWait;

UserDefaults::LockWait lockWait() {
    std::lock_guard lock(gLockWaitMutex);
    return gLockWait.value_or(UserDefaults::LockWait{UserDefaults::kLockWaitLimit, nullptr});
}

// "5 s": a limit of waiting, as the errors of a lock say it.
std::string secondsOf(std::chrono::milliseconds limit) {
    char text[32];
    std::snprintf(text, sizeof text, "%g s", std::chrono::duration_cast<std::chrono::duration<double>>(limit).count());
    return text;
}

// The permissions of a regular file at `path`: its mode's 0777 bits and its group; nil when none is there.
std::optional<FileManager::Permissions> permissionsOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return FileManager::Permissions(st.st_mode & 0777, st.st_gid);
}

}  // namespace

UserDefaults::UserDefaults(std::string path) : path_(std::move(path)), id_(registerInstance(this)) {
    {
        auto& live = liveInstances();
        std::lock_guard lock(live.mutex);
        for (const auto& [id, other] : live.byId) {
            if (other != this && other->path_ == path_) other->writePending(Save::Ordinary);
        }
    }
    // What a killed process left half written goes; a write under way, here or in another process, stays.
    auto manager = FileManager::defaultManager();
    manager->endAbandonedTemporaryFilesOfPath(path_);
    manager->endAbandonedTemporaryFilesOfPath(previousCopyPath());
    unreadableError_ = unreadableFileError(path_);
    values_ = readDefaults(path_, previousCopyPath(), unreadableError_);
}

UserDefaults::~UserDefaults() {
    {
        auto& live = liveInstances();
        std::lock_guard lock(live.mutex);
        live.byId.erase(id_);
    }
    // Changes whose write failed stay as `unsavedChangesError` said (the end of a run tells it
    // before the shared instance goes): a write that saved them now would make that untrue.
    std::unique_lock lock(mutex_);
    if (dirty_ && changes_ != triedChanges_) persist(lock, Save::Last);
}

void UserDefaults::writePendingChanges() {
    auto& live = liveInstances();
    std::lock_guard lock(live.mutex);
    for (const auto& [id, defaults] : live.byId) defaults->writePending(Save::Last);
}

void UserDefaults::writePending(Save save) {
    std::unique_lock lock(mutex_);
    queuedWrite_.reset();
    if (dirty_) persist(lock, save);
}

void UserDefaults::changed(std::unique_lock<std::mutex>& lock, std::string_view key, const Value& value) {
    dirty_ = true;
    ++changes_;
    changedKeys_.insert_or_assign(std::string(key), Change{value, changes_});
    // On the main thread outside a turn of the loop (code that runs before the loop does), or with
    // no main thread at all, no turn ends to write it; a worker's change waits for the loop's next turn.
    if (!RunLoop::isInTurn() && (RunLoop::isMainThread() || !RunLoop::hasMainThread())) {
        persist(lock, Save::Ordinary);
        return;
    }
    if (!queuedWrite_.expired()) return;
    auto token = std::make_shared<int>(0);
    queuedWrite_ = token;
    // Through the loop's instance: a worker must not become the main thread by asking for the loop.
    RunLoop::instance().perform([id = id_, token] {
        auto& live = liveInstances();
        std::lock_guard liveLock(live.mutex);
        if (auto found = live.byId.find(id); found != live.byId.end()) found->second->writePending(Save::Ordinary);
    });
}

std::shared_ptr<UserDefaults> UserDefaults::standardUserDefaults() {
    return gStandard.get([] {
        // The folder is made at the first write, not by a read.
        const auto files = FileManager::defaultManager();
        return std::make_shared<UserDefaults>(files->pathOfHomeFolder(FileManager::HomeFolder::Preferences) + "/UserDefaults.plist");
    });
}

Value UserDefaults::lookup(std::string_view key) const {
    if (auto it = values_.find(key); it != values_.end()) return it->second;
    if (auto it = registered_.find(key); it != registered_.end()) return it->second;
    return Value();
}

Value UserDefaults::objectForKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    return lookup(key);
}

std::optional<std::string> UserDefaults::stringForKey(std::string_view key) const {
    const Value value = objectForKey(key);
    if (value.isString() || value.isNumber()) return value.toString();
    return std::nullopt;
}

bool UserDefaults::boolForKey(std::string_view key) const { return objectForKey(key).toBool(false); }

std::int64_t UserDefaults::integerForKey(std::string_view key) const { return objectForKey(key).toInteger(0); }

double UserDefaults::doubleForKey(std::string_view key) const { return objectForKey(key).toDouble(0); }

std::optional<Value::Array> UserDefaults::arrayForKey(std::string_view key) const {
    const Value value = objectForKey(key);
    if (auto array = value.array()) return *array;
    return std::nullopt;
}

std::optional<Value::Dictionary> UserDefaults::dictionaryForKey(std::string_view key) const {
    const Value value = objectForKey(key);
    if (auto dictionary = value.dictionary()) return *dictionary;
    return std::nullopt;
}

std::optional<Data> UserDefaults::dataForKey(std::string_view key) const {
    const Value value = objectForKey(key);
    if (auto data = value.data()) return *data;
    return std::nullopt;
}

std::optional<Date> UserDefaults::dateForKey(std::string_view key) const { return objectForKey(key).date(); }

bool UserDefaults::setObject(const Value& value, std::string_view key) {
    if (value.isNull()) {
        removeObjectForKey(key);
        return true;
    }
    if (!PropertyListSerialization::propertyListIsValid(value)) {
        std::fprintf(stderr, "UserDefaults: refusing a value that is no property list for \"%.*s\": %s\n",
                     static_cast<int>(key.size()), key.data(), value.debugDescription().c_str());
        return false;
    }
    std::unique_lock lock(mutex_);
    values_.insert_or_assign(std::string(key), value);
    changed(lock, key, value);
    return true;
}

void UserDefaults::removeObjectForKey(std::string_view key) {
    std::unique_lock lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    changed(lock, key, Value());
}

void UserDefaults::registerDefaults(const Value::Dictionary& defaults) {
    std::lock_guard lock(mutex_);
    for (const auto& [key, value] : defaults) registered_.insert_or_assign(key, value);
}

Value::Dictionary UserDefaults::dictionaryRepresentation() const {
    std::lock_guard lock(mutex_);
    Value::Dictionary merged = registered_;
    for (const auto& [key, value] : values_) merged.insert_or_assign(key, value);
    return merged;
}

bool UserDefaults::synchronize() {
    std::unique_lock lock(mutex_);
    return !dirty_ || persist(lock, Save::Ordinary);
}

std::optional<Error> UserDefaults::unsavedChangesError() const {
    std::lock_guard lock(mutex_);
    if (!dirty_ || !writeError_) return std::nullopt;
    // Said with the settings that are not saved.
    std::string keys;
    for (const auto& [key, change] : changedKeys_) keys += (keys.empty() ? "" : ", ") + key;
    Value::Dictionary info = writeError_->userInfo();
    info[kLocalizedDescriptionKey] = Value(writeError_->localizedDescription() + "; not saved: " + keys);
    return Error(writeError_->domain(), writeError_->code(), std::move(info));
}

void UserDefaults::setLockWait(std::optional<LockWait> wait) {
    std::lock_guard lock(gLockWaitMutex);
    gLockWait = std::move(wait);
}

std::optional<Error> UserDefaults::unsavedChangesErrorOfAnyInstance() {
    auto& live = liveInstances();
    std::lock_guard lock(live.mutex);
    for (const auto& [id, defaults] : live.byId) {
        if (auto error = defaults->unsavedChangesError()) return error;
    }
    return std::nullopt;
}

Value::Dictionary UserDefaults::valuesToWrite(const Value::Dictionary& known, const Changes& changes) const {
    Value::Dictionary values;
    if (unreadableError_) {
        values = known;
    } else if (auto current = readDictionary(path_)) {
        values = std::move(*current);
    } else if (auto copy = readDictionary(previousCopyPath())) {
        values = std::move(*copy);
    } else {
        values = known;
    }
    for (const auto& [key, change] : changes) {
        if (change.value.isNull()) {
            values.erase(key);
        } else {
            values.insert_or_assign(key, change.value);
        }
    }
    return values;
}

bool UserDefaults::persist(std::unique_lock<std::mutex>& lock, Save save) {
    const std::uint64_t snapshot = changes_;
    triedChanges_ = snapshot;
    const auto changes = changedKeys_;
    const Value::Dictionary known = values_;
    // The disk is waited for without the values' lock, so readers (and writers of values) on other
    // threads do not wait for a flush; writes keep the order of their snapshots, and one older than
    // the file's is dropped, the file already holding its values.
    lock.unlock();
    bool written = true;
    std::optional<Error> failure;
    {
        std::lock_guard writing(writeMutex_);
        if (!writtenChanges_ || *writtenChanges_ < snapshot) {
            auto manager = FileManager::defaultManager();
            const std::string folder = FileManager::folderOfPath(path_);
            // A file in the way of the folder, below the home, goes aside rather than failing every write.
            auto made = manager->createHomeDirectoryAtPath(folder);
            // Another run's write between this read and this rename would be lost: runs take turns
            // by the lock of the settings' lock file, held from the read to the copy's rename.
            std::optional<FileLock> settingsLock;
            std::optional<Error> lockError = made ? std::nullopt : std::optional<Error>(made.error());
            if (made) {
                const auto wait = lockWait();
                // Once a write found it held past the limit (another run is stopped inside its
                // write), later ones only ask for it until one takes it, so the run does not stop
                // at each change; but the last save before the run may end waits for it, once for
                // the same changes (going to the background, then terminating).
                const bool waits = save == Save::Last ? lastSaveMissedAt_ != snapshot : !lockMissed_;
                // The lock file is no wider than the settings: whoever they keep out can neither
                // read it nor hold it, and so stop every save of the settings' owner.
                LockedFile guarded;
                guarded.permissions = permissionsOf(path_) ? permissionsOf(path_) : permissionsOf(previousCopyPath());
                guarded.mayWrite = !permissionsOf(path_) || ::faccessat(AT_FDCWD, path_.c_str(), W_OK, AT_EACCESS) == 0;
                settingsLock.emplace(
                    FileLock::take(lockFilePath(), waits ? wait.limit : std::chrono::milliseconds(0), wait.waiting, guarded));
                if (settingsLock->error() == EWOULDBLOCK) {
                    lockError = Error::withDescription(
                        kCocoaErrorDomain, kFileWriteUnknownError,
                        "Cannot write \"" + path_ + "\": another run " +
                            (waits ? "has held the lock of \"" + lockFilePath() + "\" for more than " + secondsOf(wait.limit)
                                   : "holds the lock of \"" + lockFilePath() + "\" (not waited for: an earlier save of this run waited more than " +
                                         secondsOf(wait.limit) + ")"));
                    lockMissed_ = lockMissed_ || waits;
                    if (waits && save == Save::Last) lastSaveMissedAt_ = snapshot;
                } else {
                    lockMissed_ = false;
                    lastSaveMissedAt_.reset();
                }
            }
            auto data = !lockError ? PropertyListSerialization::dataWithPropertyList(Value(valuesToWrite(known, changes)), PropertyListFormat::Binary)
                                   : Result<Data>(*lockError);
            // Nothing is written that the next launch would refuse to read, nor over a file whose
            // values were never read.
            const bool fits = data && data->size() <= kMaximumFileLength;
            // A file made again from its copy takes the copy's permissions, not the umask's.
            const auto permissions = permissionsOf(path_) ? std::nullopt : permissionsOf(previousCopyPath());
            auto result = !data              ? Result<void>(data.error())
                          : unreadableError_ ? Result<void>(*unreadableError_)
                          : !fits            ? Result<void>(writeTooLongError(path_, "the settings", data->size(), kMaximumFileLength))
                                             : manager->writeAtomically(path_, *data, FileManager::Durability::Flushed, permissions);
            written = result.ok();
            // The copy waits for no flush while the file itself is whole on the disk. Its owner may
            // always read and write it (a file made read-only or write-only must still have a copy
            // that later saves replace and a launch can read), and no one else may read it who may
            // not read the file: it has the file's bits for the group and others, and its group.
            if (fits) {
                (void)manager->writeAtomically(previousCopyPath(), *data,
                                               written ? FileManager::Durability::Unflushed : FileManager::Durability::Flushed,
                                               FilePermissions::ofCopy(permissionsOf(path_)));
            }
            if (written) {
                writtenChanges_ = snapshot;
                reportedWriteFailure_ = false;
                // Where no lock can be had at all (a file system that has none, or refuses it), the
                // settings are saved without it, which is said once.
                if (settingsLock && !settingsLock->isHeld() && !reportedUnlocked_) {
                    reportedUnlocked_ = true;
                    std::fprintf(stderr,
                                 "UserDefaults: no lock can be had of \"%s\" (%s): the settings are saved without it, not protected "
                                 "from other runs saving them at the same time\n",
                                 lockFilePath().c_str(), std::strerror(settingsLock->error()));
                }
            } else {
                failure = result.error();
                if (!reportedWriteFailure_) {
                    reportedWriteFailure_ = true;
                    std::fprintf(stderr, "UserDefaults: cannot save the settings (%s); they stay in memory, and each later change tries again\n",
                                 result.error().localizedDescription().c_str());
                }
            }
        }
    }
    lock.lock();
    if (!written) {
        writeError_ = std::move(failure);
        return false;
    }
    writeError_.reset();
    // A change made meanwhile is still to be written.
    std::erase_if(changedKeys_, [snapshot](const auto& entry) { return entry.second.number <= snapshot; });
    if (changes_ == snapshot) dirty_ = false;
    return true;
}

}  // namespace ns
