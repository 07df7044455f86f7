/*
 * Exercises an object cache that keeps entries in memory (location 1), in files (location 2) or in
 * both (3, the two bits combined). The tests hand the cache completions that append to one shared
 * list, then compare that list, so the order and number of answers are checked along with their
 * content. Memory answers arrive before the call returns, while file answers arrive only after
 * runUntilIdle has let the queued work finish. Several tests also go around the cache and inspect
 * or plant files on disk, using the file names it derives from keys.
 */
#include "toolkit/cache/JXKObjectCache.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/foundation/ClassRegistry.h"
#include "platform/foundation/Coding.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/ui/Application.h"
#include "testing/TestEnvironment.h"

namespace jxk_object_cache_tests {
namespace {

// A small archivable object.
class CacheNote final : public ns::Object, public ns::Coding {
public:
    NS_CLASS_NAME(CacheNote)
    CacheNote() = default;
    explicit CacheNote(std::string text) : text(std::move(text)) {}
    // The key "text" must match the one initWithCoder reads, or a saved note fails to load from
    // its file.
    void encodeWithCoder(ns::KeyedArchiver& coder) const override { coder.encodeObject(ns::Value(text), "text"); }
    // Answers false and leaves text unchanged when the archive holds no string under "text".
    bool initWithCoder(ns::KeyedUnarchiver& coder) override {
        auto value = coder.decodeObject("text");
        if (!value.string()) return false;
        text = *value.string();
        return true;
    }
    std::string text;
};

// Not archivable.
class PlainObject final : public ns::Object {};

// A null object and one of another class both come out as "<nil>", so a recorded miss only says
// that no CacheNote arrived.
std::string textOf(const JXKObjectCache::Object& object) {
    auto note = std::dynamic_pointer_cast<CacheNote>(object);
    return note ? note->text : "<nil>";
}

// One answer of the cache as a completion received it. The defaulted comparison lets a test match
// a whole sequence with a single EXPECT_EQ.
struct Call {
    std::string what;  // object text or success
    JXKObjectCacheLocation location;
    bool operator==(const Call&) const = default;
};
using Calls = std::vector<Call>;

// Lives in the namespace of Call so that GoogleTest finds it by argument-dependent lookup and
// prints readable answers when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Call& c) { return os << "(" << c.what << ", " << c.location << ")"; }

class JXKObjectCacheTest : public testing::TestEnvironment {
protected:
    // Runs before each test body, so the class is registered ahead of the first archive that holds
    // a CacheNote.
    JXKObjectCacheTest() { ns::ClassRegistry::shared().registerClass<CacheNote>(); }

    // The completion captures the fixture by pointer, so a test has to drain pending file work
    // before it ends.
    JXKObjectCache::LoadCompletion recordLoad() {
        return [this](const JXKObjectCache::Object& object, JXKObjectCacheLocation location) {
            calls.push_back({textOf(object), location});
        };
    }
    // Keeps three outcomes apart: "yes", "no: " with the error's domain, and a bare "no" when the
    // save failed without an error.
    JXKObjectCache::SaveCompletion recordSave() {
        return [this](bool success, const std::optional<ns::Error>& error, JXKObjectCacheLocation location) {
            calls.push_back({success ? "yes" : (error ? "no: " + error->domain() : "no"), location});
        };
    }
    std::string cachesFile(const std::string& name) const {
        return ns::FileManager::defaultManager()->cachesDirectory() + "/JXKObjectCache/" + name;
    }

