#pragma once
// KPLSearchNewsViewController: the news list of a free-text search. The text of its search field
// (the navigation bar's title view) goes to the feed as the filter "q"; the last text searched is
// kept in the user defaults and, when the user's preference says so, put back in the field at the
// next start. A "more" page continues the search whose results are shown, whatever the field holds
// meanwhile. The list is a tab of the phone, a row of the tablet's master list, or a modal screen
// of the grouped news lists (its `searchDelegate`, told when Done is tapped).
// Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "Classes/controllers/news/KPLNewsViewController.h"
#include "platform/ui/SearchBar.h"

class KPLSearchNewsViewController;

// The owner of a search shown modally.
class KPLSearchNewsViewControllerDelegate {
public:
    virtual ~KPLSearchNewsViewControllerDelegate() = default;
    // The user tapped Done (optional: by default nothing happens).
    virtual void searchViewControllerDidFinish(KPLSearchNewsViewController&) {}
};

inline constexpr const char* KPLLastSearchTextUserDefaultsKey = "kLastSearchText";
inline constexpr const char* KPLPreferenceSearchFieldTextSavedUserDefaultsKey = "KPLPreferenceSearchFieldTextSaved";

class KPLSearchNewsViewController : public KPLNewsViewController, public ui::SearchBarDelegate {
public:
    NS_CLASS_NAME(KPLSearchNewsViewController)

    // `init`: the nib "KPLNewsViewController" of the "KP&L" bundle.
    static std::shared_ptr<KPLSearchNewsViewController> init();
    explicit KPLSearchNewsViewController(std::string nibName = kNibName, std::string bundleName = "KP&L");

    const std::shared_ptr<ui::SearchBar>& searchBar() const { return searchBar_; }
    std::shared_ptr<KPLSearchNewsViewControllerDelegate> searchDelegate() const { return searchDelegate_.lock(); }
    // Held weakly.
    void setSearchDelegate(const std::shared_ptr<KPLSearchNewsViewControllerDelegate>& delegate) { searchDelegate_ = delegate; }
    bool shouldShowSearchKeyboard() const { return shouldShowSearchKeyboard_; }
    void setShouldShowSearchKeyboard(bool shows) { shouldShowSearchKeyboard_ = shows; }
    // Sent with the search; nil sends the parameter "KPLAppNewsCategory".
    const std::optional<std::string>& category() const { return category_; }
    void setCategory(std::optional<std::string> category) { category_ = std::move(category); }
    // The query of the results shown (or being loaded); nil before the first search.
    const std::optional<std::string>& searchedText() const { return searchedText_; }

    // "kLastSearchText" of the user defaults.
    static std::optional<std::string> lastSearchedString();
    static void setLastSearchedString(const std::string& text);
    // "KPLPreferenceSearchFieldTextSaved" when the user defaults have it; else the parameter
    // "KPLSearchRestorePrevious" (default NO).
    static bool shouldRestorePreviousSearchText();

    void doneButtonPressed_(ui::BarButtonItem& sender);

    // --- Search field ---
    void searchBarTextDidBeginEditing(ui::SearchBar& searchBar) override;
    bool searchBarShouldEndEditing(ui::SearchBar& searchBar) override;
    void searchBarCancelButtonClicked(ui::SearchBar& searchBar) override;
    void searchBarSearchButtonClicked(ui::SearchBar& searchBar) override;

    // --- Hooks of the base chain ---
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void applicationDidEnterBackground(const ns::Notification& notification) override;
    void insertApplicationLogoImageViewIfNeeded() override {}
    std::optional<std::string> viewWillAppearAnalyticsEventName() override { return std::string("Search News"); }
    std::string crashReportScreenName() override { return "Search News"; }
    bool shouldDisplayReloadBarButtonItem() override { return false; }
    void loadContentsForReason(KPLLoadingContentsReason reason) override;
    // Outside the restore case, a new list (not a next page) needs a text: without one it reports
    // "Search Something" and sends nothing.
    bool shouldStartLoadingNewsForReason(KPLLoadingContentsReason reason) override;
    // The searched query (see `searchedText`).
    std::optional<std::string> filterForFetchingNews() override { return searchedText_; }
    std::optional<std::string> categoryForFetchingNews() override;

private:
    std::shared_ptr<ui::SearchBar> searchBar_;
    std::weak_ptr<KPLSearchNewsViewControllerDelegate> searchDelegate_;
    bool shouldShowSearchKeyboard_ = false;
    std::optional<std::string> category_;
    std::optional<std::string> searchedText_;
};
