#include "platform/foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstring>
#include <fstream>
#include <future>
#include <thread>

#include "platform/foundation/PropertyListSerialization.h"
#include "platform/foundation/RunLoop.h"
#include "testing/LargestAllocation.h"
#include "testing/ProgramProcess.h"
#include "testing/UnprivilegedUser.h"
#include "tests/platform/foundation/StoodInLocks.h"
#include "tests/platform/foundation/TemporaryHomeFixture.h"

namespace user_defaults_tests {
namespace {

using ns::Date;
using ns::Error;
using ns::UserDefaults;
using ns::Value;
using kpltest::bytes;

class UserDefaultsTest : public kpltest::TemporaryHomeTest {
protected:
    std::string file() const { return path("Library/Preferences/UserDefaults.plist"); }
    // What a new process would read.
    UserDefaults reread() const { return UserDefaults(file()); }
    // The file as it is, without the flush that opening it through another instance makes.
    Value::Dictionary onDisk() const {
        auto plist = ns::PropertyListSerialization::propertyListWithContentsOfFile(file());
        return plist && plist->isDictionary() ? *plist->dictionary() : Value::Dictionary{};
    }
    void writeFile(std::string_view contents) const {
        std::filesystem::create_directories(path("Library/Preferences"));
        std::ofstream(file(), std::ios::binary) << contents;
    }
};

TEST_F(UserDefaultsTest, TypedValuesPersistAcrossInstances) {
    auto defaults = UserDefaults::standardUserDefaults();
    EXPECT_EQ(defaults->path(), file());
    defaults->setBool(true, "flag");
    defaults->setInteger(-12, "count");
    defaults->setDouble(2.5, "ratio");
    ASSERT_TRUE(defaults->setObject(Value("Serie A"), "name"));
    ASSERT_TRUE(defaults->setObject(Value(Date(kNow)), "checked"));
    ASSERT_TRUE(defaults->setObject(Value(Value::Array{Value("a"), Value(1)}), "list"));
    ASSERT_TRUE(defaults->setObject(Value(Value::Dictionary{{"k", Value(true)}}), "map"));
    ASSERT_TRUE(defaults->setObject(Value(bytes("raw")), "blob"));

    UserDefaults again = reread();
    EXPECT_TRUE(again.boolForKey("flag"));
    EXPECT_EQ(again.integerForKey("count"), -12);
    EXPECT_EQ(again.doubleForKey("ratio"), 2.5);
    EXPECT_EQ(again.stringForKey("name"), "Serie A");
    EXPECT_EQ(again.dateForKey("checked"), Date(kNow));
    EXPECT_EQ(again.arrayForKey("list"), (Value::Array{Value("a"), Value(1)}));
    EXPECT_EQ(again.dictionaryForKey("map"), (Value::Dictionary{{"k", Value(true)}}));
    EXPECT_EQ(again.dataForKey("blob"), bytes("raw"));
}

TEST_F(UserDefaultsTest, TypedGettersConvertLikeThePlatform) {
    struct Case {
        Value stored;
        bool asBool;
        std::int64_t asInteger;
        std::optional<std::string> asString;
    };
    const Case cases[] = {
        {Value("YES"), true, 0, "YES"},
        {Value("12abc"), true, 12, "12abc"},
        {Value("no"), false, 0, "no"},
        {Value(3), true, 3, "3"},
        {Value(0.0), false, 0, "0"},
        {Value(Value::Array{}), false, 0, std::nullopt},
        {Value(), false, 0, std::nullopt},
    };
    auto defaults = UserDefaults::standardUserDefaults();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.debugDescription());
        ASSERT_TRUE(defaults->setObject(c.stored, "key"));
        EXPECT_EQ(defaults->boolForKey("key"), c.asBool);
        EXPECT_EQ(defaults->integerForKey("key"), c.asInteger);
        EXPECT_EQ(defaults->stringForKey("key"), c.asString);
        EXPECT_EQ(defaults->arrayForKey("key").has_value(), c.stored.isArray());
        EXPECT_EQ(defaults->dateForKey("key"), std::nullopt);
    }
}

TEST_F(UserDefaultsTest, RegisteredDefaultsAnswerOnlyAbsentKeysAndAreNeverSaved) {
    auto defaults = UserDefaults::standardUserDefaults();
    defaults->registerDefaults({{"restore", Value(true)}, {"interval", Value(60)}});
    defaults->setBool(false, "restore");
    EXPECT_FALSE(defaults->boolForKey("restore"));
    EXPECT_EQ(defaults->integerForKey("interval"), 60);

    defaults->removeObjectForKey("restore");
    EXPECT_TRUE(defaults->boolForKey("restore"));
    EXPECT_TRUE(defaults->objectForKey("interval").isInteger());
    EXPECT_TRUE(reread().objectForKey("interval").isNull());
    EXPECT_TRUE(reread().objectForKey("restore").isNull());
}

