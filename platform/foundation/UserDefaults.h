#pragma once
// ns::UserDefaults: small persistent settings by key, kept as a property list in the home folder
// (Library/Preferences/UserDefaults.plist, binary).
// Keeps of the original: typed getters with the platform's conversions (a number or a string like
// "YES" reads as a bool, a number's text reads as a string); registered defaults answer a key that
// holds no value and are never saved; setting nil removes; only property-list values are accepted.
// Differs: the changes made in a turn of the main run loop are written together, atomically, right
// after it (the loop's next pass), and at once when the application goes to the background or
// terminates (`writePendingChanges`), when the defaults are destroyed (what no write has tried:
// changes whose write failed stay unsaved, as `unsavedChangesError` said), and before another
// instance opens the same file, so that it reads them; a worker thread's changes wait for the loop's next
// pass too, and a change made on the main thread outside a turn (before the loop runs) is written
// at once. `synchronize` writes at once what is pending or
// whose write failed and reports whether the file is now current. The file is written without
// holding up readers: while one thread waits for the disk, others read and change values.
// A write puts back only what this instance changed (set or removed) since its last write, over
// the values the file holds at that moment: what another run saved meanwhile stays, and the last
// change to a key decides it. The read, the change and the rename hold the lock (FileLock) of a
// lock file beside the file (its name followed by ".lock"), which runs take in turn: a write waits
// for it while another run writes, but at most kLockWaitLimit. One that cannot take it then
// (another run is stopped inside its write) writes nothing: it fails as any write does (below), so
// its changes stay pending and the next write tries again, asking for the lock without waiting
// until a write takes it; but `writePendingChanges`, a run's last save, waits for it again (once
// for the same changes), and so does the destructor. Where no lock can be had at all (a file system
// that has none, or refuses it) the file is written without it, and standard error says once that
// it is not protected from other runs. When neither the file nor its copy can be read, the values
// this instance holds are the base.
// Every write also puts the values in a second file beside it (its name followed by ".previous"),
// which its owner may always read and write and no one else may read who may not read the file
// (it has the file's bits for its group and others, and its group, from its temporary file on;
// none for the group where the group cannot be given). A file made again from its copy takes the
// copy's mode and group.
// A file that is missing or damaged (unreadable, cut short, zeroed, no dictionary) is read from that
// copy instead, and so is a folder in the file's place; the next write moves such a folder aside
// ("NAME.folder", nothing of it deleted), as the atomic write does for any file, the copy included.
// A file in the place of the file's folder (or of one of its parents) below the home goes aside
// the same way ("NAME.file") when the folder is made (FileManager::createHomeDirectoryAtPath).
// A write that fails is reported once on standard error (again after a write that succeeded); the
// values stay in memory and each later change, `synchronize` and `writePendingChanges` try again.
// The copy is tried even then, but the next launch reads it only if the file is missing or damaged:
// until a write succeeds the changes are not saved (`unsavedChangesError`, which names them). A file this process may
// not write fails every write so; so does one it may not read (its values are read from the copy),
// which is never replaced, so the values it holds are not lost. A symbolic link to a file is read
// and written through, and stays. Temporary files of writes cut short by a killed process are
// removed when the defaults open (not one that another process is writing). A missing file with no
// copy starts empty (and is replaced at the next change).
// Neither file is ever longer than kMaximumFileLength: values that would take more are not saved
// (a failed write, as above), and a longer file is not read but damaged, and goes aside ("NAME.file").
// Left out: domains and suites, reading other processes' changes between writes, change
// notifications, key-value observing.
// Thread-safe. The shared instance reads the home folder in force when it is first used.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace ns {

// Posted (on the default center) by whoever changes the defaults from outside the application, as the
// device's Settings does; the defaults themselves post nothing.
inline constexpr const char* UserDefaultsDidChangeNotification = "NSUserDefaultsDidChangeNotification";

class UserDefaults {
public:
    // The longest file of settings written or read: far more than settings take.
    static constexpr std::uint64_t kMaximumFileLength = 4 * 1024 * 1024;
    // The longest a write waits for another run's lock of the settings: that run holds it for one
    // write, which takes far less.
    static constexpr std::chrono::milliseconds kLockWaitLimit{5000};

    // Test seam: how long writes wait for the settings' lock, and what a write calls when it starts
    // to wait (on its own thread); nil puts kLockWaitLimit back.
    struct LockWait {
        std::chrono::milliseconds limit;
        std::function<void()> waiting;
    };
    static void setLockWait(std::optional<LockWait> wait);

    // Reads the file at `path` (missing or damaged: its copy, else empty), once the changes that
    // other instances hold for it are written.
    explicit UserDefaults(std::string path);
    // Writes what is pending.
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;
    static std::shared_ptr<UserDefaults> standardUserDefaults();

