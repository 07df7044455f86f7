/*
 * Composes mail through the sheet and checks the file it writes, the result its delegate gets and
 * the count of messages lost. A test makes a sheet, fills it in, then sends or cancels by a bar
 * button or by a direct call; the result arrives within that call. Sheets from the fixture's
 * helper share one delegate, so results pile up over a test. A full disk stands for a failed send.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/FileManager.h"
#include "platform/services/MailComposeViewController.h"
#include "platform/ui/BarItems.h"
#include "testing/TestEnvironment.h"

namespace mail_compose_view_controller_tests {
namespace {

// Keeps every result, so a repeated report would show, but just the latest error: a later success
// overwrites it with none.
struct RecordingDelegate : svc::MailComposeViewControllerDelegate {
    std::vector<svc::MailComposeResult> results;
    std::optional<ns::Error> error;
    void mailComposeControllerDidFinishWithResult(svc::MailComposeViewController&, svc::MailComposeResult result,
                                                  const std::optional<ns::Error>& e) override {
        results.push_back(result);
        error = e;
    }
};

class MailComposeViewControllerTests : public testing::TestEnvironment {
protected:
    std::shared_ptr<svc::MailComposeViewController> makeSheet() {
        auto sheet = svc::MailComposeViewController::make();
        sheet->setMailComposeDelegate(delegate);
        sheet->setToRecipients({"fans@example.org"});
        return sheet;
    }
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(MailComposeViewControllerTests, NoSheetWhenTheDeviceCannotSendMail) {
    EXPECT_TRUE(svc::MailComposeViewController::canSendMail());
    // A static switch, so it governs the sheets made after it; make() then gives null, which a
    // caller has to check for.
    svc::MailComposeViewController::setCanSendMail(false);
    EXPECT_EQ(svc::MailComposeViewController::make(), nullptr);
}

TEST_F(MailComposeViewControllerTests, SendWritesTheMessageWithOneLineHeaders) {
    auto sheet = makeSheet();
    // A line break in a subject would begin a new header, here a Bcc. Carriage return and line
    // feed each become a space, hence the two spaces expected below.
    sheet->setSubject("Hello\r\nBcc: everyone@example.org");
    sheet->setMessageBody("Forza!", false);
    // The person taps Send in the bar.
    auto* screen = sheet->topViewController();
    ASSERT_NE(screen, nullptr);
    // Goes through the button and not send(), so the button's wiring is tested as well.
    ASSERT_TRUE(screen->navigationItem()->rightBarButtonItem()->press());

    ASSERT_EQ(delegate->results, std::vector<svc::MailComposeResult>{svc::MailComposeResult::Sent});
    ASSERT_TRUE(sheet->sentMessagePath().has_value());
    // Position 0 means the path begins with the test's home folder.
    EXPECT_EQ(sheet->sentMessagePath()->find(homeDirectory()), 0u);
    const auto bytes = ns::FileManager::defaultManager()->contentsAtPath(*sheet->sentMessagePath());
    ASSERT_TRUE(bytes.has_value());
    const std::string text(bytes->begin(), bytes->end());
    EXPECT_EQ(text.find("To: fans@example.org\nSubject: Hello  Bcc: everyone@example.org\n"), 0u) << text;
    // The empty line parts the headers from the body; without it the text would read as another
    // header.
    EXPECT_NE(text.find("\n\nForza!\n"), std::string::npos);

    // A second message of the same second gets a file of its own.
    auto second = makeSheet();
    second->send();
    ASSERT_TRUE(second->sentMessagePath().has_value());
    EXPECT_NE(*second->sentMessagePath(), *sheet->sentMessagePath());
}

TEST_F(MailComposeViewControllerTests, AFailedWriteIsReportedAsFailed) {
    auto sheet = makeSheet();
    ns::FileManager::defaultManager()->setSimulatesFullDisk(true);
    sheet->send();
    ASSERT_EQ(delegate->results, std::vector<svc::MailComposeResult>{svc::MailComposeResult::Failed});
    ASSERT_TRUE(delegate->error.has_value());
    EXPECT_FALSE(sheet->sentMessagePath().has_value());
    // Counted as lost for the program to report, and not undone by a later message that is written.
    const auto error = delegate->error;
    ns::FileManager::defaultManager()->setSimulatesFullDisk(false);
    // The result is read on the next line with no run of the queue, so it must be reported before
    // send() returns.
    makeSheet()->send();
    ASSERT_EQ(delegate->results.back(), svc::MailComposeResult::Sent);
    const auto unwritten = svc::MailComposeViewController::unwrittenMessages();
    EXPECT_EQ(unwritten.count, 1u);
    EXPECT_EQ(unwritten.lastError, error);
}

TEST_F(MailComposeViewControllerTests, CancelTellsTheDelegateAndWithoutOneNothingHappens) {
    auto sheet = makeSheet();
    ASSERT_TRUE(sheet->topViewController()->navigationItem()->leftBarButtonItem()->press());
    EXPECT_EQ(delegate->results, std::vector<svc::MailComposeResult>{svc::MailComposeResult::Cancelled});

    // Made directly, since the fixture's helper would set a delegate. Without one, send() writes
    // no file at all.
    auto orphan = svc::MailComposeViewController::make();
    orphan->send();
    EXPECT_FALSE(orphan->sentMessagePath().has_value());
}

}  // namespace
}  // namespace mail_compose_view_controller_tests