TEST_F(UserDefaultsTest, SettingNullRemovesAndValuesNoPropertyListHoldsAreRefused) {
    auto defaults = UserDefaults::standardUserDefaults();
    ASSERT_TRUE(defaults->setObject(Value("kept"), "key"));
    EXPECT_FALSE(defaults->setObject(Value(std::make_shared<ns::Object>()), "key"));
    EXPECT_FALSE(defaults->setObject(Value(Value::Array{Value()}), "key"));
    EXPECT_EQ(defaults->stringForKey("key"), "kept");
    EXPECT_TRUE(defaults->setObject(Value(), "key"));
    EXPECT_TRUE(reread().objectForKey("key").isNull());
}

TEST_F(UserDefaultsTest, AnUnreadableFileWithoutACopyStartsEmptyAndIsReplacedAtTheNextChange) {
    const std::pair<const char*, std::string> files[] = {
        {"garbage", "this is no property list"},
        {"truncated binary", "bplist00\xd1\x01\x02"},
        {"array root", "<plist><array><string>a</string></array></plist>"},
    };
    for (const auto& [name, contents] : files) {
        SCOPED_TRACE(name);
        std::filesystem::remove(file() + ".previous");
        writeFile(contents);
        UserDefaults defaults(file());
        EXPECT_TRUE(defaults.dictionaryRepresentation().empty());
        defaults.setInteger(7, "fresh");
        EXPECT_EQ(reread().integerForKey("fresh"), 7);
    }
}

TEST_F(UserDefaultsTest, ADamagedFileIsReadFromThePreviousCopy) {
    const auto damage = [this](const char* how) {
        const std::string name = how;
        if (name == "missing") {
            std::filesystem::remove(file());
            return;
        }
        if (name == "folder") {
            std::filesystem::remove(file());
            std::filesystem::create_directories(file() + "/inside");
            return;
        }
        std::string contents;
        {
            std::ifstream in(file(), std::ios::binary);
            contents.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        if (name == "truncated") contents.resize(contents.size() / 2);
        if (name == "zeroed") contents.assign(contents.size(), '\0');
        if (name == "empty") contents.clear();
        if (name == "header bit flipped") contents[0] = static_cast<char>(contents[0] ^ 0x01);
        std::ofstream(file(), std::ios::binary | std::ios::trunc) << contents;
    };
    for (const char* how : {"truncated", "zeroed", "empty", "header bit flipped", "missing", "folder"}) {
        SCOPED_TRACE(how);
        std::filesystem::remove_all(file());
        std::filesystem::remove_all(file() + ".folder");
        {
            UserDefaults defaults(file());
            ASSERT_TRUE(defaults.setObject(Value("Serie B"), "tournament"));
            ASSERT_TRUE(defaults.setObject(Value("Derby"), "search"));
            ASSERT_TRUE(defaults.synchronize());
        }
        damage(how);
        ::testing::internal::CaptureStderr();
        UserDefaults again = reread();
        const std::string report = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(again.stringForKey("tournament"), "Serie B");
        EXPECT_EQ(again.stringForKey("search"), "Derby");
        EXPECT_NE(report.find("previous copy"), std::string::npos) << report;
        // The next change writes a whole file again, in place of the folder too.
        again.setInteger(3, "channel");
        EXPECT_EQ(onDisk().at("tournament"), Value("Serie B"));
        EXPECT_EQ(onDisk().at("channel"), Value(3));
    }
}

TEST_F(UserDefaultsTest, AFolderPutInTheFilesPlaceWhileRunningIsMovedAsideByTheNextWrite) {
    auto defaults = std::make_unique<UserDefaults>(file());
    defaults->setInteger(1, "version");
    std::filesystem::remove(file());
    std::filesystem::create_directories(file() + "/inside");
    ::testing::internal::CaptureStderr();
    defaults->setInteger(2, "version");
    ASSERT_TRUE(defaults->setObject(Value("Serie B"), "tournament"));
    EXPECT_TRUE(defaults->synchronize());
    const std::string report = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(report.find("cannot save the settings"), std::string::npos) << report;
    EXPECT_NE(report.find("moved to \"" + file() + ".folder\""), std::string::npos) << report;
    EXPECT_TRUE(std::filesystem::is_directory(file() + ".folder/inside"));
    defaults.reset();

    EXPECT_EQ(onDisk(), (Value::Dictionary{{"version", Value(2)}, {"tournament", Value("Serie B")}}));
    UserDefaults next(file());
    EXPECT_EQ(next.integerForKey("version"), 2);
    EXPECT_EQ(next.stringForKey("tournament"), "Serie B");
}

TEST_F(UserDefaultsTest, AFolderInTheFilesPlaceIsReadThroughTheCopyAndMovedAsideByTheNextWrite) {
    {
        UserDefaults defaults(file());
        ASSERT_TRUE(defaults.setObject(Value("Serie B"), "tournament"));
        ASSERT_TRUE(defaults.synchronize());
    }
    const auto folderInPlace = [this] {
        std::filesystem::remove(file());
        std::filesystem::create_directories(file() + "/inside");
        std::ofstream(file() + "/inside/note.txt") << "someone's";
    };
    folderInPlace();
    ::testing::internal::CaptureStderr();
    // Two launches that read the settings and change nothing, then one that changes them.
    for (int launch = 1; launch <= 2; ++launch) {
        SCOPED_TRACE(launch);
        EXPECT_EQ(reread().stringForKey("tournament"), "Serie B");
    }
    reread().setInteger(1, "launches");
    // A folder there again later goes beside the first.
    folderInPlace();
    {
        UserDefaults again = reread();
        EXPECT_EQ(again.stringForKey("tournament"), "Serie B");
        EXPECT_EQ(again.integerForKey("launches"), 1);
        again.setInteger(2, "launches");
    }
    const std::string report = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("a folder stands in its place"), std::string::npos) << report;
    EXPECT_EQ(onDisk().at("launches"), Value(2));
    for (const char* aside : {".folder", ".folder-2"}) {
        std::ifstream note(file() + aside + "/inside/note.txt");
        std::string text;
        std::getline(note, text);
        EXPECT_EQ(text, "someone's") << aside;
    }
}

