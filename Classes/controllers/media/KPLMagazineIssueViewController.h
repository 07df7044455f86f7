#pragma once
// KPLMagazineIssueViewController: shows a downloaded issue's PDF full screen, in landscape, inside
// the navigation controller the magazine list presents it in, with a Done button that asks the
// delegate to dismiss it (the viewer never dismisses itself). No banner, no reload. The list opens
// it only for a downloaded issue. Main thread only.
#include <memory>

#include "Classes/Models/MagazineIssue/KPLMagazineIssue.h"
#include "Classes/controllers/media/KPLLoadingWebScreen.h"

class KPLMagazineIssueViewController;

class KPLMagazineIssueViewControllerDelegate {
public:
    virtual ~KPLMagazineIssueViewControllerDelegate() = default;
    virtual void magazineIssueViewControllerDidFinish(KPLMagazineIssueViewController& viewer) = 0;
};

class KPLMagazineIssueViewController : public KPLLoadingWebScreen {
public:
    NS_CLASS_NAME(KPLMagazineIssueViewController)
    // `initWithNibName:bundle:`: the nib of the class; the navigation bar shows the title.
    explicit KPLMagazineIssueViewController(std::string nibName = "", std::string bundleName = "KP&L");

    const std::shared_ptr<KPLMagazineIssue>& issue() const { return issue_; }
    // Takes a different issue and its title.
    void setIssue(std::shared_ptr<KPLMagazineIssue> issue);
    std::shared_ptr<KPLMagazineIssueViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<KPLMagazineIssueViewControllerDelegate>& delegate) { delegate_ = delegate; }

    void doneBarButtonItemPressed_();

    void viewDidLoad() override;
    void loadContentsForReason(KPLLoadingContentsReason reason) override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const override;
    ui::InterfaceOrientationMask supportedInterfaceOrientations() const override;
    ui::InterfaceOrientation preferredInterfaceOrientationForPresentation() const override {
        return ui::InterfaceOrientation::LandscapeLeft;
    }
    cg::Color contentViewBackgroundColor() override;
    std::optional<std::string> viewWillAppearAnalyticsEventName() override { return std::string("Magazine Issue"); }
    std::string crashReportScreenName() override { return "Magazine Issue"; }
    bool shouldShowAdvertising() override { return false; }
    void setupLoadingLabel(JXSpinningLabel& label) override;
    // Loaded once: no reload button, no reload after a stay in the background or when the network
    // comes back.
    bool shouldStartObservingNetworkStatusAfterContentsLoadingError(const std::optional<ns::Error>&) override { return false; }
    std::shared_ptr<ui::BarButtonItem> reloadBarButtonItem() override { return nullptr; }
    void insertReloadBarButtonItem(const std::shared_ptr<ui::BarButtonItem>&, bool) override {}
    bool shouldLoadContentsInViewWillAppearAfterAppDidBackgroundForDuration(double) override { return false; }

private:
    void loadPDFOfIssue_(const KPLMagazineIssue& issue);

    std::shared_ptr<KPLMagazineIssue> issue_;
    std::weak_ptr<KPLMagazineIssueViewControllerDelegate> delegate_;
};
