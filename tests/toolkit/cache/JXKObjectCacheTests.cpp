#include "toolkit/cache/JXKObjectCache.h"

#include <gtest/gtest.h>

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
    void encodeWithCoder(ns::KeyedArchiver& coder) const override { coder.encodeObject(ns::Value(text), "text"); }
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

std::string textOf(const JXKObjectCache::Object& object) {
    auto note = std::dynamic_pointer_cast<CacheNote>(object);
    return note ? note->text : "<nil>";
}

struct Call {
    std::string what;  // object text or success
    JXKObjectCacheLocation location;
    bool operator==(const Call&) const = default;
};
using Calls = std::vector<Call>;

std::ostream& operator<<(std::ostream& os, const Call& c) { return os << "(" << c.what << ", " << c.location << ")"; }

class JXKObjectCacheTest : public testing::TestEnvironment {
protected:
    JXKObjectCacheTest() { ns::ClassRegistry::shared().registerClass<CacheNote>(); }

    JXKObjectCache::LoadCompletion recordLoad() {
        return [this](const JXKObjectCache::Object& object, JXKObjectCacheLocation location) {
            calls.push_back({textOf(object), location});
        };
    }
    JXKObjectCache::SaveCompletion recordSave() {
        return [this](bool success, const std::optional<ns::Error>& error, JXKObjectCacheLocation location) {
            calls.push_back({success ? "yes" : (error ? "no: " + error->domain() : "no"), location});
        };
    }
    std::string cachesFile(const std::string& name) const {
        return ns::FileManager::defaultManager()->cachesDirectory() + "/JXKObjectCache/" + name;
    }

    std::shared_ptr<JXKObjectCache> cache_ = std::make_shared<JXKObjectCache>();
    Calls calls;
    int transformerReads = 0;
};

constexpr const char* kSHA1OfABC = "a9993e364706816aba3e25717850c26c9cd0d89d";

TEST_F(JXKObjectCacheTest, SavingToBothLocationsAnswersMemoryAtOnceAndTheFileLater) {
    cache_->setFileCachedDataTransformer([this](const auto&, const auto&) -> JXKObjectCache::Object {
        ++transformerReads;
        return nullptr;
    });
    auto note = std::make_shared<CacheNote>("hello");
    cache_->saveObject(note, JXKObjectCacheKey("abc"), 3, recordSave());
    EXPECT_EQ(calls, (Calls{{"yes", 1}}));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(calls, (Calls{{"yes", 1}, {"yes", 2}}));
    EXPECT_TRUE(ns::FileManager::defaultManager()->fileExistsAtPath(cachesFile(kSHA1OfABC)));

    calls.clear();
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
    EXPECT_EQ(*forURL, *forText);
    EXPECT_EQ(forURL->path(), cachesFile("c24664df78839b7dcefbe428c5e493cafe328dfe"));

    auto folder = ns::URL::fileURLWithPath(homeDirectory() + "/tmp/Thumbs", true);
    EXPECT_EQ(JXKObjectCache::standardFileCacheURLForStringKey("abc", folder).path(),
              homeDirectory() + "/tmp/Thumbs/" + kSHA1OfABC);
    cache_->setFileCacheURLHandler([folder](const JXKObjectCacheKey& key) {
        return JXKObjectCache::standardFileCacheURLForStringKey(key.description(), folder);
    });
    cache_->saveObject(std::make_shared<CacheNote>("elsewhere"), JXKObjectCacheKey("abc"), 2, recordSave());
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(calls, (Calls{{"yes", 2}}));
    EXPECT_TRUE(ns::FileManager::defaultManager()->fileExistsAtPath(homeDirectory() + "/tmp/Thumbs/" + kSHA1OfABC));

    // The memory location tells a URL from a string of the same text.
    cache_->saveObject(std::make_shared<CacheNote>("by url"), JXKObjectCacheKey(url), 1);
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
    EXPECT_EQ(calls, (Calls{{"<nil>", 0}, {"<nil>", 0}, {"no", 0}, {"no", 0}, {"no", 0}, {"no", 0}}));
    calls.clear();
    cache_->loadObjectForKey(JXKObjectCacheKey("abc"), 1, recordLoad());
    EXPECT_EQ(calls, (Calls{{"<nil>", 1}}));
}