// A file, or a link that leads to no folder, where the settings' folder belongs made every write
// fail for good. Below the home it goes aside and the settings are saved; outside the home nothing
// is moved, and the changes are known to be unsaved.
TEST_F(UserDefaultsTest, AFileInThePlaceOfTheFolderGoesAsideBelowTheHomeOnly) {
    const std::string outside = home + "-outside";
    struct Case {
        std::string blocked;  // where a file, or a link to nowhere, stands
        std::string settings;
        bool link = false;
        bool saved = true;
    };
    const std::vector<Case> cases = {
        {path("Library/Preferences"), file()},
        {path("Library"), file()},
        {path("Library/Preferences"), file(), true},
        {outside + "/Preferences", outside + "/Preferences/UserDefaults.plist", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.blocked + (c.link ? " link" : " file"));
        std::filesystem::remove_all(path("Library"));
        std::filesystem::remove_all(c.blocked + ".file");
        std::filesystem::create_directories(std::filesystem::path(c.blocked).parent_path());
        if (c.link) {
            std::filesystem::create_symlink(path("nowhere"), c.blocked);
        } else {
            std::ofstream(c.blocked) << "someone's";
        }
        ::testing::internal::CaptureStderr();
        {
            UserDefaults defaults(c.settings);
            ASSERT_TRUE(defaults.setObject(Value("Serie B"), "tournament"));
            EXPECT_EQ(defaults.synchronize(), c.saved);
            EXPECT_EQ(defaults.unsavedChangesError().has_value(), !c.saved);
        }
        const std::string report = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(UserDefaults(c.settings).stringForKey("tournament"), c.saved ? std::optional<std::string>("Serie B") : std::nullopt);
        if (!c.saved) {
            EXPECT_NE(report.find("cannot save the settings"), std::string::npos) << report;
            std::ifstream kept(c.blocked);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "someone's");
            EXPECT_FALSE(std::filesystem::exists(c.blocked + ".file"));
            continue;
        }
        EXPECT_EQ(report.find("cannot save the settings"), std::string::npos) << report;
        EXPECT_NE(report.find("moved to \"" + c.blocked + ".file\""), std::string::npos) << report;
        EXPECT_TRUE(std::filesystem::is_symlink(c.blocked + ".file") == c.link);
    }
    std::filesystem::remove_all(outside);
}

TEST_F(UserDefaultsTest, AFolderInTheCopysPlaceIsMovedAsideSoADamagedFileIsStillReadFromTheCopy) {
    std::filesystem::create_directories(file() + ".previous/inside");
    {
        UserDefaults defaults(file());
        ASSERT_TRUE(defaults.setObject(Value("Serie B"), "tournament"));
        defaults.setInteger(30, "refresh");
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(defaults.synchronize());
        (void)::testing::internal::GetCapturedStderr();
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(file() + ".previous"));
    EXPECT_TRUE(std::filesystem::is_directory(file() + ".previous.folder/inside"));
    // The file cut in half: the copy has every value.
    std::filesystem::resize_file(file(), std::filesystem::file_size(file()) / 2);
    ::testing::internal::CaptureStderr();
    UserDefaults again = reread();
    (void)::testing::internal::GetCapturedStderr();
    EXPECT_EQ(again.stringForKey("tournament"), "Serie B");
    EXPECT_EQ(again.integerForKey("refresh"), 30);
}

