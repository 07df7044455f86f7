/*
 * Checks an operation that archives an object to a file URL. The fixture's save() configures one,
 * runs it to its end on a queue and returns it, so its outcome can be read at once; goalsAt() then
 * decodes the file to show what is really on disk. The tests tell apart a finished write (success,
 * no error), nothing to do (neither success nor error) and a folder that cannot be made (no
 * success, but an error).
 */
#include "Classes/networking/KPLSavingOperation.h"

#include <gtest/gtest.h>

#include "platform/foundation/ClassRegistry.h"
#include "platform/foundation/Coding.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/OperationQueue.h"
#include "testing/TestEnvironment.h"

namespace kpl_saving_operation_tests {
namespace {

// A minimal archivable object. Encoding and decoding have to use the same key, "goals", or the
// number would not survive the round trip.
class SavedScore final : public ns::Object, public ns::Coding {
public:
    NS_CLASS_NAME(SavedScore)
    SavedScore() = default;
    explicit SavedScore(std::int64_t goals) : goals(goals) {}
    void encodeWithCoder(ns::KeyedArchiver& coder) const override { coder.encodeInteger(goals, "goals"); }
    bool initWithCoder(ns::KeyedUnarchiver& coder) override {
        goals = coder.decodeInteger("goals");
        return true;
    }
    std::int64_t goals = 0;
};

class KPLSavingOperationTest : public testing::TestEnvironment {
protected:
    // Registered before any test runs, since goalsAt() relies on an archive turning back into a
    // SavedScore.
    KPLSavingOperationTest() { ns::ClassRegistry::shared().registerClass<SavedScore>(); }

    // A null object or an empty URL is passed on as it is, so a test can leave out either one.
    // Cancelling comes before queueing, so the operation is already cancelled when the queue gets
    // it, and waiting for the queue means the result is settled on return.
    std::shared_ptr<KPLSavingOperation> save(std::shared_ptr<ns::Object> object, std::optional<ns::URL> url,
                                             bool cancelFirst = false) {
        auto operation = std::make_shared<KPLSavingOperation>();
        operation->setObject(std::move(object));
        operation->setDestinationFileURL(std::move(url));
        if (cancelFirst) operation->cancel();
        queue_->addOperation(operation);
        queue_->waitUntilAllOperationsAreFinished();
        return operation;
    }
    // Gives nullopt both when the file cannot be unarchived and when it holds some other class, so
    // comparing with a number fails in either case.
    std::optional<std::int64_t> goalsAt(const std::string& path) const {
        auto object = ns::KeyedUnarchiver::unarchiveObjectWithFile(path);
        if (!object.ok()) return std::nullopt;
        auto score = std::dynamic_pointer_cast<SavedScore>(object.value());
        return score ? std::optional(score->goals) : std::nullopt;
    }

