#pragma once
// KPLFansMailsViewController: the news list of the fans' mail section, with a header button that
// opens a mail composer addressed to the outlet's configured recipient. A device without a mail
// account, or a build without a recipient, shows no compose header and composes nothing.
// Main thread only; the composer lives while it is presented.
#include <memory>
#include <optional>
#include <string>

#include "Classes/controllers/news/KPLSectionNewsViewController.h"
#include "platform/services/MailComposeViewController.h"

class KPLFansMailsViewController : public KPLSectionNewsViewController, public svc::MailComposeViewControllerDelegate {
public:
    NS_CLASS_NAME(KPLFansMailsViewController)

    // The section list of the three values, then the recipient; title "FANS_MAIL" ("Fans' Mail").
    static std::shared_ptr<KPLFansMailsViewController> initWithSectionCode(std::optional<std::string> section,
                                                                           std::optional<std::string> category,
                                                                           std::optional<std::string> filter,
                                                                           std::optional<std::string> mailAddress);
    explicit KPLFansMailsViewController(std::string nibName = kNibName, std::string bundleName = "KP&L");

    const std::optional<std::string>& recipientMailAddress() const { return recipientMailAddress_; }
    void setRecipientMailAddress(std::optional<std::string> address) { recipientMailAddress_ = std::move(address); }
    // The device can send mail and the build names a recipient.
    bool canComposeMail() const;

    void sendMailButtonPressed();
    // Presents a composer whose only recipient is `recipientMailAddress` (nothing when it cannot).
    void sendMailAnimated(bool animated);
    // Dismisses the composer, whatever the result.
    void mailComposeControllerDidFinishWithResult(svc::MailComposeViewController& controller, svc::MailComposeResult result,
                                                  const std::optional<ns::Error>& error) override;

    void viewDidLoad() override;

private:
    std::optional<std::string> recipientMailAddress_;
};