TEST_F(UserDefaultsTest, TheLeftoversOfAWriteCutShortGoWhenTheDefaultsOpen) {
    std::filesystem::create_directories(path("Library/Preferences"));
    const std::string folder = path("Library/Preferences") + "/";
    // What killed writes leave, beside files that only look alike.
    for (const char* name : {".UserDefaults.plist.Ab3xYz", ".UserDefaults.plist.previous.Qw9Rt2", ".UserDefaults.plist.toolong1",
                             ".UserDefaults.plist.backup",
                             ".Other.plist.Ab3xYz", "UserDefaults.plist.Ab3xYz", ".UserDefaults.plist.Cd4eFg.kpltmp",
                             ".UserDefaults.plist.previous.Hi5jKl.kpltmp", "UserDefaults.plist.lock"}) {
        std::ofstream(folder + name) << "half a write";
    }
    UserDefaults defaults(file());
    // Without the mark, a name may be a person's backup: it stays.
    for (const auto& [name, kept] : std::vector<std::pair<std::string, bool>>{{".UserDefaults.plist.Ab3xYz", true},
                                                                            {".UserDefaults.plist.previous.Qw9Rt2", true},
                                                                            {".UserDefaults.plist.Cd4eFg.kpltmp", false},
                                                                            {".UserDefaults.plist.previous.Hi5jKl.kpltmp", false},
                                                                            {".UserDefaults.plist.toolong1", true},
                                                                            {".UserDefaults.plist.backup", true},
                                                                            {".Other.plist.Ab3xYz", true},
                                                                            {"UserDefaults.plist.Ab3xYz", true},
                                                                            // The lock file, which another run may be waiting for.
                                                                            {"UserDefaults.plist.lock", true}}) {
        EXPECT_EQ(std::filesystem::exists(folder + name), kept) << name;
    }
}

// As a person, with a settings file made read-only, or unreadable: the one was replaced by a new
// file, the other read as empty and then replaced, its values lost. Now neither is written: the
// values are read from the copy where the file cannot be read, the changes stay in memory and are
// known unsaved. With Library read-only the error named the file ("No such file or directory"),
// not the folder that could not be made.
TEST_F(UserDefaultsTest, AFileThatCannotBeReadOrWrittenIsLeftAsItIs) {
    struct Case {
        const char* name;
        mode_t mode;        // of the file
        mode_t folderMode;  // of Library
        std::string readKept;  // the value read of "kept"
        std::string reason;
    };
    const std::string denied = std::strerror(EACCES);
    const std::vector<Case> cases = {
        {"read-only", 0444, 0755, "in the file", "Cannot write \"" + file() + "\": " + denied},
        {"unreadable", 0, 0755, "in the copy",
         "Cannot write \"" + file() + "\": it cannot be read (" + denied + "), so what it holds is kept as it is"},
        {"write-only", 0200, 0755, "in the copy",
         "Cannot write \"" + file() + "\": it cannot be read (" + denied + "), so what it holds is kept as it is"},
        {"read-only Library", 0, 0555, "", "Cannot create the folder \"" + path("Library/Preferences") + "\": " + denied},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(path("Library"));
        std::string before;
        if (c.folderMode == 0755) {
            {
                UserDefaults first(file());
                first.setObject(Value("in the copy"), "kept");
            }
            const std::string copy = testing::regularFileContents(file());
            UserDefaults(file()).setObject(Value("in the file"), "kept");
            before = testing::regularFileContents(file());
            std::ofstream(file() + ".previous", std::ios::binary | std::ios::trunc) << copy;
            ASSERT_EQ(::chmod(file().c_str(), c.mode), 0);
        } else {
            std::filesystem::create_directories(path("Library"));
            ASSERT_EQ(::chmod(path("Library").c_str(), c.folderMode), 0);
        }
        std::optional<Error> unsaved;
        std::string readKept;
        ::testing::internal::CaptureStderr();
        {
            testing::UnprivilegedFileChecks asAPerson(home);
            UserDefaults defaults(file());
            readKept = defaults.stringForKey("kept").value_or("");
            defaults.setObject(Value("changed"), "tournament");
            unsaved = defaults.unsavedChangesError();
        }
        (void)::testing::internal::GetCapturedStderr();
        ASSERT_EQ(::chmod(path("Library").c_str(), 0755), 0);
        EXPECT_EQ(readKept, c.readKept);
        ASSERT_TRUE(unsaved.has_value());
        EXPECT_EQ(unsaved->localizedDescription(), c.reason + "; not saved: tournament");
        if (!before.empty()) {
            ASSERT_EQ(::chmod(file().c_str(), 0600), 0);
            EXPECT_EQ(testing::regularFileContents(file()), before);
        }
    }
}