TEST_F(JXKObjectCacheTest, ExistsAndRemoveReportEachLocation) {
    auto exists = [this](bool e, JXKObjectCacheLocation l) { calls.push_back({e ? "yes" : "no", l}); };
    cache_->saveObject(std::make_shared<CacheNote>("x"), JXKObjectCacheKey("abc"), 3);
    ASSERT_TRUE(runUntilIdle());
    cache_->existsObjectForKey(JXKObjectCacheKey("abc"), 3, exists);
    EXPECT_EQ(calls, (Calls{{"yes", 1}}));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(calls, (Calls{{"yes", 1}, {"yes", 2}}));

    calls.clear();
    cache_->removeObjectForKey(JXKObjectCacheKey("abc"), 3, recordSave());
    cache_->removeObjectForKey(JXKObjectCacheKey("abc"), 2, recordSave());  // no file any more: still a success
    ASSERT_TRUE(runUntilIdle());
    cache_->existsObjectForKey(JXKObjectCacheKey("abc"), 3, exists);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(calls, (Calls{{"yes", 1}, {"yes", 2}, {"yes", 2}, {"no", 1}, {"no", 2}}));
}

TEST_F(JXKObjectCacheTest, UnreadableFilesLoadAsNil) {
    auto files = ns::FileManager::defaultManager();
    const std::string folder = ns::FileManager::defaultManager()->cachesDirectory() + "/JXKObjectCache";
    ASSERT_TRUE(files->createDirectoryAtPath(folder, true).ok());
    struct Case {
        const char* name;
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
        const std::string key = std::string("key-") + c.name;
        if (c.bytes) {
            auto path = cache_->fileCacheURLForKey(JXKObjectCacheKey(key))->path();
            ASSERT_TRUE(files->writeAtomically(path, ns::Data(c.bytes->begin(), c.bytes->end())).ok());
        }
        cache_->loadObjectForKey(JXKObjectCacheKey(key), 2, recordLoad());
        ASSERT_TRUE(runUntilIdle());
        EXPECT_EQ(calls, (Calls{{"<nil>", 2}}));
    }
}

TEST_F(JXKObjectCacheTest, AFailedWriteReportsTheErrorAndKeepsTheOldFile) {
    cache_->saveObject(std::make_shared<CacheNote>("old"), JXKObjectCacheKey("abc"), 2);
    ASSERT_TRUE(runUntilIdle());
    ns::FileManager::defaultManager()->setSimulatesFullDisk(true);
    cache_->saveObject(std::make_shared<CacheNote>("new"), JXKObjectCacheKey("abc"), 2, recordSave());
    ASSERT_TRUE(runUntilIdle());
    ns::FileManager::defaultManager()->setSimulatesFullDisk(false);
    cache_->loadObjectForKey(JXKObjectCacheKey("abc"), 2, recordLoad());
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(calls, (Calls{{std::string("no: ") + ns::kCocoaErrorDomain, 2}, {"old", 2}}));

    // An object that can be neither transformed nor archived saves nothing, without an error.
    calls.clear();
    cache_->saveObject(std::make_shared<PlainObject>(), JXKObjectCacheKey("plain"), 2, recordSave());
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(calls, (Calls{{"no", 2}}));
}

TEST_F(JXKObjectCacheTest, TransformersWriteAndReadTheFileBytes) {
    cache_->setFileCachedObjectTransformer([](const auto&, const JXKObjectCache::Object& object) -> std::optional<ns::Data> {
        auto text = textOf(object);
        return ns::Data(text.begin(), text.end());
    });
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
    EXPECT_EQ(transformerReads, 0);
    cache_->loadObjectForKey(JXKObjectCacheKey("abc"), 2, recordLoad());
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(calls, (Calls{{"plain text read", 2}}));
}

TEST_F(JXKObjectCacheTest, AMemoryWarningEmptiesMemoryUnlessTheCacheKeepsIt) {
    for (bool purges : {true, false}) {
        SCOPED_TRACE(purges);
        cache_->setPurgesMemoryCacheWhenReceivesMemoryWarning(purges);
        cache_->saveObject(std::make_shared<CacheNote>("x"), JXKObjectCacheKey("abc"), 1);
        ui::Application::sharedApplication()->receiveMemoryWarning();
        EXPECT_EQ(cache_->memoryCacheCount(), purges ? 0u : 1u);
    }
}

}  // namespace
}  // namespace jxk_object_cache_tests