    // The stored value, else the registered default, else null.
    Value objectForKey(std::string_view key) const;
    // A string, or a number's text; nil otherwise.
    std::optional<std::string> stringForKey(std::string_view key) const;
    bool boolForKey(std::string_view key) const;
    std::int64_t integerForKey(std::string_view key) const;
    double doubleForKey(std::string_view key) const;
    std::optional<Value::Array> arrayForKey(std::string_view key) const;
    std::optional<Value::Dictionary> dictionaryForKey(std::string_view key) const;
    std::optional<Data> dataForKey(std::string_view key) const;
    std::optional<Date> dateForKey(std::string_view key) const;

    // Stores the value (null removes the key); the file follows as said above.
    // A value no property list can hold is refused: nothing changes and the result is false. True
    // once stored, even if writing the file fails (`synchronize` retries and reports that).
    bool setObject(const Value& value, std::string_view key);
    void setBool(bool value, std::string_view key) { (void)setObject(Value(value), key); }
    void setInteger(std::int64_t value, std::string_view key) {
        (void)setObject(Value(static_cast<long long>(value)), key);
    }
    void setDouble(double value, std::string_view key) { (void)setObject(Value(value), key); }
    void removeObjectForKey(std::string_view key);

    // Merges into the registered defaults (kept in memory only).
    void registerDefaults(const Value::Dictionary& defaults);
    // The stored values merged over the registered defaults.
    Value::Dictionary dictionaryRepresentation() const;

    // Writes the values now if a change is pending or a previous write failed; true when the file
    // holds the current values.
    bool synchronize();
    // Writes the pending changes of every instance (the application calls it when it goes to the
    // background and when it terminates), waiting for another run's lock as said above.
    static void writePendingChanges();
    // Why changes held in memory are not in the file: the error of the last write, when it failed
    // and no write has succeeded since, its description followed by the keys not saved
    // ("...; not saved: KEY, KEY2"); nil when the file is current or its write is still to come.
    std::optional<Error> unsavedChangesError() const;
    // The same for the live instances: the first one's error (for the end of a run).
    static std::optional<Error> unsavedChangesErrorOfAnyInstance();

    const std::string& path() const { return path_; }
    // The copy of the values written beside the file.
    std::string previousCopyPath() const { return path_ + ".previous"; }
    // The file whose lock writes take in turn, beside the file.
    std::string lockFilePath() const { return path_ + ".lock"; }

private:
    // A change of a key: the value set (null: removed) and the number of the change (`changes_`).
    struct Change {
        Value value;
        std::uint64_t number = 0;
    };
    using Changes = std::map<std::string, Change, std::less<>>;

    // A write, and whether it may be the last before the run ends (going to the background,
    // terminating), which waits for another run's lock even after a write found it held too long.
    enum class Save { Ordinary, Last };

    Value lookup(std::string_view key) const;  // with mutex_ held
    // Writes the values as they are; called with `lock` (of mutex_) held, which it lets go while the
    // file is written and holds again on return.
    bool persist(std::unique_lock<std::mutex>& lock, Save save);
    // Marks a change and writes it, or in a turn of the loop has the loop write it after the turn
    // unless a write is already on its way.
    void changed(std::unique_lock<std::mutex>& lock, std::string_view key, const Value& value);
    // The values to write: those the file (else its copy, else `known`) holds now, with `changes`.
    Value::Dictionary valuesToWrite(const Value::Dictionary& known, const Changes& changes) const;
    void writePending(Save save);

    const std::string path_;
    // Names the instance to the run loop's write, which may come after the instance is gone.
    const std::uint64_t id_;
    mutable std::mutex mutex_;
    Value::Dictionary values_;
    // The keys changed since the last write that succeeded.
    Changes changedKeys_;
    Value::Dictionary registered_;
    // A change the file does not hold yet (pending, or its write failed).
    bool dirty_ = false;
    // Changes made so far, and how many of them the last write tried (under mutex_) and the file
    // holds (by the last snapshot written).
    std::uint64_t changes_ = 0;
    std::uint64_t triedChanges_ = 0;
    // One write at a time, in the order of the snapshots; taken without mutex_ held.
    std::mutex writeMutex_;
    std::optional<std::uint64_t> writtenChanges_;  // under writeMutex_
    // Alive while a write is queued on the main run loop; a dropped queue lets it go.
    std::weak_ptr<void> queuedWrite_;
    bool reportedWriteFailure_ = false;  // under writeMutex_
    // A write waited for the lock in vain, and none has taken it since (under writeMutex_); the
    // snapshot of the last save that did so, while none has taken it since.
    bool lockMissed_ = false;
    std::optional<std::uint64_t> lastSaveMissedAt_;
    // Told that the writes go without a lock (under writeMutex_).
    bool reportedUnlocked_ = false;
    // The error of the last write, while it failed (under mutex_).
    std::optional<Error> writeError_;
    // Why the file is never written in this instance's life: it stood there unreadable when the
    // instance opened it (set by the constructor only).
    std::optional<Error> unreadableError_;
};

}  // namespace ns