// A settings file far longer than settings take (a disk's damage, or someone's file) was read whole
// at every launch: a gigabyte took twice that in memory. Now it is not read: the previous copy is,
// the file goes aside and the next change writes a new one. Settings that would take more than a
// launch reads are not written either: the change stays in memory, as when a write fails.
TEST_F(UserDefaultsTest, AFileLongerThanSettingsTakeIsNotReadNorWritten) {
    {
        UserDefaults defaults(file());
        defaults.setObject(Value("Serie B"), "tournament");
    }
    writeFile("");
    ASSERT_EQ(::truncate(file().c_str(), 1ll << 30), 0);
    ::testing::internal::CaptureStderr();
    testing::LargestAllocation largest;
    UserDefaults again = reread();
    EXPECT_LT(largest.bytes(), UserDefaults::kMaximumFileLength);
    const std::string report = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(again.stringForKey("tournament"), "Serie B");
    EXPECT_NE(report.find("moved to \"" + file() + ".file\""), std::string::npos) << report;
    EXPECT_NE(report.find("cannot be read (Cannot read \"" + file() + "\": File too large); reading the previous copy"),
              std::string::npos)
        << report;
    again.setInteger(3, "channel");
    EXPECT_EQ(onDisk().at("tournament"), Value("Serie B"));
    EXPECT_EQ(std::filesystem::file_size(file() + ".file"), 1ull << 30);

    ::testing::internal::CaptureStderr();
    again.setObject(Value(ns::Data(UserDefaults::kMaximumFileLength, 1)), "picture");
    EXPECT_FALSE(again.synchronize());
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("UserDefaults: cannot save the settings (Cannot write \"" + file() +
                                                            "\": the settings would take "),
              std::string::npos);
    ASSERT_TRUE(again.unsavedChangesError().has_value());
    EXPECT_LE(std::filesystem::file_size(file()), UserDefaults::kMaximumFileLength);
    EXPECT_FALSE(onDisk().contains("picture"));
    again.removeObjectForKey("picture");
    EXPECT_TRUE(again.synchronize());
    EXPECT_EQ(reread().integerForKey("channel"), 3);
}

// While writes fail the values live in memory, and the failure is known until a write succeeds: a
// later change or `synchronize` retries. It is reported once, and again when it comes back.
TEST_F(UserDefaultsTest, AFailedWriteKeepsTheOldFileAndIsKnownUntilAWriteSucceeds) {
    auto defaults = UserDefaults::standardUserDefaults();
    defaults->setInteger(1, "version");
    EXPECT_EQ(defaults->unsavedChangesError(), std::nullopt);
    auto files = ns::FileManager::defaultManager();
    files->setSimulatesFullDisk(true);
    ::testing::internal::CaptureStderr();
    defaults->setInteger(2, "version");
    EXPECT_EQ(defaults->integerForKey("version"), 2);  // the value is kept in memory
    EXPECT_EQ(reread().integerForKey("version"), 1);   // the file still holds the last good write
    EXPECT_FALSE(defaults->synchronize());
    for (const auto& unsaved : {defaults->unsavedChangesError(), UserDefaults::unsavedChangesErrorOfAnyInstance()}) {
        ASSERT_TRUE(unsaved);
        EXPECT_TRUE(unsaved->is(ns::kCocoaErrorDomain, ns::kFileWriteOutOfSpaceError)) << unsaved->localizedDescription();
    }
    // Reported once, not at every retry, and without a promise the next launch would not keep.
    std::string report = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
    EXPECT_TRUE(report.starts_with("UserDefaults: cannot save the settings (")) << report;
    EXPECT_TRUE(report.ends_with("); they stay in memory, and each later change tries again\n")) << report;

    // The next change that is written clears it.
    files->setSimulatesFullDisk(false);
    defaults->setInteger(3, "version");
    EXPECT_EQ(defaults->unsavedChangesError(), std::nullopt);
    EXPECT_EQ(UserDefaults::unsavedChangesErrorOfAnyInstance(), std::nullopt);
    EXPECT_EQ(reread().integerForKey("version"), 3);

    // Failing again is news again; `synchronize` retries too.
    files->setSimulatesFullDisk(true);
    ::testing::internal::CaptureStderr();
    defaults->setInteger(4, "version");
    report = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(defaults->unsavedChangesError());
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
    files->setSimulatesFullDisk(false);
    EXPECT_TRUE(defaults->synchronize());
    EXPECT_EQ(defaults->unsavedChangesError(), std::nullopt);
    EXPECT_EQ(reread().integerForKey("version"), 4);
}

TEST_F(UserDefaultsTest, ReadersDoNotWaitForTheDisk) {
    auto defaults = UserDefaults::standardUserDefaults();
    defaults->setInteger(1, "version");
    // While the file is being written another thread reads; it would wait for the write's end if
    // the write held the values.
    bool answered = false;
    std::future<void> writer;
    ns::FileManager::defaultManager()->setWriteFault([&](const std::string&) -> std::optional<ns::Error> {
        if (writer.valid()) return std::nullopt;
        // Detached, so that a reader stuck behind the write cannot hold up the test's end.
        auto read = std::make_shared<std::promise<std::int64_t>>();
        auto reader = read->get_future();
        std::thread([defaults, read] { read->set_value(defaults->integerForKey("version")); }).detach();
        answered = reader.wait_for(std::chrono::seconds(10)) == std::future_status::ready && reader.get() == 2;
        // A change made during the write is written after it, not lost.
        writer = std::async(std::launch::async, [defaults] { defaults->setInteger(3, "other"); });
        return std::nullopt;
    });
    defaults->setInteger(2, "version");
    writer.get();
    ns::FileManager::defaultManager()->setWriteFault(nullptr);
    EXPECT_TRUE(answered);
    EXPECT_TRUE(defaults->synchronize());
    EXPECT_EQ(onDisk(), (Value::Dictionary{{"version", Value(2)}, {"other", Value(3)}}));
}

