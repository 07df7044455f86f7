/*
 * Runs the base class's paged news loading with a query typed by the user. A tap on Search stores
 * the text and starts a reload; `loadContentsForReason` then copies the field into
 * `searchedText_`, which the request reads through `filterForFetchingNews`, while
 * `shouldStartLoadingNewsForReason` can refuse the load. The field and the query are thus kept
 * apart: typing changes nothing in the list until a new load begins. The search delegate must be
 * set before the view loads, since `viewDidLoad` decides then whether to add the Done button.
 */
#include "Classes/controllers/news/KPLSearchNewsViewController.h"

#include "Classes/additions/NSError+KPLAdditions.h"
#include "Classes/additions/UIColor+KPLAdditions.h"
#include "Classes/services/KPLParameters.h"
#include "Classes/views/KPLLocalizedString.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Device.h"

std::shared_ptr<KPLSearchNewsViewController> KPLSearchNewsViewController::init() {
    return std::make_shared<KPLSearchNewsViewController>();
}

KPLSearchNewsViewController::KPLSearchNewsViewController(std::string nibName, std::string bundleName)
    : KPLNewsViewController(std::move(nibName), std::move(bundleName)),
      searchBar_(std::make_shared<ui::SearchBar>(cg::Rect(0, 0, 310, 44))) {
    setTitle(KPLLocalizedString("Search", "Search"));
    setTabBarItem(ui::TabBarItem::initWithTabBarSystemItem(ui::TabBarSystemItem::Search, 0));
}

std::optional<std::string> KPLSearchNewsViewController::lastSearchedString() {
    return ns::UserDefaults::standardUserDefaults()->stringForKey(KPLLastSearchTextUserDefaultsKey);
}

void KPLSearchNewsViewController::setLastSearchedString(const std::string& text) {
    (void)ns::UserDefaults::standardUserDefaults()->setObject(ns::Value(text), KPLLastSearchTextUserDefaultsKey);
}

bool KPLSearchNewsViewController::shouldRestorePreviousSearchText() {
    auto defaults = ns::UserDefaults::standardUserDefaults();
    // Tests for presence first, so that a stored NO wins over a parameter that says YES;
    // `boolForKey` alone could not tell NO from a preference never set.
    if (!defaults->objectForKey(KPLPreferenceSearchFieldTextSavedUserDefaultsKey).isNull()) {
        return defaults->boolForKey(KPLPreferenceSearchFieldTextSavedUserDefaultsKey);
    }
    return KPLParameters::BOOLFromParameterValue(KPLParameters::parameterForKey("KPLSearchRestorePrevious"), false);
}

void KPLSearchNewsViewController::doneButtonPressed_(ui::BarButtonItem&) {
    if (auto delegate = searchDelegate()) delegate->searchViewControllerDidFinish(*this);
}

// --- Search field ---

void KPLSearchNewsViewController::searchBarTextDidBeginEditing(ui::SearchBar& searchBar) {
    searchBar.setShowsCancelButton(true, true);
}

// Cancel, Search, leaving the screen and going to the background all resign the field, so hiding
// the Cancel button here covers each of them.
bool KPLSearchNewsViewController::searchBarShouldEndEditing(ui::SearchBar& searchBar) {
    searchBar.setShowsCancelButton(false, true);
    return true;
}

void KPLSearchNewsViewController::searchBarCancelButtonClicked(ui::SearchBar& searchBar) { searchBar.resignFirstResponder(); }

void KPLSearchNewsViewController::searchBarSearchButtonClicked(ui::SearchBar& searchBar) {
    setLastSearchedString(searchBar.text());
    willLoadContentsForReason(KPLLoadingContentsReasonReload);
    loadContentsForReason(KPLLoadingContentsReasonReload);
    searchBar.resignFirstResponder();
}

// --- Hooks of the base chain ---

void KPLSearchNewsViewController::viewDidLoad() {
    KPLNewsViewController::viewDidLoad();
    searchBar_->setDelegate(std::static_pointer_cast<KPLSearchNewsViewController>(sharedController()));
    searchBar_->setTintColor(KPLAdditions::navigationBarTintColor());
    navigationItem()->setTitleView(searchBar_);
    if (!ui::isPad() && searchDelegate()) {
        // The button belongs to this controller's own navigation item, so a shared pointer in its
        // handler would form a cycle and keep the controller alive.
        std::weak_ptr<KPLSearchNewsViewController> weakSelf =
            std::static_pointer_cast<KPLSearchNewsViewController>(sharedController());
        navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::initWithBarButtonSystemItem(
            ui::BarButtonSystemItem::Done, [weakSelf](ui::BarButtonItem& sender) {
                if (auto self = weakSelf.lock()) self->doneButtonPressed_(sender);
            }));
    }
    if (shouldRestorePreviousSearchText()) {
        // With nothing stored the field is left empty, and the keyboard is not raised by itself in
        // this case.
        searchBar_->setText(lastSearchedString().value_or(""));
    } else {
        shouldShowSearchKeyboard_ = true;
    }
}

void KPLSearchNewsViewController::viewDidAppear(bool animated) {
    KPLNewsViewController::viewDidAppear(animated);
    // The keyboard waits for the view to be on screen, and the flag is cleared so that coming back
    // from another screen does not raise it again.
    if (!shouldShowSearchKeyboard_) return;
    shouldShowSearchKeyboard_ = false;
    searchBar_->becomeFirstResponder();
}

void KPLSearchNewsViewController::viewWillDisappear(bool animated) {
    KPLNewsViewController::viewWillDisappear(animated);
    searchBar_->resignFirstResponder();
}

void KPLSearchNewsViewController::applicationDidEnterBackground(const ns::Notification& notification) {
    KPLNewsViewController::applicationDidEnterBackground(notification);
    searchBar_->resignFirstResponder();
}

// The query is fixed before the base call because the request is built from it. Example: after a
// search for "cup", editing the field to "cups" and asking for more still sends "cup"; a reload
// sends "cups".
void KPLSearchNewsViewController::loadContentsForReason(KPLLoadingContentsReason reason) {
    // A new list searches what the field holds now; a next page continues the query whose results
    // are shown, even when the field was edited since without searching.
    if (reason != KPLLoadingContentsReasonMore) searchedText_ = searchBar_->text();
    KPLNewsViewController::loadContentsForReason(reason);
}

bool KPLSearchNewsViewController::shouldStartLoadingNewsForReason(KPLLoadingContentsReason reason) {
    // A next page skips the text check because its query is in `searchedText_`, even if the field
    // was emptied since. In the restore case an empty field is accepted too, and the request then
    // goes out without "q".
    if (reason == KPLLoadingContentsReasonMore || shouldRestorePreviousSearchText()) {
        return KPLNewsViewController::shouldStartLoadingNewsForReason(reason);
    }
    if (searchBar_->text().empty()) {
        didFailLoadingContentsWithError(
            KPLAdditions::genericErrorWithLocalizedMessage(KPLLocalizedString("SEARCH_SOMETHING", "Search Something")));
        return false;
    }
    return KPLNewsViewController::shouldStartLoadingNewsForReason(reason);
}

// A category that was set wins even when it is an empty string: the parameter is then not
// consulted. A parameter that is not a string counts as none.
std::optional<std::string> KPLSearchNewsViewController::categoryForFetchingNews() {
    if (category_) return category_;
    const ns::Value parameter = KPLParameters::parameterForKey("KPLAppNewsCategory");
    if (const auto* category = parameter.string()) return *category;
    return std::nullopt;
}
