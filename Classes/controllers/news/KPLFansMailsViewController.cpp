/*
 * Extends a section's news list with a table header whose button opens a mail composer for one
 * configured recipient. The recipient has to be set before the view loads, because viewDidLoad
 * decides once whether the header is built. A press leads through sendMailAnimated to the
 * composer, and its delegate callback dismisses it again.
 */
#include "Classes/controllers/news/KPLFansMailsViewController.h"

#include "Classes/additions/UIImage+KPLAdditions.h"
#include "Classes/controllers/news/views/KPLFansMailHeaderView.h"
#include "Classes/controllers/news/views/KPLNewsNibs.h"
#include "Classes/views/KPLLocalizedString.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/BarItems.h"
#include "toolkit/utilities/JXK.h"

std::shared_ptr<KPLFansMailsViewController> KPLFansMailsViewController::initWithSectionCode(
    std::optional<std::string> section, std::optional<std::string> category, std::optional<std::string> filter,
    std::optional<std::string> mailAddress) {
    auto list = std::make_shared<KPLFansMailsViewController>();
    list->setSection(std::move(section));
    list->setCategory(std::move(category));
    list->setFilter(std::move(filter));
    // An address set after the view has loaded still works for sendMailAnimated, but adds no
    // header.
    list->setRecipientMailAddress(std::move(mailAddress));
    return list;
}

KPLFansMailsViewController::KPLFansMailsViewController(std::string nibName, std::string bundleName)
    : KPLSectionNewsViewController(std::move(nibName), std::move(bundleName)) {
    std::string title = KPLLocalizedString("FANS_MAIL", "Fans' Mail");
    setTitle(title);
    auto item = ui::TabBarItem::initWithTitle(title, KPLAdditions::bundledImageNamed("KPLFansMailsViewControllerTabBarIcon.png"), 0);
    item->setImageName("KPLFansMailsViewControllerTabBarIcon.png");
    setTabBarItem(item);
}

bool KPLFansMailsViewController::canComposeMail() const {
    // An empty address counts as none. The optional is tested before it is dereferenced, so the
    // order matters.
    return svc::MailComposeViewController::canSendMail() && recipientMailAddress_ && !recipientMailAddress_->empty();
}

void KPLFansMailsViewController::sendMailButtonPressed() { sendMailAnimated(true); }

void KPLFansMailsViewController::sendMailAnimated(bool animated) {
    // Checked again at the press, since the mail account or the address may have changed after the
    // header was built. It also guards the dereference of the recipient below.
    if (!canComposeMail()) return;
    auto composer = svc::MailComposeViewController::make();
    if (!composer) return;
    // The delegate is set before presenting; without it the finish callback would not arrive here
    // and nothing in this class would close the composer.
    composer->setMailComposeDelegate(std::static_pointer_cast<KPLFansMailsViewController>(sharedController()));
    composer->setToRecipients({*recipientMailAddress_});
    presentViewController(composer, animated);
}

void KPLFansMailsViewController::mailComposeControllerDidFinishWithResult(svc::MailComposeViewController&,
                                                                         svc::MailComposeResult,
                                                                         const std::optional<ns::Error>&) {
    dismissViewControllerAnimated(true);
}

void KPLFansMailsViewController::viewDidLoad() {
    KPLSectionNewsViewController::viewDidLoad();
    if (!canComposeMail()) return;
    // The lookup below needs the header's builder, so registration comes first.
    KPLNewsNibs::registerIfNeeded();
    auto header = JXK::objectOfClass<KPLFansMailHeaderView>(std::nullopt, ns::Bundle::bundleNamed("KP&L"), nullptr, ns::Value());
    if (!header) return;
    if (auto button = header->composeButton()) {
        // The controller's views hold the button and the button holds this action. A strong
        // pointer would close that circle and keep the controller alive.
        std::weak_ptr<KPLFansMailsViewController> weakSelf =
            std::static_pointer_cast<KPLFansMailsViewController>(sharedController());
        button->addAction(
            [weakSelf](ui::Control&) {
                if (auto self = weakSelf.lock()) self->sendMailButtonPressed();
            },
            ui::kControlEventTouchUpInside);
    }
    if (auto table = tableView()) table->setTableHeaderView(header);
}