TEST_F(UserDefaultsTest, ConcurrentWritersLoseNoKey) {
    auto defaults = UserDefaults::standardUserDefaults();
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([defaults, t] {
            for (int i = 0; i < 10; ++i) {
                const std::string key = "k" + std::to_string(t) + "_" + std::to_string(i);
                defaults->setInteger(i, key);
                EXPECT_EQ(defaults->integerForKey(key), i);
            }
        });
    }
    for (auto& writer : writers) writer.join();
    EXPECT_EQ(reread().dictionaryRepresentation().size(), 40u);
}

// Two runs on one file: one that opened it before the other saved wrote back every value it had
// read, and undid the other's changes. Now a write puts back only the keys its instance changed,
// over what the file holds then; the last change to a key decides it.
TEST_F(UserDefaultsTest, AWriteKeepsWhatAnotherRunSavedMeanwhile) {
    {
        UserDefaults first(file());
        first.setObject(Value("Serie A"), "tournament");
        first.setInteger(1, "tab");
        ASSERT_TRUE(first.synchronize());
    }
    UserDefaults late(file());
    {
        UserDefaults other(file());
        other.setObject(Value("Serie B"), "tournament");
        other.removeObjectForKey("tab");
        ASSERT_TRUE(other.synchronize());
    }
    late.setInteger(2, "channel");
    ASSERT_TRUE(late.synchronize());
    const Value::Dictionary both{{"tournament", Value("Serie B")}, {"channel", Value(2)}};
    EXPECT_EQ(onDisk(), both);
    auto copy = ns::PropertyListSerialization::propertyListWithContentsOfFile(file() + ".previous");
    ASSERT_TRUE(copy && copy->isDictionary());
    EXPECT_EQ(*copy->dictionary(), both);

    late.setObject(Value("Serie C"), "tournament");
    ASSERT_TRUE(late.synchronize());
    EXPECT_EQ(onDisk(), (Value::Dictionary{{"tournament", Value("Serie C")}, {"channel", Value(2)}}));
}

// Runs took turns at a write by a lock of the folder that no write waited for: a run that found
// it held wrote anyway, which is when the other run was between its read and its rename, and one
// of the two changes was lost. Here one writer is held inside its write (after its read) until the
// other is either waiting for the lock, or (without a lock) has read the file too. Now the second
// waits, and reads the file once the first has renamed it: neither change is lost.
TEST_F(UserDefaultsTest, AWriteWaitsForAnotherRunInsideItsWriteAndNeitherChangeIsLost) {
    {
        UserDefaults first(file());
        first.setInteger(0, "a");
        first.setInteger(0, "b");
        ASSERT_TRUE(first.synchronize());
    }
    UserDefaults a(file());
    UserDefaults b(file());
    std::mutex mutex;
    std::condition_variable changed;
    bool aInside = false, released = false, aDone = false;
    std::thread::id aThread;
    const auto release = [&] {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    };
    UserDefaults::setLockWait(UserDefaults::LockWait{std::chrono::minutes(1), release});
    ns::FileManager::defaultManager()->setWriteFault([&](const std::string& written) -> std::optional<Error> {
        if (written != file()) return std::nullopt;
        std::unique_lock lock(mutex);
        if (std::this_thread::get_id() == aThread) {
            if (aInside) return std::nullopt;
            aInside = true;
            changed.notify_all();
            changed.wait_for(lock, std::chrono::minutes(1), [&] { return released; });
        } else {
            // b is inside its write too: it read the file before a renamed its own.
            released = true;
            changed.notify_all();
            changed.wait_for(lock, std::chrono::minutes(1), [&] { return aDone; });
        }
        return std::nullopt;
    });
    bool aSaved = false, bSaved = false;
    std::thread first([&] {
        {
            std::lock_guard lock(mutex);
            aThread = std::this_thread::get_id();
        }
        a.setInteger(1, "a");
        aSaved = a.synchronize();
        std::lock_guard lock(mutex);
        aDone = true;
        changed.notify_all();
    });
    {
        std::unique_lock lock(mutex);
        EXPECT_TRUE(changed.wait_for(lock, std::chrono::minutes(1), [&] { return aInside; }));
    }
    std::thread second([&] {
        b.setInteger(1, "b");
        bSaved = b.synchronize();
    });
    first.join();
    second.join();
    ns::FileManager::defaultManager()->setWriteFault(nullptr);
    UserDefaults::setLockWait(std::nullopt);

    EXPECT_TRUE(aSaved);
    EXPECT_TRUE(bSaved);
    EXPECT_EQ(onDisk(), (Value::Dictionary{{"a", Value(1)}, {"b", Value(1)}}));
}

