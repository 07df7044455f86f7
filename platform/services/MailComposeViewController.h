#pragma once
// svc::MailComposeViewController: the mail compose sheet: recipients, subject and body set by the
// application, Cancel and Send for the person, and the delegate told how it ended.
//
// Keeps: `canSendMail` (whether the device has a mail account; a setting here, true by default);
// the sheet is a navigation controller whose screen shows the recipients, subject and body with
// Cancel on the left and Send on the right; the delegate gets the result (cancelled, sent or failed
// with the error) and dismisses the sheet itself; without a delegate nothing happens on either button.
// Differs: a sent message is written as a file, `<home>/Library/Mail/Sent/<date>-<n>.eml` (headers
// and body as text; new lines in header fields become spaces; n the first number whose name is
// free, so no file is replaced), atomically; a file in the place of
// that folder is moved aside; the temporary files of writes a killed process left there go at the
// first message sent. A failed write gives the result "failed" with its error, is said on
// standard error and counted in `unwrittenMessages`. Left out: attachments, drafts (saving),
// editing by the person, delivery.
// Main thread only. `setCanSendMail` and the unwritten messages are process-wide and dropped with
// the shared instances.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/services/UnwrittenRecords.h"
#include "platform/ui/NavigationController.h"

namespace svc {

class MailComposeViewController;

enum class MailComposeResult { Cancelled = 0, Saved = 1, Sent = 2, Failed = 3 };

class MailComposeViewControllerDelegate {
public:
    virtual ~MailComposeViewControllerDelegate() = default;
    virtual void mailComposeControllerDidFinishWithResult(MailComposeViewController& controller,
                                                          MailComposeResult result,
                                                          const std::optional<ns::Error>& error) = 0;
};

class MailComposeViewController : public ui::NavigationController {
public:
    NS_CLASS_NAME(MFMailComposeViewController)
    // In the home's Library folder.
    static constexpr const char* kSentFolderLibraryPath = "Mail/Sent";
    // The folder's path in the home in force.
    static std::string sentFolderPath();
    // The names a message sent may take, in order, when it would be named as the one at `path`
    // ("<folder>/<date>-<n>.eml"): those of the same second, from n = 1; none for another name.
    // The writer takes the first free one, and so does a sweep that ends a keep cut short.
    static std::vector<std::string> namesOfMessageLike(const std::string& path);

    static bool canSendMail();
    static void setCanSendMail(bool canSend);
    // The messages sent whose file could not be written.
    static UnwrittenRecords unwrittenMessages();

    // A new sheet; nil when the device cannot send mail.
    static std::shared_ptr<MailComposeViewController> make();
    // Use `make`; public only for std::make_shared.
    MailComposeViewController();

    void setMailComposeDelegate(const std::shared_ptr<MailComposeViewControllerDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<MailComposeViewControllerDelegate> mailComposeDelegate() const { return delegate_.lock(); }

    void setToRecipients(std::vector<std::string> recipients);
    const std::vector<std::string>& toRecipients() const { return to_; }
    void setCcRecipients(std::vector<std::string> recipients);
    const std::vector<std::string>& ccRecipients() const { return cc_; }
    void setSubject(std::string subject);
    const std::string& subject() const { return subject_; }
    void setMessageBody(std::string body, bool isHTML);
    const std::string& messageBody() const { return body_; }
    bool isBodyHTML() const { return bodyIsHTML_; }

    // The person's buttons (also reachable as the bar items "Send" and "Cancel").
    void send();
    void cancel();
    // The file of the message sent by this sheet, once sent.
    const std::optional<std::string>& sentMessagePath() const { return sentPath_; }

    // The message as written to its file.
    std::string messageText() const;

private:
    void refresh();
    void finish(MailComposeResult result, const std::optional<ns::Error>& error);

    std::weak_ptr<MailComposeViewControllerDelegate> delegate_;
    std::vector<std::string> to_;
    std::vector<std::string> cc_;
    std::string subject_;
    std::string body_;
    bool bodyIsHTML_ = false;
    std::optional<std::string> sentPath_;
    std::shared_ptr<ui::ViewController> content_;
};

}  // namespace svc