    std::shared_ptr<ns::OperationQueue> queue_ = std::make_shared<ns::OperationQueue>();
};

TEST_F(KPLSavingOperationTest, WritesTheArchiveCreatingMissingFolders) {
    const std::string path = homeDirectory() + "/Library/Caches/live/matches/last.archive";
    auto operation = save(std::make_shared<SavedScore>(3), ns::URL::fileURLWithPath(path));
    EXPECT_TRUE(operation->success());
    EXPECT_FALSE(operation->error());
    EXPECT_EQ(goalsAt(path), 3);

    // Saving to the same path again must replace the file: the value read goes from 3 to 4.
    auto again = save(std::make_shared<SavedScore>(4), ns::URL::fileURLWithPath(path));
    EXPECT_TRUE(again->success());
    EXPECT_EQ(goalsAt(path), 4);
}

TEST_F(KPLSavingOperationTest, DoesNothingWithoutSomethingToWriteOrSomewhereToWriteIt) {
    const std::string path = homeDirectory() + "/Library/Caches/nothing.archive";
    struct Case {
        const char* name;
        std::shared_ptr<ns::Object> object;
        std::optional<ns::URL> url;
        bool cancelled;
    };
    // Each case breaks one condition and keeps the others valid, so the outcome can be traced to
    // that condition. A bare ns::Object lacks the Coding interface that SavedScore has.
    const Case cases[] = {
        {"not a file URL", std::make_shared<SavedScore>(1), ns::URL::withString("http://example.it/x.archive"), false},
        {"no URL", std::make_shared<SavedScore>(1), std::nullopt, false},
        {"no object", nullptr, ns::URL::fileURLWithPath(path), false},
        {"not archivable", std::make_shared<ns::Object>(), ns::URL::fileURLWithPath(path), false},
        {"cancelled", std::make_shared<SavedScore>(1), ns::URL::fileURLWithPath(path), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto operation = save(c.object, c.url, c.cancelled);
        EXPECT_FALSE(operation->success());
        EXPECT_FALSE(operation->error());
        // In the first two cases nothing points at path; the check tells for the last three. They
        // share one path, so a file left by one would also fail those after it.
        EXPECT_FALSE(ns::FileManager::defaultManager()->fileExistsAtPath(path));
    }
}

TEST_F(KPLSavingOperationTest, AFailedWriteKeepsThePreviousFile) {
    const std::string path = homeDirectory() + "/Library/Caches/score.archive";
    ASSERT_TRUE(save(std::make_shared<SavedScore>(1), ns::URL::fileURLWithPath(path))->success());
    // The setting lives on the shared file manager, not on the operation, so it must be switched
    // off again before anything else in this test can write.
    ns::FileManager::defaultManager()->setSimulatesFullDisk(true);
    auto failed = save(std::make_shared<SavedScore>(2), ns::URL::fileURLWithPath(path));
    ns::FileManager::defaultManager()->setSimulatesFullDisk(false);
    EXPECT_FALSE(failed->success());
    // The value is still 1, so the failed attempt neither truncated nor removed the earlier
    // archive.
    EXPECT_EQ(goalsAt(path), 1);

    // A file in the way of the folder below the home goes aside, and the archive is saved.
    const auto files = ns::FileManager::defaultManager();
    const std::string blocker = homeDirectory() + "/Library/Caches/blocker";
    ASSERT_TRUE(files->writeAtomically(blocker, {'x'}).ok());
    ::testing::internal::CaptureStderr();
    // The path needs "blocker" to be a folder while a plain file has that name. What this save
    // prints to stderr is captured and dropped.
    auto past = save(std::make_shared<SavedScore>(3), ns::URL::fileURLWithPath(blocker + "/inner/score.archive"));
    (void)::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(past->success());
    EXPECT_EQ(goalsAt(blocker + "/inner/score.archive"), 3);
    // The file that was in the way keeps its content under its old name with ".file" added.
    EXPECT_EQ(files->contentsAtPath(blocker + ".file"), ns::Data{'x'});

    // A folder that cannot be made (a file in its way outside the home stays) gives its error.
    const std::string outside = homeDirectory() + "-outside";
    // The suffix is joined to the home's name without a slash, so this folder is a sibling of the
    // home and not inside it; the test removes it itself at the end.
    ASSERT_TRUE(files->createDirectoryAtPath(outside, true).ok());
    ASSERT_TRUE(files->writeAtomically(outside + "/blocker", {'x'}).ok());
    auto blocked = save(std::make_shared<SavedScore>(4), ns::URL::fileURLWithPath(outside + "/blocker/inner/score.archive"));
    EXPECT_FALSE(blocked->success());
    EXPECT_TRUE(blocked->error());
    // Outside the home the blocking file must be neither renamed nor changed.
    EXPECT_EQ(files->contentsAtPath(outside + "/blocker"), ns::Data{'x'});
    (void)files->removeItemAtPath(outside);
}

}  // namespace
}  // namespace kpl_saving_operation_tests