// A run stopped inside its write holds the lock for as long as it is stopped: a write that cannot
// take it writes nothing blind. Its changes stay pending, are reported unsaved by name, and the
// next write saves them once the lock is free. Once a write waited in vain the next ones do not
// wait, and say so rather than that they waited.
TEST_F(UserDefaultsTest, AWriteThatCannotTakeTheLockKeepsItsChangesPendingAndSaysWhich) {
    UserDefaults defaults(file());
    defaults.setInteger(1, "tab");
    ASSERT_TRUE(defaults.synchronize());
    const int held = ::open(defaults.lockFilePath().c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    UserDefaults::setLockWait(UserDefaults::LockWait{std::chrono::milliseconds(0), nullptr});
    ::testing::internal::CaptureStderr();
    defaults.setInteger(2, "tab");
    const auto waited = defaults.unsavedChangesError();
    defaults.setBool(true, "refresh");
    EXPECT_FALSE(defaults.synchronize());
    EXPECT_FALSE(defaults.synchronize()) << "nothing lost is reported saved";
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(onDisk(), (Value::Dictionary{{"tab", Value(1)}}));
    const auto unsaved = defaults.unsavedChangesError();
    ASSERT_TRUE(waited.has_value());
    ASSERT_TRUE(unsaved.has_value());
    const std::string lock = "the lock of \"" + file() + ".lock\"";
    const std::string reason = "Cannot write \"" + file() + "\": another run has held " + lock + " for more than 0 s";
    EXPECT_EQ(waited->localizedDescription(), reason + "; not saved: tab");
    EXPECT_EQ(unsaved->localizedDescription(), "Cannot write \"" + file() + "\": another run holds " + lock +
                                                   " (not waited for: an earlier save of this run waited more than 0 s); not saved: refresh, tab");
    EXPECT_EQ(said, "UserDefaults: cannot save the settings (" + reason + "); they stay in memory, and each later change tries again\n");

    ::close(held);
    EXPECT_TRUE(defaults.synchronize());
    UserDefaults::setLockWait(std::nullopt);
    EXPECT_EQ(onDisk(), (Value::Dictionary{{"tab", Value(2)}, {"refresh", Value(true)}}));
    EXPECT_EQ(defaults.unsavedChangesError(), std::nullopt);
}

// A run whose first save missed the lock (another run stopped inside its write) tried its last save
// without waiting, and lost its last changes when the other was let go a moment later; and the
// defaults' end wrote once more after the run had said what was not saved. Now the last save waits
// again (once for the same changes), and what it leaves unsaved stays so.
TEST_F(UserDefaultsTest, TheLastSaveWaitsForTheLockAgainAndWhatItLeavesUnsavedStaysSo) {
    struct Case {
        const char* name;
        bool letGoWhileTheLastSaveWaits;
    };
    for (const Case c : {Case{"let go while the last save waits", true}, Case{"held past the last save", false}}) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(path("Library"));
        kpltest::StoodInLocks locks;
        int waits = 0;
        UserDefaults::setLockWait(UserDefaults::LockWait{std::chrono::milliseconds(20), [&] {
                                                             ++waits;
                                                             if (waits == 2 && c.letGoWhileTheLastSaveWaits) locks.heldElsewhere = false;
                                                         }});
        auto defaults = std::make_unique<UserDefaults>(file());
        defaults->setInteger(1, "tab");
        locks.heldElsewhere = true;
        ::testing::internal::CaptureStderr();
        defaults->setInteger(2, "tab");
        EXPECT_FALSE(defaults->synchronize());
        defaults->setBool(true, "refresh");
        EXPECT_FALSE(defaults->synchronize());
        EXPECT_EQ(waits, 1) << "saves in between do not wait";
        UserDefaults::writePendingChanges();
        EXPECT_EQ(waits, 2) << "the last save waits";
        UserDefaults::writePendingChanges();
        EXPECT_EQ(waits, 2) << "once for the same changes";
        const auto verdict = defaults->unsavedChangesError();
        (void)::testing::internal::GetCapturedStderr();

        locks.heldElsewhere = false;
        defaults.reset();
        UserDefaults::setLockWait(std::nullopt);
        if (c.letGoWhileTheLastSaveWaits) {
            EXPECT_EQ(verdict, std::nullopt);
            EXPECT_EQ(onDisk(), (Value::Dictionary{{"tab", Value(2)}, {"refresh", Value(true)}}));
        } else {
            ASSERT_TRUE(verdict.has_value());
            EXPECT_TRUE(verdict->localizedDescription().ends_with("; not saved: refresh, tab")) << verdict->localizedDescription();
            EXPECT_EQ(onDisk(), (Value::Dictionary{{"tab", Value(1)}})) << "the file is as the verdict says";
        }
    }
}