    // GoogleTest builds a new fixture for each test, so settings such as transformers and length
    // limits don't carry over through this object.
    std::shared_ptr<JXKObjectCache> cache_ = std::make_shared<JXKObjectCache>();
    Calls calls;
    // Raised by the data transformers that tests install, and so shows whether file bytes were
    // ever handed over for decoding.
    int transformerReads = 0;
};

// Written out as a literal so that the file name is checked against a known SHA-1 value and not
// against the cache's own computation.
constexpr const char* kSHA1OfABC = "a9993e364706816aba3e25717850c26c9cd0d89d";

TEST_F(JXKObjectCacheTest, SavingToBothLocationsAnswersMemoryAtOnceAndTheFileLater) {
    // Returns null on purpose: if a load went to the file, both the counter and the "hello" answer
    // would give it away.
    cache_->setFileCachedDataTransformer([this](const auto&, const auto&) -> JXKObjectCache::Object {
        ++transformerReads;
        return nullptr;
    });
    auto note = std::make_shared<CacheNote>("hello");
    cache_->saveObject(note, JXKObjectCacheKey("abc"), 3, recordSave());
    // Checked before the queue is drained, which proves that the memory answer doesn't wait for
    // the file to be written.
    EXPECT_EQ(calls, (Calls{{"yes", 1}}));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(calls, (Calls{{"yes", 1}, {"yes", 2}}));
    EXPECT_TRUE(ns::FileManager::defaultManager()->fileExistsAtPath(cachesFile(kSHA1OfABC)));

    calls.clear();
    // Asks both locations, but a hit in memory ends the search: one answer comes, and the file is
    // not read even once the queue has run.
    cache_->loadObjectForKey(JXKObjectCacheKey("abc"), 3, recordLoad());
    EXPECT_EQ(calls, (Calls{{"hello", 1}}));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(transformerReads, 0);
}

TEST_F(JXKObjectCacheTest, FileHitsAfterCleaningMemoryAreNotCopiedIntoMemory) {
    cache_->saveObject(std::make_shared<CacheNote>("kept"), JXKObjectCacheKey("abc"), 3);
    ASSERT_TRUE(runUntilIdle());
    cache_->cleanMemoryCache();
    EXPECT_EQ(cache_->memoryCacheCount(), 0u);

    // The second pass is the telling one: had the first file hit been copied into memory, this
    // load would answer at once with location 1.
    for (int i = 0; i < 2; ++i) {
        cache_->loadObjectForKey(JXKObjectCacheKey("abc"), 3, recordLoad());
        EXPECT_TRUE(calls.size() == static_cast<std::size_t>(i));  // not before the call returns
        ASSERT_TRUE(runUntilIdle());
    }
    EXPECT_EQ(calls, (Calls{{"kept", 2}, {"kept", 2}}));
    EXPECT_EQ(cache_->memoryCacheCount(), 0u);
}

TEST_F(JXKObjectCacheTest, FilesAreNamedByTheSHA1OfTheKeysDescription) {
    auto url = *ns::URL::withString("http://images.example.test/a.jpg");
    auto forURL = cache_->fileCacheURLForKey(JXKObjectCacheKey(url));
    auto forText = cache_->fileCacheURLForKey(JXKObjectCacheKey(url.absoluteString()));
    ASSERT_TRUE(forURL && forText);
    // A URL key and a string key with the same description share one file, unlike in memory, where
    // the end of this test shows them apart.
    EXPECT_EQ(*forURL, *forText);
    EXPECT_EQ(forURL->path(), cachesFile("c24664df78839b7dcefbe428c5e493cafe328dfe"));

    auto folder = ns::URL::fileURLWithPath(homeDirectory() + "/tmp/Thumbs", true);
    EXPECT_EQ(JXKObjectCache::standardFileCacheURLForStringKey("abc", folder).path(),
              homeDirectory() + "/tmp/Thumbs/" + kSHA1OfABC);
    // Captures the folder by value, since the cache keeps the handler beyond this statement. From
    // here on it decides where file entries go, replacing the default caches folder.
    cache_->setFileCacheURLHandler([folder](const JXKObjectCacheKey& key) {
        return JXKObjectCache::standardFileCacheURLForStringKey(key.description(), folder);
    });
    cache_->saveObject(std::make_shared<CacheNote>("elsewhere"), JXKObjectCacheKey("abc"), 2, recordSave());
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(calls, (Calls{{"yes", 2}}));
    EXPECT_TRUE(ns::FileManager::defaultManager()->fileExistsAtPath(homeDirectory() + "/tmp/Thumbs/" + kSHA1OfABC));

    // The memory location tells a URL from a string of the same text.
    cache_->saveObject(std::make_shared<CacheNote>("by url"), JXKObjectCacheKey(url), 1);
    // Drops the earlier file answer. The save just above passes no completion and so records
    // nothing.
    calls.clear();
    cache_->loadObjectForKey(JXKObjectCacheKey(url.absoluteString()), 1, recordLoad());
    cache_->loadObjectForKey(JXKObjectCacheKey(url), 1, recordLoad());
    EXPECT_EQ(calls, (Calls{{"<nil>", 1}, {"by url", 1}}));
}

TEST_F(JXKObjectCacheTest, AnswersWithoutKeyLocationOrObjectComeAtOnceWithLocationZero) {
    cache_->loadObjectForKey(std::nullopt, 3, recordLoad());
    cache_->loadObjectForKey(JXKObjectCacheKey("abc"), 0, recordLoad());
    cache_->saveObject(nullptr, JXKObjectCacheKey("abc"), 3, recordSave());
    cache_->saveObject(std::make_shared<CacheNote>("x"), std::nullopt, 3, recordSave());
    cache_->removeObjectForKey(JXKObjectCacheKey("abc"), 0, recordSave());
    cache_->existsObjectForKey(std::nullopt, 3, [this](bool exists, JXKObjectCacheLocation l) {
        calls.push_back({exists ? "yes" : "no", l});
    });
    // No runUntilIdle comes before this check: all six requests are refused synchronously, and 0
    // tells the caller that no location was consulted.
    EXPECT_EQ(calls, (Calls{{"<nil>", 0}, {"<nil>", 0}, {"no", 0}, {"no", 0}, {"no", 0}, {"no", 0}}));
    calls.clear();
    // An ordinary miss names the location searched, 1 here, and not 0. It also shows that the
    // refused null save left nothing in memory.
    cache_->loadObjectForKey(JXKObjectCacheKey("abc"), 1, recordLoad());
    EXPECT_EQ(calls, (Calls{{"<nil>", 1}}));
}

TEST_F(JXKObjectCacheTest, ExistsAndRemoveReportEachLocation) {
    auto exists = [this](bool e, JXKObjectCacheLocation l) { calls.push_back({e ? "yes" : "no", l}); };
    cache_->saveObject(std::make_shared<CacheNote>("x"), JXKObjectCacheKey("abc"), 3);
    ASSERT_TRUE(runUntilIdle());
    // Unlike a load, an existence check with 3 doesn't stop at the memory hit; it reports both
    // locations, memory now and the file after draining.
    cache_->existsObjectForKey(JXKObjectCacheKey("abc"), 3, exists);
    EXPECT_EQ(calls, (Calls{{"yes", 1}}));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(calls, (Calls{{"yes", 1}, {"yes", 2}}));

    calls.clear();
    cache_->removeObjectForKey(JXKObjectCacheKey("abc"), 3, recordSave());
    cache_->removeObjectForKey(JXKObjectCacheKey("abc"), 2, recordSave());  // no file any more: still a success
    // The removals must finish first. Otherwise the immediate memory answer of the next check
    // would be recorded ahead of their two file answers.
    ASSERT_TRUE(runUntilIdle());
    cache_->existsObjectForKey(JXKObjectCacheKey("abc"), 3, exists);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(calls, (Calls{{"yes", 1}, {"yes", 2}, {"yes", 2}, {"no", 1}, {"no", 2}}));
}

TEST_F(JXKObjectCacheTest, UnreadableFilesLoadAsNil) {
    auto files = ns::FileManager::defaultManager();
    const std::string folder = ns::FileManager::defaultManager()->cachesDirectory() + "/JXKObjectCache";
    // The cache has saved nothing yet, so the folder is made by hand for the files this test
    // writes directly.
    ASSERT_TRUE(files->createDirectoryAtPath(folder, true).ok());
    struct Case {
        const char* name;
        // An empty string is a file of zero bytes, which is a different case from no file at all.
        std::optional<std::string> bytes;  // nullopt: no file
    };
    const Case cases[] = {
        {"missing", std::nullopt},
        {"empty", std::string()},
        {"garbage", std::string("<html>502 Bad Gateway</html>")},
        {"truncated archive", std::string("bplist00\xd4\x01\x02", 10)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        // A key of its own gives each case its own file, so bytes planted for one case can't
        // answer another.
        const std::string key = std::string("key-") + c.name;
        if (c.bytes) {
            // Asks the cache for the path, so the planted bytes land exactly where the load will
            // look.
            auto path = cache_->fileCacheURLForKey(JXKObjectCacheKey(key))->path();
            ASSERT_TRUE(files->writeAtomically(path, ns::Data(c.bytes->begin(), c.bytes->end())).ok());
        }
        cache_->loadObjectForKey(JXKObjectCacheKey(key), 2, recordLoad());
        ASSERT_TRUE(runUntilIdle());
        EXPECT_EQ(calls, (Calls{{"<nil>", 2}}));
    }
}

// A file far longer than the cache ever writes (a disk error, someone's file) is not read whole:
// it is a miss, and goes aside so that the next save writes the entry anew.
TEST_F(JXKObjectCacheTest, AFileLongerThanTheCacheReadsIsAMissAndGoesAside) {
    cache_->saveObject(std::make_shared<CacheNote>("kept"), JXKObjectCacheKey("abc"), 2);
    ASSERT_TRUE(runUntilIdle());
    const std::string path = cachesFile(kSHA1OfABC);
    // Taken from the file on disk, because the archived form is longer than the four characters of
    // the note's text.
    const auto length = ns::FileManager::defaultManager()->attributesOfItemAtPath(path)->size;

    // The limit is inclusive: a file of exactly this length still loads as "kept", while a limit
    // one byte lower turns the same file into a miss.
    cache_->setMaximumFileLength(length);
    cache_->loadObjectForKey(JXKObjectCacheKey("abc"), 2, recordLoad());
    ASSERT_TRUE(runUntilIdle());
    cache_->setMaximumFileLength(length - 1);
    ::testing::internal::CaptureStderr();
    cache_->loadObjectForKey(JXKObjectCacheKey("abc"), 2, recordLoad());
    ASSERT_TRUE(runUntilIdle());
    // The capture ends only after the queue has run, because the message is written while the file
    // work is being done.
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(calls, (Calls{{"kept", 2}, {"<nil>", 2}}));
    EXPECT_NE(said.find("moved to \"" + path + ".file\""), std::string::npos) << said;
    EXPECT_FALSE(std::filesystem::exists(path));
    // The file set aside keeps its full length; nothing is cut off or lost.
    EXPECT_EQ(std::filesystem::file_size(path + ".file"), length);

    calls.clear();
    // Save and load are queued without a drain between them, and the load still finds "new": file
    // work for a key runs in the order it was asked for.
    cache_->saveObject(std::make_shared<CacheNote>("new"), JXKObjectCacheKey("abc"), 2);
    cache_->setMaximumFileLength(JXKObjectCache::kDefaultMaximumFileLength);
    cache_->loadObjectForKey(JXKObjectCacheKey("abc"), 2, recordLoad());
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(calls, (Calls{{"new", 2}}));
}

// The removal of an entry deletes the file it wrote, never what someone put in its place.
TEST_F(JXKObjectCacheTest, RemovingAnEntrySetsAsideAFolderInItsPlace) {
    const std::string path = cachesFile(kSHA1OfABC);
    std::filesystem::create_directories(path);
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // removal starts.
    std::ofstream(path + "/notes.txt") << "mine";
    ::testing::internal::CaptureStderr();
    cache_->removeObjectForKey(JXKObjectCacheKey("abc"), 2, recordSave());
    ASSERT_TRUE(runUntilIdle());
    (void)::testing::internal::GetCapturedStderr();
    // Setting the folder aside counts as success, since the entry's path is free afterwards.
    EXPECT_EQ(calls, (Calls{{"yes", 2}}));
    EXPECT_FALSE(std::filesystem::exists(path));
    // The suffix follows the kind of item: ".folder" here, ".file" for the overlong file in the
    // test above.
    EXPECT_TRUE(std::filesystem::is_regular_file(path + ".folder/notes.txt"));
}

// What the owner of a folder of standard files clears: its entries by name and age, nothing else.
TEST_F(JXKObjectCacheTest, RemovingStandardFilesTakesOnlyOldRegularFilesNamedAsEntries) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(homeDirectory()) / "entries";
    const fs::path elsewhere = fs::path(homeDirectory()) / "elsewhere";
    fs::create_directories(folder);
    fs::create_directories(elsewhere);
    std::ofstream(elsewhere / "notes.txt") << "mine";
    const std::string young = "0123456789abcdef0123456789abcdef01234567";
    const std::string old = "89abcdef0123456789abcdef0123456789abcdef";
    enum class Kind { file, directory, fifo, link };
    struct Case {
        std::string name;
        Kind kind;
        // Seconds before now, to be held against the limit of 3600 passed below: 3600 is removed,
        // 3599 stays.
        double age;
        bool removed;
    };
    const std::vector<Case> cases = {
        {old, Kind::file, 3600, true},
        {young, Kind::file, 3599, false},
        {"notes.txt", Kind::file, 7200, false},
        {"0123456789ABCDEF0123456789ABCDEF01234567", Kind::file, 7200, false},  // not as the cache names them
        {"0123456789abcdef0123456789abcdef0123456", Kind::file, 7200, false},   // one digit short
        {"fedcba9876543210fedcba9876543210fedcba98", Kind::directory, 7200, false},
        {"ffffffffffffffffffffffffffffffffffffffff", Kind::fifo, 7200, false},
        {"1111111111111111111111111111111111111111", Kind::link, 7200, true},  // the link, not the notes
    };
    auto files = ns::FileManager::defaultManager();
    for (const auto& c : cases) {
        const fs::path path = folder / c.name;
        if (c.kind == Kind::file) std::ofstream(path) << "x";
        // The inner folder is made before the date is set further down, because adding an entry to
        // a directory renews its modification date.
        if (c.kind == Kind::directory) fs::create_directories(path / "inside");
        if (c.kind == Kind::fifo) {
            ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
        }
        if (c.kind == Kind::link) fs::create_symlink(elsewhere / "notes.txt", path);
        // Links are left out, so a link's own date stays that of its creation; the age in its case
        // is given to the target instead, after the loop.
        if (c.kind != Kind::link) {
            ASSERT_TRUE(files->setModificationDate(ns::Date::now().addingTimeInterval(-c.age), path.string()).ok());
        }
    }
    ASSERT_TRUE(files->setModificationDate(ns::Date::now().addingTimeInterval(-7200), (elsewhere / "notes.txt").string()).ok());

    ::testing::internal::CaptureStderr();
    // The two are the old file and the link. The others fail on age, on name or on being a
    // directory or a fifo.
    EXPECT_EQ(JXKObjectCache::removeStandardFilesInContainer(ns::URL::fileURLWithPath(folder.string(), true), 3600), 2u);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");  // nothing went aside
    for (const auto& c : cases) {
        std::error_code ec;
        // symlink_status looks at the entry itself and doesn't follow a link, so a link left
        // behind would be noticed whatever became of its target.
        EXPECT_EQ(!fs::exists(fs::symlink_status(folder / c.name, ec)), c.removed) << c.name;
    }
    EXPECT_TRUE(fs::is_regular_file(elsewhere / "notes.txt"));
    EXPECT_TRUE(fs::is_directory(folder / "fedcba9876543210fedcba9876543210fedcba98" / "inside"));

    // Without an age every entry goes; a folder that is not there is no error.
    EXPECT_EQ(JXKObjectCache::removeStandardFilesInContainer(ns::URL::fileURLWithPath(folder.string(), true)), 1u);
    // This was the one entry counted: the directory and the fifo also have valid names, but stay
    // even when no age is given.
    EXPECT_FALSE(fs::exists(folder / young));
    EXPECT_EQ(JXKObjectCache::removeStandardFilesInContainer(ns::URL::fileURLWithPath((folder / "none").string(), true)), 0u);
}

TEST_F(JXKObjectCacheTest, AFailedWriteReportsTheErrorAndKeepsTheOldFile) {
    cache_->saveObject(std::make_shared<CacheNote>("old"), JXKObjectCacheKey("abc"), 2);
    ASSERT_TRUE(runUntilIdle());
    ns::FileManager::defaultManager()->setSimulatesFullDisk(true);
    cache_->saveObject(std::make_shared<CacheNote>("new"), JXKObjectCacheKey("abc"), 2, recordSave());
    // The write happens while the queue runs, so the disk has to stay full until then; resetting
    // the flag earlier would let the save succeed.
    ASSERT_TRUE(runUntilIdle());
    ns::FileManager::defaultManager()->setSimulatesFullDisk(false);
    cache_->loadObjectForKey(JXKObjectCacheKey("abc"), 2, recordLoad());
    ASSERT_TRUE(runUntilIdle());
    // The old note still loads, so the failed write neither truncated nor removed the earlier
    // file.
    EXPECT_EQ(calls, (Calls{{std::string("no: ") + ns::kCocoaErrorDomain, 2}, {"old", 2}}));

    // An object that can be neither transformed nor archived saves nothing, without an error.
    calls.clear();
    // PlainObject doesn't implement ns::Coding and no transformer is set, so there are no bytes to
    // write; the bare "no" means that no error came along.
    cache_->saveObject(std::make_shared<PlainObject>(), JXKObjectCacheKey("plain"), 2, recordSave());
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(calls, (Calls{{"no", 2}}));
}

TEST_F(JXKObjectCacheTest, TransformersWriteAndReadTheFileBytes) {
    // Takes the place of archiving: the file holds the bare text, which the direct read below
    // confirms byte for byte.
    cache_->setFileCachedObjectTransformer([](const auto&, const JXKObjectCache::Object& object) -> std::optional<ns::Data> {
        auto text = textOf(object);
        return ns::Data(text.begin(), text.end());
    });
    // The added " read" marks objects made here, so the final answer proves that the load went
    // through this transformer.
    cache_->setFileCachedDataTransformer([this](const auto&, const std::optional<ns::Data>& data) -> JXKObjectCache::Object {
        ++transformerReads;
        if (!data) return nullptr;
        return std::make_shared<CacheNote>(std::string(data->begin(), data->end()) + " read");
    });
    cache_->saveObject(std::make_shared<CacheNote>("plain text"), JXKObjectCacheKey("abc"), 2);
    ASSERT_TRUE(runUntilIdle());
    auto bytes = ns::FileManager::defaultManager()->contentsAtPath(cachesFile(kSHA1OfABC));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "plain text");

