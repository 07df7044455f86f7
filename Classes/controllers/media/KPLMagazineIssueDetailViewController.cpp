/*
 * Shows a magazine issue's details as an HTML page, with a bar button for the action allowed on
 * it. Loading fills the bundled mask with the issue's title, text and date and gives it to the web
 * view; the inherited delegate callback then ends the load. The button does not act itself but
 * passes the action and the issue to the delegate.
 */
#include "Classes/controllers/media/KPLMagazineIssueDetailViewController.h"

#include "Classes/controllers/media/KPLHTMLMask.h"
#include "Classes/controllers/news/KPLNewsDetailHTML.h"
#include "Classes/views/KPLLocalizedString.h"
#include "platform/foundation/DateFormatter.h"

KPLMagazineIssueDetailViewController::KPLMagazineIssueDetailViewController(std::string nibName, std::string bundleName)
    : KPLLoadingWebScreen(std::move(nibName), std::move(bundleName)) {
    registerNibIfNeeded("KPLMagazineIssueDetailViewController");
}

std::string KPLMagazineIssueDetailViewController::performSubstitutionsForIssue_(const KPLMagazineIssue& issue, std::string_view mask) {
    std::string date;
    // An issue without a date gets an empty string, so its placeholder disappears from the page
    // instead of showing as it is.
    if (issue.date()) {
        ns::DateFormatter formatter;
        formatter.setDateFormat("EEE, d MMMM yyyy");
        date = formatter.stringFromDate(*issue.date());
    }
    // Title and date are plain text and are escaped, so that their characters can't be read as
    // markup.
    return KPLHTMLMask::substituted(mask, {
        {"_____TITLE_____", KPLNewsDetailHTML::escapedText(issue.title().value_or(""))},
        // The service's text is the page's own markup.
        {"_____TEXT_____", issue.text().value_or("")},
        {"_____DATE_____", KPLNewsDetailHTML::escapedText(date)},
    });
}

void KPLMagazineIssueDetailViewController::viewDidLoad() {
    KPLLoadingWebScreen::viewDidLoad();
    if (auto root = view()) root->setBackgroundColor(cg::Color::white());
    insertActionBarButtonItem_(permissibleActionOnIssue_);
}

void KPLMagazineIssueDetailViewController::insertActionBarButtonItem_(long action) {
    std::string title;
    if (action == KPLMagazineIssueActionOpen) title = KPLLocalizedString("MAGAZINE_ISSUE_OPEN", "Open");
    else if (action == KPLMagazineIssueActionDownload) title = KPLLocalizedString("MAGAZINE_ISSUE_DOWNLOAD", "Download");
    else return;
    // The screen owns its navigation item and so the button; a strong reference in the handler
    // would form a cycle and keep the screen alive.
    std::weak_ptr<ns::Object> weak = weak_from_this();
    navigationItem()->setRightBarButtonItem(
        ui::BarButtonItem::initWithTitle(title, ui::BarButtonItemStyle::Done, [weak](ui::BarButtonItem&) {
            if (auto self = std::static_pointer_cast<KPLMagazineIssueDetailViewController>(weak.lock())) {
                self->actionBarButtonItemPressed_();
            }
        }),
        false);
}

void KPLMagazineIssueDetailViewController::actionBarButtonItemPressed_() {
    // Keeps the screen alive through the call: the delegate may close it, while *this and issue_
    // are still in use as arguments.
    auto self = shared_from_this();
    if (auto d = delegate()) d->magazineIssueDetailViewController(*this, permissibleActionOnIssue_, issue_);
}

// The page is built from the issue already held, so a reload for whatever reason renders the same
// object again. Without an issue only the base class's part runs.
void KPLMagazineIssueDetailViewController::loadContentsForReason(KPLLoadingContentsReason reason) {
    KPLLoadingWebScreen::loadContentsForReason(reason);
    if (issue_) loadDetailsForIssue_(*issue_);
}

void KPLMagazineIssueDetailViewController::loadDetailsForIssue_(const KPLMagazineIssue& issue) {
    auto mask = KPLHTMLMask::maskNamed(kMaskName);
    auto web = webView();
    if (!mask || !web) return;
    // With no base URL, relative addresses in the page have nothing to resolve against.
    web->loadHTMLString(performSubstitutionsForIssue_(issue, *mask), std::nullopt);
}

// White matches the background set in viewDidLoad, and the zero offset keeps the text's shadow
// from showing beside it.
void KPLMagazineIssueDetailViewController::setupLoadingLabel(JXSpinningLabel& label) {
    KPLLoadingWebScreen::setupLoadingLabel(label);
    if (auto inner = label.label()) {
        inner->setBackgroundColor(cg::Color::white());
        inner->setShadowOffset(cg::Size{0, 0});
    }
}