// Where the lock file cannot be locked at all, the settings were written without a word. They are
// still written, and standard error says once that they are not protected from other runs.
TEST_F(UserDefaultsTest, WhereNoLockCanBeHadTheSettingsAreSavedAndThatIsSaidOnce) {
    for (const int refusal : {EBADF, ENOLCK, EINVAL, EOPNOTSUPP}) {
        SCOPED_TRACE(std::strerror(refusal));
        std::filesystem::remove_all(path("Library"));
        kpltest::StoodInLocks locks;
        locks.refusal = refusal;
        UserDefaults defaults(file());
        ::testing::internal::CaptureStderr();
        defaults.setInteger(1, "tab");
        defaults.setInteger(2, "tab");
        EXPECT_TRUE(defaults.synchronize());
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "UserDefaults: no lock can be had of \"" + defaults.lockFilePath() + "\" (" + std::strerror(refusal) +
                      "): the settings are saved without it, not protected from other runs saving them at the same time\n");
        EXPECT_EQ(onDisk(), (Value::Dictionary{{"tab", Value(2)}}));
    }
}

// Where an exclusive lock needs a descriptor open for writing (NFS, CIFS), the settings' lock was
// asked of their folder, open for reading, and never had: writes went on blind. Now it is had, and
// another run's hold is waited for.
TEST_F(UserDefaultsTest, WhereOnlyAWritableDescriptorCanBeLockedTheLockIsStillTaken) {
    kpltest::StoodInLocks nfs;
    UserDefaults defaults(file());
    ::testing::internal::CaptureStderr();
    defaults.setInteger(1, "tab");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    const int held = ::open(defaults.lockFilePath().c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    bool waited = false;
    UserDefaults::setLockWait(UserDefaults::LockWait{std::chrono::minutes(1), [&] {
                                                         waited = true;
                                                         EXPECT_EQ(onDisk()["tab"], Value(1)) << "nothing written under another's lock";
                                                         ::close(held);
                                                     }});
    defaults.setInteger(2, "tab");
    UserDefaults::setLockWait(std::nullopt);
    EXPECT_TRUE(waited);
    EXPECT_EQ(onDisk()["tab"], Value(2));
}

TEST_F(UserDefaultsTest, ChangesOfARunLoopTurnReachTheFileTogetherAfterIt) {
    auto defaults = UserDefaults::standardUserDefaults();
    auto& loop = ns::RunLoop::main();
    loop.perform([&] {
        defaults->setInteger(1, "a");
        defaults->setBool(true, "b");
        defaults->removeObjectForKey("a");
        EXPECT_TRUE(onDisk().empty());
    });
    loop.perform([&] {
        defaults->setInteger(3, "c");
        EXPECT_TRUE(onDisk().empty());
    });
    loop.runUntilIdle();
    EXPECT_EQ(onDisk(), (Value::Dictionary{{"b", Value(true)}, {"c", Value(3)}}));

    loop.perform([&] { defaults->setInteger(4, "c"); });
    loop.runUntilIdle();
    EXPECT_EQ(onDisk()["c"], Value(4)) << "a later turn writes again";
}

TEST_F(UserDefaultsTest, PendingChangesAreOnDiskBeforeAnyoneCouldMissThem) {
    struct Case {
        const char* name;
        std::function<void()> then;
    };
    const Case cases[] = {
        {"another instance opens the file", [this] { (void)reread(); }},
        {"the application goes to the background or terminates", [] { UserDefaults::writePendingChanges(); }},
        {"synchronize", [] { EXPECT_TRUE(UserDefaults::standardUserDefaults()->synchronize()); }},
        {"the defaults are destroyed", [] { ns::resetSharedInstances(); }},
    };
    int value = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ns::RunLoop::main().perform([&] {
            UserDefaults::standardUserDefaults()->setInteger(++value, "version");
            ASSERT_NE(onDisk()["version"], Value(value));
            c.then();
            EXPECT_EQ(onDisk()["version"], Value(value));
        });
        ns::RunLoop::main().runUntilIdle();
    }
}

// Reading the settings makes no folder (nor sets aside a file in the place of one): only a write does.
TEST_F(UserDefaultsTest, TheSharedInstanceMakesItsFolderOnlyToWrite) {
    std::filesystem::create_directories(path("Library"));
    std::ofstream(path("Library/Preferences")) << "someone's";
    EXPECT_FALSE(UserDefaults::standardUserDefaults()->boolForKey("seen"));
    EXPECT_EQ(allEntries(path("Library")), std::vector<std::string>{"Preferences"});
    std::filesystem::remove(path("Library/Preferences"));
    EXPECT_FALSE(UserDefaults::standardUserDefaults()->boolForKey("seen"));
    EXPECT_TRUE(allEntries(path("Library")).empty());
    UserDefaults::standardUserDefaults()->setBool(true, "seen");
    EXPECT_TRUE(std::filesystem::is_regular_file(file()));
}

TEST_F(UserDefaultsTest, TheSharedInstanceFollowsTheHomeAfterAReset) {
    UserDefaults::standardUserDefaults()->setBool(true, "seen");
    ns::resetSharedInstances();
    EXPECT_TRUE(UserDefaults::standardUserDefaults()->boolForKey("seen"));
}

}  // namespace
}  // namespace user_defaults_tests
