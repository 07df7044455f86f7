/*
 * Loads the PDF file of a downloaded issue into the inherited web view and reports the Done button
 * to a delegate. The owner sets the issue and the delegate; loadContentsForReason then hands the
 * issue to loadPDFOfIssue_. That method either starts a request for the file's URL or ends the
 * load with an error. From there the base class drives the loading label and the error display.
 */
#include "Classes/controllers/media/KPLMagazineIssueViewController.h"

#include "Classes/views/KPLLocalizedString.h"
#include "platform/net/URLRequest.h"
#include "platform/ui/ActivityIndicatorView.h"

KPLMagazineIssueViewController::KPLMagazineIssueViewController(std::string nibName, std::string bundleName)
    : KPLLoadingWebScreen(std::move(nibName), std::move(bundleName)) {
    registerNibIfNeeded("KPLMagazineIssueViewController");
    setShowsApplicationLogo(false);
}

void KPLMagazineIssueViewController::setIssue(std::shared_ptr<KPLMagazineIssue> issue) {
    // Setting the same object again is a no-op. A null issue is accepted and gives an empty title.
    if (issue == issue_) return;
    issue_ = std::move(issue);
    setTitle(issue_ ? issue_->title().value_or("") : "");
}

void KPLMagazineIssueViewController::viewDidLoad() {
    KPLLoadingWebScreen::viewDidLoad();
    // The button belongs to this screen's own navigation item, so a strong capture would form a
    // cycle and keep the screen alive.
    std::weak_ptr<ns::Object> weak = weak_from_this();
    navigationItem()->setLeftBarButtonItem(
        ui::BarButtonItem::initWithBarButtonSystemItem(ui::BarButtonSystemItem::Done, [weak](ui::BarButtonItem&) {
            if (auto self = std::static_pointer_cast<KPLMagazineIssueViewController>(weak.lock())) self->doneBarButtonItemPressed_();
        }),
        false);
}

void KPLMagazineIssueViewController::doneBarButtonItemPressed_() {
    if (auto d = delegate()) d->magazineIssueViewControllerDidFinish(*this);
}

void KPLMagazineIssueViewController::loadContentsForReason(KPLLoadingContentsReason reason) {
    KPLLoadingWebScreen::loadContentsForReason(reason);
    // Without an issue no request starts.
    if (issue_) loadPDFOfIssue_(*issue_);
}

void KPLMagazineIssueViewController::loadPDFOfIssue_(const KPLMagazineIssue& issue) {
    auto url = issue.downloadedFileURL();
    // A file that cannot be opened would leave the loading label up for ever: say so instead.
    if (!issue.downloadedFileOpens()) {
        didFailLoadingContentsWithError(ns::Error::withDescription(
            ns::kCocoaErrorDomain, ns::kFileReadCorruptFileError,
            KPLLocalizedString("MAGAZINE_ISSUE_CANNOT_OPEN", "This issue cannot be opened. Delete it and download it again.")));
        return;
    }
    auto web = webView();
    if (url && web) web->loadRequest(net::URLRequest(*url));
}

// Matches supportedInterfaceOrientations: both landscape sides and no portrait, so change the two
// together.
bool KPLMagazineIssueViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const {
    return orientation == ui::InterfaceOrientation::LandscapeLeft || orientation == ui::InterfaceOrientation::LandscapeRight;
}

ui::InterfaceOrientationMask KPLMagazineIssueViewController::supportedInterfaceOrientations() const {
    return ui::kInterfaceOrientationMaskLandscape;
}

// The system's flipside background: a very dark grey.
cg::Color KPLMagazineIssueViewController::contentViewBackgroundColor() { return cg::Color::fromBytes(31, 33, 36); }

// The spinner and text are made white because contentViewBackgroundColor is nearly black.
void KPLMagazineIssueViewController::setupLoadingLabel(JXSpinningLabel& label) {
    KPLLoadingWebScreen::setupLoadingLabel(label);
    if (auto spinner = label.spinner()) spinner->setActivityIndicatorViewStyle(ui::ActivityIndicatorViewStyle::White);
    if (auto inner = label.label()) {
        inner->setBackgroundColor(cg::Color::clear());
        inner->setTextColor(cg::Color::white());
        inner->setShadowColor(cg::Color::black());
        inner->setShadowOffset(cg::Size{0, 1});
    }
}