    cache_->loadObjectForKey(JXKObjectCacheKey("abc"), 2, nullptr);  // no completion: nothing read
    cache_->existsObjectForKey(JXKObjectCacheKey("abc"), 2, nullptr);
    ASSERT_TRUE(runUntilIdle());
    // Checked before the real load, which raises the counter itself.
    EXPECT_EQ(transformerReads, 0);
    cache_->loadObjectForKey(JXKObjectCacheKey("abc"), 2, recordLoad());
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(calls, (Calls{{"plain text read", 2}}));
}

TEST_F(JXKObjectCacheTest, AMemoryWarningEmptiesMemoryUnlessTheCacheKeepsIt) {
    // Both passes share one cache. The purging pass comes first and leaves memory empty, so the
    // count of 1 in the second comes from its own save.
    for (bool purges : {true, false}) {
        SCOPED_TRACE(purges);
        cache_->setPurgesMemoryCacheWhenReceivesMemoryWarning(purges);
        // Saved to memory only, which takes effect at once, so the count can be checked without
        // draining the queue.
        cache_->saveObject(std::make_shared<CacheNote>("x"), JXKObjectCacheKey("abc"), 1);
        ui::Application::sharedApplication()->receiveMemoryWarning();
        EXPECT_EQ(cache_->memoryCacheCount(), purges ? 0u : 1u);
    }
}

}  // namespace
}  // namespace jxk_object_cache_tests
