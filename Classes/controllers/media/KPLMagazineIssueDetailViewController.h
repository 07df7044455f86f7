#pragma once
// KPLMagazineIssueDetailViewController: the details page of one issue (title, date, text) filled
// from the "KPLMagazineIssueDetailViewController" HTML mask of the "KP&L" bundle, with one bar button
// (Open or Download, as the list allows when it pushes the page) that reports the action to the
// delegate; the list then pops the page. The feed's title and the date are escaped into the page
// and every placeholder is filled in one pass, so no feed value can add markup or expand another
// placeholder; a missing value leaves its place empty. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "Classes/Models/MagazineIssue/KPLMagazineIssue.h"
#include "Classes/controllers/media/KPLLoadingWebScreen.h"

enum KPLMagazineIssueAction : long {
    KPLMagazineIssueActionNone = 0,
    KPLMagazineIssueActionDownload = 1,
    KPLMagazineIssueActionOpen = 2,
};

class KPLMagazineIssueDetailViewController;

class KPLMagazineIssueDetailViewControllerDelegate {
public:
    virtual ~KPLMagazineIssueDetailViewControllerDelegate() = default;
    virtual void magazineIssueDetailViewController(KPLMagazineIssueDetailViewController& page, long didFinishWithAction,
                                                   const std::shared_ptr<KPLMagazineIssue>& onIssue) = 0;
};

class KPLMagazineIssueDetailViewController : public KPLLoadingWebScreen {
public:
    NS_CLASS_NAME(KPLMagazineIssueDetailViewController)
    static constexpr const char* kMaskName = "KPLMagazineIssueDetailViewController";

    explicit KPLMagazineIssueDetailViewController(std::string nibName = "", std::string bundleName = "KP&L");

    const std::shared_ptr<KPLMagazineIssue>& issue() const { return issue_; }
    void setIssue(std::shared_ptr<KPLMagazineIssue> issue) { issue_ = std::move(issue); }
    std::shared_ptr<KPLMagazineIssueDetailViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<KPLMagazineIssueDetailViewControllerDelegate>& delegate) { delegate_ = delegate; }
    // Read when the view loads.
    long permissibleActionOnIssue() const { return permissibleActionOnIssue_; }
    void setPermissibleActionOnIssue(long action) { permissibleActionOnIssue_ = action; }

    // The mask with the issue's title, text and date (escaped, one pass); "" for a missing value.
    static std::string performSubstitutionsForIssue_(const KPLMagazineIssue& issue, std::string_view mask);

    void actionBarButtonItemPressed_();

    void viewDidLoad() override;
    void loadContentsForReason(KPLLoadingContentsReason reason) override;
    cg::Color contentViewBackgroundColor() override { return cg::Color::white(); }
    cg::Color advertisingViewBackgroundColor() override { return cg::Color::white(); }
    std::string crashReportScreenName() override { return "Magazine Issue Detail"; }
    void setupLoadingLabel(JXSpinningLabel& label) override;
    // Loaded once: no reload button, no reload after a stay in the background or when the network
    // comes back.
    bool shouldStartObservingNetworkStatusAfterContentsLoadingError(const std::optional<ns::Error>&) override { return false; }
    std::shared_ptr<ui::BarButtonItem> reloadBarButtonItem() override { return nullptr; }
    void insertReloadBarButtonItem(const std::shared_ptr<ui::BarButtonItem>&, bool) override {}
    bool shouldLoadContentsInViewWillAppearAfterAppDidBackgroundForDuration(double) override { return false; }

private:
    void insertActionBarButtonItem_(long action);
    void loadDetailsForIssue_(const KPLMagazineIssue& issue);

    std::shared_ptr<KPLMagazineIssue> issue_;
    std::weak_ptr<KPLMagazineIssueDetailViewControllerDelegate> delegate_;
    long permissibleActionOnIssue_ = KPLMagazineIssueActionNone;
};
