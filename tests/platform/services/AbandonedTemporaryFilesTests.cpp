// Each writer of the platform that keeps files in the home removes the temporary files that its own
// atomic writes left when a process was killed, when it first touches its files: only those, never
// a file of a person's that looks alike (".notes.backup"), nor one named as the temporary files of
// writes were before they bore the mark (".sent.jsonl.old123").
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/FileManager.h"
#include "platform/graphics/Image.h"
#include "platform/services/AnalyticsClient.h"
#include "platform/services/MailComposeViewController.h"
#include "platform/services/PhotoLibrary.h"
#include "platform/services/Sharing.h"
#include "testing/TestEnvironment.h"

namespace abandoned_temporary_files_tests {
namespace {

namespace fs = std::filesystem;

class AbandonedTemporaryFilesTests : public testing::TestEnvironment {};

struct IgnoringDelegate : svc::MailComposeViewControllerDelegate {
    void mailComposeControllerDidFinishWithResult(svc::MailComposeViewController&, svc::MailComposeResult,
                                                  const std::optional<ns::Error>&) override {}
};

TEST_F(AbandonedTemporaryFilesTests, EachWriterRemovesItsOwnAtItsFirstUseAndNothingElse) {
    const std::string mark = ns::TemporaryFile::kMark;
    struct Case {
        std::string folder;  // under the home
        std::vector<std::string> removed;
        std::vector<std::string> kept;
        std::function<void()> firstUse;
    };
    const std::vector<Case> cases = {
        {"Library/Mail/Sent",
         {".20131020-140000-1.eml.Ab12Cd" + mark},
         {".notes.backup", ".20131020-140000-2.eml.Ab12Cd"},
         [] {
             auto sheet = svc::MailComposeViewController::make();
             const auto delegate = std::make_shared<IgnoringDelegate>();
             sheet->setMailComposeDelegate(delegate);
             sheet->send();
             EXPECT_TRUE(sheet->sentMessagePath().has_value());
         }},
        {"Media/DCIM",
         {".IMG_0001.png.Ab12Cd" + mark},
         {".notes.backup", ".IMG_0002.png.Ab12Cd"},
         [this] {
             svc::PhotoLibrary::sharedInstance()->writeImageToSavedPhotosAlbum(
                 cg::Image::withPixels(1, 1, std::vector<std::uint8_t>(4, 255)), nullptr);
             runUntilIdle();
         }},
        {"Library/Analytics",
         {".events.jsonl.Ab12Cd" + mark},
         {".notes.backup", ".other.jsonl.Ab12Cd" + mark, ".events.jsonl.Xy34Zw", ".events.jsonl.backup"},
         [] { svc::AnalyticsClient::sharedClient()->logEvent("Opened"); }},
        {"Library/Sharing",
         {".OfflineQueue.plist.Ab12Cd" + mark},
         {".notes.backup", ".sent.jsonl.Ab12Cd", ".OfflineQueue.plist.Xy34Zw", ".OfflineQueue.plist.backup", ".sent.jsonl.old123"},
         [] { (void)svc::Sharing::shared()->offlineQueue(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::string folder = homeDirectory() + "/" + c.folder + "/";
        fs::create_directories(folder);
        for (const auto& name : c.removed) std::ofstream(folder + name) << "half a write";
        for (const auto& name : c.kept) std::ofstream(folder + name) << "someone's";
        c.firstUse();
        for (const auto& name : c.removed) EXPECT_FALSE(fs::exists(folder + name)) << name;
        for (const auto& name : c.kept) EXPECT_TRUE(fs::exists(folder + name)) << name;
    }
}

}  // namespace
}  // namespace abandoned_temporary_files_tests
