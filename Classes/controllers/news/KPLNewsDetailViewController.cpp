/*
 * Runs a news article screen: it downloads an article's XML, decodes it on a background queue,
 * fills an HTML template and shows the page in a web view. Control passes from the download
 * callbacks to the decoding operation, then back to the main queue, where the result updates the
 * item and is rendered. Taps in the page come back as special addresses that lead to sharing,
 * reloading, a browser or a photo viewer. The lists kept while building the page give those taps
 * their targets. An up/down control swaps the current item and starts the same path again.
 */
#include "Classes/controllers/news/KPLNewsDetailViewController.h"


#include "Classes/additions/NSArray+KPLAdditions.h"
#include "Classes/additions/UIColor+KPLAdditions.h"
#include "Classes/controllers/base/JXWebViewController.h"
#include "Classes/controllers/base/KPLLoadingViewController.h"
#include "Classes/controllers/base/KPLNavigationController.h"
#include "Classes/controllers/news/KPLNewsDetailHTML.h"
#include "Classes/controllers/news/KPLNewsViewController.h"
#include "Classes/networking/KPLAppFeedHTTPClient.h"
#include "Classes/networking/KPLRefererURLProtocol.h"
#include "Classes/operations/KPLNewsDetailOperation.h"
#include "Classes/services/KPLAnalytics.h"
#include "Classes/services/KPLParameters.h"
#include "Classes/views/KPLLocalizedString.h"
#include "Classes/views/KPLNibs.h"
#include "platform/dispatch/Queue.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/services/ShareItem.h"
#include "platform/services/Sharing.h"
#include "platform/services/SharingActionSheet.h"
#include "platform/ui/Device.h"
#include "platform/ui/Nib.h"
#include "platform/ui/TabBarController.h"
#include "toolkit/utilities/JXK.h"

namespace {

// The two kind strings are written into the bottom box rows and searched for again in the tapped
// address by didTapBottomBoxRowWithURLString. Neither may contain the other, or a tap on one kind
// would be taken for the other.
constexpr const char* kBottomBoxLinkKind = "link";
constexpr const char* kBottomBoxMediasKind = "medias";
// Serves both as the localization key and as the fallback text.
constexpr const char* kCannotRetrieveNews = "Cannot retrieve news";
// The scheme of KPLRefererURLProtocol: body images load through it with the "Referer" header.
constexpr const char* kRefererScheme = "kplhttp";
// The platform's values of the page-curl view transitions.
constexpr ui::AnimationOptions kAnimationOptionTransitionCurlUp = 3u << 20;
constexpr ui::AnimationOptions kAnimationOptionTransitionCurlDown = 4u << 20;

// The browser in which the article opens its links: media play inline and start by themselves; it
// turns to every orientation on the tablet and to all but upside down on the phone.
class KPLNewsDetailWebViewController_ : public JXWebViewController {
public:
    NS_CLASS_NAME(KPLNewsDetailWebViewController_)

    static std::shared_ptr<KPLNewsDetailWebViewController_> initToLoadRequest(const net::URLRequest& request) {
        auto browser = std::make_shared<KPLNewsDetailWebViewController_>();
        browser->setUpWithWebControls(true);
        browser->setRequestToLoad(request);
        return browser;
    }

    // The web view is asked for only after the base class has loaded its view; with none there,
    // the playback settings are skipped.
    void viewDidLoad() override {
        JXWebViewController::viewDidLoad();
        if (auto web = webView()) {
            web->setAllowsInlineMediaPlayback(true);
            web->setMediaPlaybackRequiresUserAction(false);
        }
    }
    // This mask and shouldAutorotateToInterfaceOrientation answer the same question in two forms,
    // so a change to one needs the same change in the other.
    ui::InterfaceOrientationMask supportedInterfaceOrientations() const override {
        return ui::isPad() ? ui::kInterfaceOrientationMaskAll : ui::kInterfaceOrientationMaskAllButUpsideDown;
    }
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const override {
        return ui::isPad() || orientation != ui::InterfaceOrientation::PortraitUpsideDown;
    }
};

// The screen's nib: the loading screen's views with a web view filling the content view.
void registerNibIfNeeded() {
    // Each screen's constructor comes through here, so the lookup keeps the builder from being
    // registered a second time.
    if (ui::Nib::nibWithName(KPLNewsDetailViewController::kNibName, KPLNibs::kBundleName)) return;
    ui::Nib::registerBuilder(KPLNibs::kBundleName, KPLNewsDetailViewController::kNibName,
                             [](const std::shared_ptr<ns::Object>& owner, const ns::Value&) {
                                 // The builder relies on the layout that loadingScreen returns:
                                 // the first object is the root view, and the root's first subview
                                 // is the content view. The cast and both front() calls are
                                 // unchecked, so a change to that order must be matched here.
                                 KPLNibs::Objects objects = KPLNibs::loadingScreen(owner);
                                 auto root = std::static_pointer_cast<ui::View>(objects.front());
                                 const std::shared_ptr<ui::View>& content = root->subviews().front();
                                 auto webView = std::make_shared<KPLWebView>(content->bounds());
                                 webView->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleHeight);
                                 // The page starts hidden and is revealed by showNews, so an empty
                                 // web view does not cover the loading label. Index 0 puts it
                                 // behind whatever the content view already holds.
                                 webView->setHidden(true);
                                 content->insertSubview(webView, 0);
                                 // The outlet name has to match the one the constructor passes to
                                 // registerOutlet.
                                 ui::Nib::connectOutlet(owner, "webView", webView);
                                 if (auto delegate = std::dynamic_pointer_cast<ui::WebViewDelegate>(owner)) {
                                     webView->setDelegate(delegate);
                                 }
                                 return objects;
                             });
}

// The integer after the last "~" of a bottom box address; nil when there is none.
std::optional<std::int64_t> indexAfterLastTilde(const std::string& urlString) {
    // Searching from the end lets earlier parts of the address contain a "~" too. An address
    // ending in "link~2" gives 2, while one with no tilde, or with nothing after the last one,
    // gives nil. The -1 handed to toInteger is the fallback, and no list has an item at that
    // index.
    const std::size_t tilde = urlString.rfind('~');
    if (tilde == std::string::npos) return std::nullopt;
    const std::string digits = urlString.substr(tilde + 1);
    if (digits.empty()) return std::nullopt;
    return ns::Value(digits).toInteger(-1);
}

}  // namespace

// --- Creation ---

std::shared_ptr<KPLNewsDetailViewController> KPLNewsDetailViewController::initWithNews(std::shared_ptr<KPLNews> news) {
    // setNews runs here, before any view exists, so it only stores the item and logs the event;
    // the download waits for viewDidLoad.
    auto screen = std::make_shared<KPLNewsDetailViewController>();
    screen->setNews(std::move(news));
    KPLRefererURLProtocol::registerIfNeeded();
    return screen;
}

// The nib builder and the outlets have to be registered before the view is first loaded, which is
// why this is done at construction. The queue runs one operation at a time, so two articles are
// never decoded side by side.
KPLNewsDetailViewController::KPLNewsDetailViewController(std::string nibName, std::string bundleName)
    : KPLAdvertisedViewController(std::move(nibName), std::move(bundleName)), queue_(std::make_shared<ns::OperationQueue>()) {
    registerNibIfNeeded();
    registerOutlet("webView", webView_);
    registerOutlet("loadingLabel", loadingLabel_);
    registerOutlet("errorLabel", errorLabel_);
    queue_->setMaxConcurrentOperationCount(1);
    KPLRefererURLProtocol::registerIfNeeded();
}

// Both kinds of running work are cancelled, and the web view and the up/down control lose their
// delegate, since either could outlive the screen if something else still holds it. Callbacks
// already on their way hold weak pointers and find no screen.
KPLNewsDetailViewController::~KPLNewsDetailViewController() {
    unregisterFromNewsViewControllerNotifications();
    queue_->cancelAllOperations();
    if (auto operation = downloadOperation_.lock()) operation->cancel();
    if (auto web = webView_.lock()) web->setDelegate(nullptr);
    if (pageUpDown_) pageUpDown_->setDelegate(nullptr);
}

std::weak_ptr<KPLNewsDetailViewController> KPLNewsDetailViewController::weakSelf() {
    return std::static_pointer_cast<KPLNewsDetailViewController>(sharedController());
}

// An item with a code adds it to the event as "id"; without an item or a code the event is logged
// bare.
void KPLNewsDetailViewController::logNewsEvent(const char* event) const {
    if (news_ && news_->code()) {
        KPLAnalytics::sharedInstance()->logEvent(event, {{"id", *news_->code()}});
    } else {
        KPLAnalytics::sharedInstance()->logEvent(event);
    }
}

// --- Item and source ---

void KPLNewsDetailViewController::setNews(std::shared_ptr<KPLNews> news) {
    // The comparison is by pointer, so setting the same object again logs nothing, while a
    // different object with the same code counts as a new view of an article.
    if (news == news_) return;
    news_ = std::move(news);
    logNewsEvent("News Detail");
}

void KPLNewsDetailViewController::downloadCurrentNews() {
    // Without a usable code nothing happens at all: the labels and the page stay as they were.
    if (news_ && news_->code() && !news_->code()->empty()) downloadNews(news_);
}

// --- Loading ---

std::optional<net::URLRequest> KPLNewsDetailViewController::downloadURLRequestForNews(const KPLNews& news) {
    return KPLAppFeedHTTPClient::sharedClient()->requestWithMethod(
        "GET", "articles/", {{"id", news.code().value_or("")}, {"charset", "utf-8"}});
}

// Starts a download that replaces all earlier work. Decoding, page loading and the previous
// download are stopped first, so that an older article cannot come in over the newer one. This
// happens before the request is built, so even a request that cannot be made ends the earlier
// work.
void KPLNewsDetailViewController::downloadNews(const std::shared_ptr<KPLNews>& news) {
    if (!news || !news->code() || news->code()->empty()) return;
    queue_->cancelAllOperations();
    if (auto web = webView()) web->stopLoading();
    if (auto operation = downloadOperation_.lock()) operation->cancel();

    const std::optional<net::URLRequest> request = downloadURLRequestForNews(*news);
    if (!request) {
        // Goes through the same path as a network failure, so the user sees the error label and
        // the share address is cleared.
        didFailDownloadingNewsWithError(ns::Error(ns::kURLErrorDomain, ns::kURLErrorBadURL));
        return;
    }
    // The callbacks hold the screen weakly: a download still running must not keep a closed screen
    // alive.
    const std::weak_ptr<KPLNewsDetailViewController> weak = weakSelf();
    auto client = KPLAppFeedHTTPClient::sharedClient();
    auto operation = client->HTTPRequestOperationWithRequest(
        *request,
        [weak](net::HTTPRequestOperation&, const ns::Data& data) {
            if (auto screen = weak.lock()) screen->didFinishDownloadingNewsXMLData(data);
        },
        [weak](net::HTTPRequestOperation&, const ns::Error& error) {
            if (auto screen = weak.lock()) screen->didFailDownloadingNewsWithError(error);
        });
    // The loading state is set before the operation is queued, so the outcome of even a very quick
    // request is shown after it and not overwritten by it.
    showLoading();
    // Only a weak reference is kept, for cancelling; the client it is queued on has to keep the
    // operation alive.
    downloadOperation_ = operation;
    client->enqueueHTTPRequestOperation(operation);
}

void KPLNewsDetailViewController::didFinishDownloadingNewsXMLData(const ns::Data& data) { beginDecodingNewsXMLData(data); }

void KPLNewsDetailViewController::didFailDownloadingNewsWithError(const ns::Error& error) {
    newsShareURL_.reset();
    // A cancellation is no error for the reader. When downloadNews replaces a running download,
    // the new one puts up its own loading state, which an error message would cover.
    if (error.isCancellation()) return;
    std::string message = KPLLocalizedString(kCannotRetrieveNews, kCannotRetrieveNews);
    const std::string description = error.localizedDescription();
    // The system's description goes on a second line, below the localized message; when it is
    // empty the message stands alone.
    if (!description.empty()) message += "\n" + description;
    if (auto label = errorLabel()) label->setText(message);
    showError();
}

// Hands the XML to a background operation. The data and the image scheme are set before the
// operation joins the queue, because it may start at once.
void KPLNewsDetailViewController::beginDecodingNewsXMLData(const ns::Data& data) {
    auto operation = std::make_shared<KPLNewsDetailOperation>();
    operation->setXMLData(data);
    operation->setBodyImagesURLScheme(std::string(kRefererScheme));
    // The completion block is stored in the operation itself, so a strong pointer to the operation
    // would form a cycle and neither would be freed.
    const std::weak_ptr<KPLNewsDetailOperation> weakOperation = operation;
    const std::weak_ptr<KPLNewsDetailViewController> weak = weakSelf();
    operation->setCompletionBlock([weakOperation, weak] {
        auto finished = weakOperation.lock();
        if (!finished) return;
        // The result touches views and the current item, so it is taken to the main queue. The
        // block there holds the operation strongly, which keeps the result alive until it has been
        // read, and checks for cancellation at that point because a new download may have started
        // in between.
        dispatch::Queue::main()->async([finished, weak] {
            auto screen = weak.lock();
            // A newer download cancelled this decoding: its result must not replace the page.
            if (screen && !finished->isCancelled()) screen->didFinishDecodingNewsDetail(finished->result());
        });
    });
    queue_->addOperation(operation);
}

// A nil result means the XML gave no article: the screen shows the error without a detail line and
// has nothing to share.
void KPLNewsDetailViewController::didFinishDecodingNewsDetail(const std::shared_ptr<KPLNewsDetailOperationResult>& result) {
    if (!result) {
        newsShareURL_.reset();
        if (auto label = errorLabel()) label->setText(KPLLocalizedString(kCannotRetrieveNews, kCannotRetrieveNews));
        showError();
        return;
    }
    // An article without a title keeps the list's headline; an empty title is no title.
    if (news_ && result->title() && !result->title()->empty()) news_->setTitle(result->title());
    // Announced after the title may have changed, so listeners read the new headline. The title
    // change must also come before rendering, because the page takes its title from the item and
    // not from the result.
    didUpdateNews(news_);
    newsShareURL_ = result->sourceURL();
    renderInWebViewHTML(HTMLForOperationResult(*result));
}

void KPLNewsDetailViewController::renderInWebViewHTML(const std::string& html) {
    // Loading does not show the page yet. The loading label stays up until webViewDidFinishLoad
    // leads to showNews.
    if (auto web = webView()) web->loadHTMLString(html, std::nullopt);
}

void KPLNewsDetailViewController::didUpdateNews(const std::shared_ptr<KPLNews>& news) {
    ns::Value::Dictionary userInfo;
    // The item is stored under the notification's own name. With no item the notification is still
    // posted, with an empty dictionary, so listeners have to expect the key to be absent.
    if (news) userInfo[KPLNewsDetailViewControllerNewsChangedNotification] = ns::Value(news);
    ns::NotificationCenter::defaultCenter()->post(KPLNewsDetailViewControllerNewsChangedNotification, sharedController(),
                                                  std::move(userInfo));
}

// --- View states ---

void KPLNewsDetailViewController::showLoading() {
    // showLoading, showError and showNews each reveal one of the three views and hide the other
    // two, so after any of them just one is visible. A new state needs to hide all the others in
    // the same way. An outlet that is not connected is passed over.
    if (auto label = loadingLabel()) label->setHidden(false);
    hideError();
    hideNews();
}

void KPLNewsDetailViewController::showError() {
    if (auto label = errorLabel()) label->setHidden(false);
    hideLoading();
    hideNews();
}

void KPLNewsDetailViewController::showNews() {
    if (auto web = webView()) web->setHidden(false);
    hideLoading();
    hideError();
}

void KPLNewsDetailViewController::hideLoading() {
    if (auto label = loadingLabel()) label->setHidden(true);
}

void KPLNewsDetailViewController::hideError() {
    if (auto label = errorLabel()) label->setHidden(true);
}

void KPLNewsDetailViewController::hideNews() {
    if (auto web = webView()) web->setHidden(true);
}

// --- The page ---

std::optional<std::string> KPLNewsDetailViewController::pathOfHTMLTemplate() {
    // The parameter lets an app supply its own template in its main bundle. When it is absent or
    // false, the template comes from the bundle that also holds the nibs.
    const ns::Value inMainBundle = KPLParameters::parameterForKey("KPLNewsDetailHTMLInMainBundle");
    std::shared_ptr<ns::Bundle> bundle = !inMainBundle.isNull() && KPLParameters::BOOLFromParameterValue(inMainBundle)
                                             ? ns::Bundle::mainBundle()
                                             : ns::Bundle::bundleNamed(KPLNibs::kBundleName);
    if (!bundle) return std::nullopt;
    return bundle->pathForResource(kTemplateName, "html");
}

std::optional<std::string> KPLNewsDetailViewController::HTMLTemplate() {
    const std::optional<std::string> path = pathOfHTMLTemplate();
    if (!path) return std::nullopt;
    // A folder or an unreadable file in its place is no template.
    auto data = ns::FileManager::defaultManager()->contentsAtPath(*path);
    if (!data) return std::nullopt;
    return std::string(data->begin(), data->end());
}

std::string KPLNewsDetailViewController::HTMLForOperationResult(const KPLNewsDetailOperationResult& result) {
    // The template is read again for each article; nothing is cached.
    const std::optional<std::string> templateText = HTMLTemplate();
    // A build without its template still shows the article, plainly.
    static constexpr const char* kPlainTemplate =
        "<html><body><img src=\"%@\"><h1>%@</h1><p>%@</p><p><a href=\"x-command://share\">%@</a> "
        "<a href=\"x-command://refresh\">%@</a></p>%@<p>%@</p>%@%@</body></html>";
    // The plain template has nine placeholders in the same order as the values in filledTemplate,
    // so the two must be changed together.
    return filledTemplate(templateText.value_or(kPlainTemplate), result);
}

// Collects the parts of the page, then puts them into the template by position. Apart from the
// bottom box, whose creation also replaces the displayed lists, the parts are only read from the
// item or the result.
std::string KPLNewsDetailViewController::filledTemplate(std::string_view templateText,
                                                        const KPLNewsDetailOperationResult& result) {
    using KPLNewsDetailHTML::escapedText;
    const std::string title = titleToFillHTMLTemplateWithDetailOperationResult(result);
    const std::string author = authorToFillHTMLTemplateWithDetailOperationResult(result);
    const std::string date = dateToFillHTMLTemplateWithDetailOperationResult(result);
    const std::string thumbnail = thumbnailURLStringToFillHTMLTemplateWithDetailOperationResult(result);
    const std::string body = bodyToFillHTMLTemplateWithDetailOperationResult(result);
    const std::optional<std::string> source = sourceToFillHTMLTemplateWithDetailOperationResult(result);
    const std::optional<std::string> bottomBox = bottomHTMLBoxToFillHTMLTemplateWithDetailOperationResult(result);

    // A missing date leaves the author alone, never a dangling separator.
    std::string dateLine = author.empty() ? date : (date.empty() ? author : author + " - " + date);
    // Stays empty when the article has no source, but still takes up its place in the values so
    // that the later ones do not move.
    std::string sourceLine;
    if (source) {
        // The localized word gets a capital first letter, so "source" and a source named "Daily"
        // give "Source: Daily". If the transform yields nothing, the fixed English word is used.
        const std::string label = JXK::string(KPLLocalizedString("source", "source"), JXKStringTransformCapitalizeFirstLetter)
                                      .value_or("Source");
        sourceLine = label + ": " + *source;
    }
    // The order is the contract with the template: the first value fills the first placeholder,
    // and so on through all nine. Plain text is escaped so that a headline such as "A < B" cannot
    // break the page. The body and the bottom box are markup already, and escaping them would show
    // their tags as text. The last value is empty and just fills the ninth placeholder.
    const std::string values[] = {
        escapedText(thumbnail),
        escapedText(title),
        escapedText(dateLine),
        escapedText(KPLLocalizedString("SHARE", "Share")),
        escapedText(KPLLocalizedString("REFRESH_NEWS", "Refresh")),
        body,
        escapedText(sourceLine),
        bottomBox.value_or(""),
        "",
    };
    return KPLNewsDetailHTML::filledTemplate(templateText, values);
}

std::string KPLNewsDetailViewController::titleToFillHTMLTemplateWithDetailOperationResult(const KPLNewsDetailOperationResult&) {
    // The item's title is enough here: didFinishDecodingNewsDetail has already copied a decoded
    // title into it, and otherwise the list's headline is still there.
    return news_ ? news_->title().value_or("") : "";
}

std::string KPLNewsDetailViewController::dateToFillHTMLTemplateWithDetailOperationResult(const KPLNewsDetailOperationResult&) {
    // The date comes from the item, not from the decoded article. An empty string tells
    // filledTemplate to leave out the separator.
    if (!news_ || !news_->date()) return "";
    ns::DateFormatter formatter;
    formatter.setDateStyle(ns::DateFormatter::Style::Full);
    formatter.setTimeStyle(ns::DateFormatter::Style::Short);
    return formatter.stringFromDate(*news_->date());
}

std::string KPLNewsDetailViewController::authorToFillHTMLTemplateWithDetailOperationResult(const KPLNewsDetailOperationResult& result) {
    return result.author().value_or("");
}

std::string KPLNewsDetailViewController::thumbnailURLStringToFillHTMLTemplateWithDetailOperationResult(
    const KPLNewsDetailOperationResult& result) {
    // An empty address counts as no picture. The bundled placeholder is then used by its absolute
    // address, and if that is missing too the image address is empty.
    if (result.bigThumbnailURLString() && !result.bigThumbnailURLString()->empty()) return *result.bigThumbnailURLString();
    const std::optional<ns::URL> placeholder =
        JXK::URLForImageFileNamed("KPLDetailNoThumbnail.png", ns::Bundle::bundleNamed(KPLNibs::kBundleName));
    return placeholder ? placeholder->absoluteString() : "";
}

std::string KPLNewsDetailViewController::bodyToFillHTMLTemplateWithDetailOperationResult(const KPLNewsDetailOperationResult& result) {
    return result.HTMLBody().value_or("");
}

std::optional<std::string> KPLNewsDetailViewController::sourceToFillHTMLTemplateWithDetailOperationResult(
    const KPLNewsDetailOperationResult& result) {
    return result.source();
}

std::optional<std::string> KPLNewsDetailViewController::bottomHTMLBoxToFillHTMLTemplateWithDetailOperationResult(
    const KPLNewsDetailOperationResult& result) {
    // This check has to run before the rows are built, because it is what fills the lists they are
    // built from.
    if (!shouldCreateBottomHTMLBoxBodyToFillHTMLTemplateWithDetailOperationResult(result)) return std::nullopt;
    return "<div class=\"kpl___links_table\">" + bottomHTMLBoxBodyToFillHTMLTemplateWithDetailOperationResult(result) +
           "\n</div>";
}

// Does more than answer: it replaces the three displayed lists with those of this result. A list
// the article lacks becomes empty, so nothing of the previous article remains. The rows, the kind
// names and later taps all read these lists, so skipping this call would leave them pointing at
// the wrong article.
bool KPLNewsDetailViewController::shouldCreateBottomHTMLBoxBodyToFillHTMLTemplateWithDetailOperationResult(
    const KPLNewsDetailOperationResult& result) {
    displayedLinks_ = result.links().value_or(KPLNewsDetailOperationResult::Links{});
    displayedPhotos_ = result.photos().value_or(KPLNewsDetailOperationResult::Photos{});
    displayedVideos_ = result.videos().value_or(KPLNewsDetailOperationResult::Videos{});
    return !displayedLinks_.empty() || !displayedPhotos_.empty() || !displayedVideos_.empty();
}

// Builds one row for each displayed link, then a single row for all the media. Item indexes count
// within a kind and row indexes count over the whole box. With two link rows and one media row,
// rowsCount is 3, the links get item and row indexes 0 and 1, and the media row gets item index 0
// and row index 2.
std::string KPLNewsDetailViewController::bottomHTMLBoxBodyToFillHTMLTemplateWithDetailOperationResult(
    const KPLNewsDetailOperationResult&) {
    const int linkRows = numberOfDisplayedBottomBoxLinkRows();
    const int rowsCount = linkRows + numberOfDisplayedBottomBoxPhotoRows();
    std::string rows;
    const auto append = [&rows](const std::string& row) {
        // An empty row adds no line, but the indexes and the total of the other rows stay as
        // computed.
        if (!row.empty()) rows += "\n" + row;
    };
    const std::optional<std::string> linkName = localizedNameForBottomBoxKind(kBottomBoxLinkKind);
    for (int i = 0; i < linkRows; ++i) {
        // The access is unchecked, so the number of link rows must not exceed the size of
        // displayedLinks_, and the list must hold no null entries.
        const KPLNewsLink& link = *displayedLinks_[static_cast<std::size_t>(i)];
        // A link without a title shows its address.
        std::optional<std::string> title = link.title();
        if ((!title || title->empty()) && link.URL()) title = link.URL()->absoluteString();
        append(HTMLForBottomBoxRowWithTitle(title, linkName, kBottomBoxLinkKind, i, i, rowsCount));
    }
    if (numberOfDisplayedBottomBoxPhotoRows() > 0) {
        // Here the kind name is the title and the counts are the subtitle, whereas a link row has
        // its own title and carries the kind name below it.
        append(HTMLForBottomBoxRowWithTitle(localizedNameForBottomBoxKind(kBottomBoxMediasKind),
                                            KPLNewsDetailHTML::mediaCounts(displayedPhotos_.size(), displayedVideos_.size()),
                                            kBottomBoxMediasKind, 0, linkRows, rowsCount));
    }
    return rows;
}

std::string KPLNewsDetailViewController::HTMLForBottomBoxRowWithTitle(const std::optional<std::string>& title,
                                                                      const std::optional<std::string>& subtitle,
                                                                      std::string_view kind, int itemIndex, int rowIndex,
                                                                      int rowsCount) {
    return KPLNewsDetailHTML::bottomBoxRow(title.value_or(""), subtitle.value_or(""), kind, itemIndex, rowIndex, rowsCount);
}

std::optional<std::string> KPLNewsDetailViewController::localizedNameForBottomBoxKind(std::string_view kind) {
    if (kind == kBottomBoxLinkKind) return KPLLocalizedString("LINK", "Link");
    // The name depends on how many photos and videos there are, so the displayed lists must
    // already be those of the current article.
    if (kind == kBottomBoxMediasKind) return KPLNewsDetailHTML::mediaKindName(displayedPhotos_.size(), displayedVideos_.size());
    return "";
}

// --- Links ---

std::shared_ptr<JXWebViewController> KPLNewsDetailViewController::newWebViewControllerToShowLinkWithURLRequest(
    const net::URLRequest& request) {
    return KPLNewsDetailWebViewController_::initToLoadRequest(request);
}

std::shared_ptr<JXWebViewController> KPLNewsDetailViewController::newWebViewControllerToShowLinkWithURL(const ns::URL& url) {
    return newWebViewControllerToShowLinkWithURLRequest(net::URLRequest(url));
}

void KPLNewsDetailViewController::showLinkWithWebViewController(const std::shared_ptr<JXWebViewController>& browser,
                                                                bool animated) {
    if (!browser) return;
    // The browser is wrapped in a navigation controller so that it has a bar for the Done button,
    // the way back to the article.
    auto navigation = KPLNavigationController::initWithRootViewController(browser);
    const std::weak_ptr<KPLNewsDetailViewController> weak = weakSelf();
    browser->navigationItem()->setLeftBarButtonItem(
        ui::BarButtonItem::initWithBarButtonSystemItem(ui::BarButtonSystemItem::Done, [weak](ui::BarButtonItem&) {
            if (auto screen = weak.lock()) screen->webViewControllerDone_();
        }));
    browser->setModalTransitionStyle(ui::ModalTransitionStyle::CrossDissolve);
    navigation->setModalTransitionStyle(ui::ModalTransitionStyle::CrossDissolve);
    presentViewController(navigation, animated);
}

void KPLNewsDetailViewController::webViewControllerDone_() { dismissViewControllerAnimated(true); }

void KPLNewsDetailViewController::didTapBottomBoxRowWithURLString(const std::string& urlString) {
    // Looks for the kind anywhere in the address, links first. An address ending in "link~1" opens
    // the second displayed link. If the index finds no link, or the link has no address, the tap
    // does nothing.
    if (ns::contains(urlString, kBottomBoxLinkKind)) {
        auto link = kplprivate_newsLinkForActionURLString_(urlString);
        if (link && link->URL()) showLinkWithWebViewController(newWebViewControllerToShowLinkWithURL(*link->URL()), true);
    } else if (ns::contains(urlString, kBottomBoxMediasKind)) {
        // The viewer always starts with every photo, then every video; the index is not used.
        MediaAssets assets;
        for (const auto& photo : displayedPhotos_) assets.push_back(photo);
        for (const auto& video : displayedVideos_) assets.push_back(video);
        if (auto viewer = newPhotogalleryViewControllerToShowNewsMedias(assets)) showNewsMediasPhotogalleryViewController(viewer, true);
    }
}

std::shared_ptr<KPLNewsLink> KPLNewsDetailViewController::kplprivate_newsLinkForActionURLString_(const std::string& urlString) const {
    // The index refers to the lists of the page built last. They change only when a new page is
    // built, so a row in the visible page and its list entry belong together.
    const std::optional<std::int64_t> index = indexAfterLastTilde(urlString);
    return index ? KPLAdditions::safeObjectAtIndex(displayedLinks_, *index) : nullptr;
}

std::shared_ptr<KPLNewsVideo> KPLNewsDetailViewController::kplprivate_newsVideoForActionURLString_(const std::string& urlString) const {
    const std::optional<std::int64_t> index = indexAfterLastTilde(urlString);
    return index ? KPLAdditions::safeObjectAtIndex(displayedVideos_, *index) : nullptr;
}

// --- Media ---

std::shared_ptr<ui::ViewController> KPLNewsDetailViewController::newPhotogalleryViewControllerToShowNewsMedias(
    const MediaAssets& assets) {
    // Returning nil for an empty list makes the tap do nothing instead of opening an empty viewer.
    if (assets.empty()) return nullptr;
    // The list is captured by copy, so the setup block does not depend on the caller's list still
    // existing when it runs.
    auto viewer = KPLPhotogalleryViewController::initWithNibName(
        "", "", [assets](JXKMediaThumbnailsViewController& controller) { controller.thumbnailsView()->setMediaAssets(assets); });
    viewer->setTitle(news_ ? news_->title().value_or("") : "");
    return viewer;
}

void KPLNewsDetailViewController::showNewsMediasPhotogalleryViewController(const std::shared_ptr<ui::ViewController>& viewer,
                                                                           bool animated) {
    if (!viewer) return;
    // Marks the viewer as presented, which is what allows
    // dismissNewsMediasPhotogalleryViewControllerAnimated to act later.
    showingNewsMedias_ = true;
    auto navigation = KPLNavigationController::initWithRootViewController(viewer);
    navigation->setModalTransitionStyle(ui::ModalTransitionStyle::CrossDissolve);
    navigation->navigationBar()->setTintColor(std::nullopt);
    // The viewer's Done comes back here.
    if (auto gallery = std::dynamic_pointer_cast<KPLPhotogalleryViewController>(viewer)) {
        gallery->setPhotogalleryDelegate(weakSelf().lock());
    }
    viewer->setModalTransitionStyle(ui::ModalTransitionStyle::CrossDissolve);
    presentViewController(navigation, animated);
}

void KPLNewsDetailViewController::dismissNewsMediasPhotogalleryViewControllerAnimated(bool animated) {
    // The flag is cleared before dismissing, so a second call does nothing. Without it, a repeated
    // Done could dismiss something else that this screen presents.
    if (!showingNewsMedias_) return;
    showingNewsMedias_ = false;
    dismissViewControllerAnimated(animated);
}

void KPLNewsDetailViewController::dismissPhotogalleryViewController(ui::ViewController&) {
    dismissNewsMediasPhotogalleryViewControllerAnimated(true);
}

// --- Sharing ---

std::shared_ptr<svc::ShareItem> KPLNewsDetailViewController::sharingItemForNews(const KPLNews* news,
                                                                               const std::optional<ns::URL>& shareURL) {
    // The address may be nil, because it is known only once an article has been decoded; the title
    // then falls back to empty when there is no item.
    const std::string title = news ? news->title().value_or("") : "";
    return svc::ShareItem::URLItem(shareURL, title, svc::URLContentType::Webpage);
}

std::shared_ptr<svc::SharingActionSheet> KPLNewsDetailViewController::sharingActionSheetForNews(const KPLNews* news) {
    return svc::Sharing::shared()->actionSheetForItem(sharingItemForNews(news, newsShareURL_));
}

void KPLNewsDetailViewController::showShareActionSheetAnimated(bool) {
    auto sheet = sharingActionSheetForNews(news_.get());
    if (!sheet) return;
    // The root controller is set before the sheet is shown.
    svc::Sharing::shared()->setRootViewController(sharedController());
    ui::TabBarController* tabs = tabBarController();
    // Inside a tab bar controller the sheet comes from the tab bar; otherwise it comes from this
    // screen's own view, if that is loaded.
    sheet->showFromTabBar(tabs ? tabs->tabBar().get() : viewIfLoaded().get());
    didShowShareActionSheet(sheet);
}

// --- Previous and next ---

const std::shared_ptr<JXPageUpDownView>& KPLNewsDetailViewController::pageUpDown() {
    // Made on first use and then kept until discardPageUpDown, after which the next call makes a
    // fresh one.
    if (!pageUpDown_) {
        pageUpDown_ = std::make_shared<JXPageUpDownView>(cg::kRectZero);
        pageUpDown_->setDelegate(std::static_pointer_cast<KPLNewsDetailViewController>(sharedController()));
        if (ui::NavigationController* navigation = navigationController()) {
            pageUpDown_->setTintColor(navigation->navigationBar()->tintColor());
        }
        // Has to follow setDelegate, because the state of the segments is obtained from this
        // screen through pageUpDownViewShouldEnableSegment.
        pageUpDown_->reloadSegmentsStatus();
    }
    return pageUpDown_;
}

void KPLNewsDetailViewController::discardPageUpDown() {
    // The delegate is cleared first, since the navigation bar may still hold the old control and
    // it must not report to this screen any more.
    if (pageUpDown_) pageUpDown_->setDelegate(nullptr);
    pageUpDown_.reset();
}

void KPLNewsDetailViewController::setupNavigationBar() {
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::initWithCustomView(pageUpDown()));
}

bool KPLNewsDetailViewController::shouldEnablePageUpDownSegmentAtIndex(int index) {
    auto source = newsSource();
    // Without an item or a source there are no neighbours, so both directions are off. On the
    // first item only Up is off, on the last only Down, and in a list of one both are.
    if (!news_ || !source) return false;
    if (index == JXPageUpDownViewSegmentUp) return !source->isFirstItem(news_);
    if (index == JXPageUpDownViewSegmentDown) return !source->isLastItem(news_);
    return true;
}

void KPLNewsDetailViewController::pageUpDownDidPressSegmentAtIndex(int index) {
    auto source = newsSource();
    if (!source || !news_) return;
    std::shared_ptr<ns::Object> item;
    if (index == JXPageUpDownViewSegmentDown) {
        item = source->itemFollowingItem(news_);
    } else if (index == JXPageUpDownViewSegmentUp) {
        item = source->itemPrecedingItem(news_);
    } else {
        return;
    }
    // The source hands out general objects. When there is no neighbour, or the neighbour is not a
    // news item, the screen stays on the current article.
    auto next = std::dynamic_pointer_cast<KPLNews>(item);
    if (!next) return;
    if (index == JXPageUpDownViewSegmentDown) {
        performTransitionToNext();
    } else {
        performTransitionToPrevious();
    }
    // The neighbour was looked up earlier, while news_ was still the old item; from here on news_
    // is the new one.
    didBrowseToNews(next);
}

void KPLNewsDetailViewController::didBrowseToNews(const std::shared_ptr<KPLNews>& news) {
    // The item must be set before the download, which reads it from news_. The notification goes
    // out at once so that listeners can follow without waiting for the network, and again after
    // decoding, when the title may have changed.
    setNews(news);
    downloadCurrentNews();
    didUpdateNews(news);
}

void KPLNewsDetailViewController::curlUp() {
    if (isViewLoaded()) ui::View::animate(kPageTransitionDuration, 0, kAnimationOptionTransitionCurlUp, [] {}, {});
}

void KPLNewsDetailViewController::curlDown() {
    if (isViewLoaded()) ui::View::animate(kPageTransitionDuration, 0, kAnimationOptionTransitionCurlDown, [] {}, {});
}

void KPLNewsDetailViewController::registerToNewsViewControllerNotifications() {
    // Observes only when the bottom of the navigation stack is a news list, and only that list's
    // notifications. Outside a navigation controller, or above another kind of screen, nothing is
    // registered.
    ui::NavigationController* navigation = navigationController();
    if (!navigation || navigation->viewControllers().empty()) return;
    auto first = std::dynamic_pointer_cast<KPLNewsViewController>(navigation->viewControllers().front());
    if (!first) return;
    const std::weak_ptr<KPLNewsDetailViewController> weak = weakSelf();
    newsViewControllerToken_ = ns::NotificationCenter::defaultCenter()->addObserver(
        KPLLoadingViewControllerWillLoadContentsNotification, first, [weak](const ns::Notification& notification) {
            if (auto screen = weak.lock()) screen->newsViewControllerWillLoadContentsNotification(notification);
        });
}

void KPLNewsDetailViewController::unregisterFromNewsViewControllerNotifications() { newsViewControllerToken_ = {}; }

void KPLNewsDetailViewController::newsViewControllerWillLoadContentsNotification(const ns::Notification& notification) {
    const auto reason = notification.userInfo.find(KPLLoadingViewControllerLoadingContentsReasonKey);
    // A notification without a numeric reason is ignored. Loading more items keeps the source,
    // while every other reason drops it, since the list's items are about to be replaced.
    // Reloading the segments then makes the control ask again which directions are possible.
    if (reason == notification.userInfo.end() || !reason->second.isNumber()) return;
    if (reason->second.toInteger() == KPLLoadingContentsReasonMore) return;
    newsSource_.reset();
    pageUpDown()->reloadSegmentsStatus();
}

// --- Delegates ---

bool KPLNewsDetailViewController::webViewShouldStartLoadWithRequest(ui::WebView&, const net::URLRequest& request,
                                                                    ui::WebViewNavigationType navigationType) {
    // Only link clicks are intercepted. Other loads, among them the article's own HTML, must be
    // let through or the page would never appear. Every click returns false, so the web view
    // itself never leaves the article.
    if (navigationType != ui::WebViewNavigationType::LinkClicked) return true;
    const std::string& url = request.url().absoluteString();
    if (ns::hasPrefix(url, "x-command://")) {
        if (ns::hasSuffix(url, "share")) {
            showShareActionSheetAnimated(true);
            logNewsEvent("News Share");
        } else if (ns::hasSuffix(url, "refresh")) {
            downloadCurrentNews();
        }
    } else if (ns::hasPrefix(url, "x-bottombox://")) {
        didTapBottomBoxRowWithURLString(url);
    } else {
        // The whole request is passed on, not just its address, so anything else it carries
        // reaches the browser.
        showLinkWithWebViewController(newWebViewControllerToShowLinkWithURLRequest(request), true);
    }
    return false;
}

void KPLNewsDetailViewController::webViewDidFinishLoad(ui::WebView&) {
    const std::weak_ptr<KPLNewsDetailViewController> weak = weakSelf();
    // The page is revealed after a short delay, and the loading label stays until then. The weak
    // pointer lets the screen be closed in the meantime.
    dispatch::Queue::main()->after(kShowNewsDelay, [weak] {
        if (auto screen = weak.lock()) screen->showNews();
    });
}

void KPLNewsDetailViewController::pageUpDownViewDidSelectSegment(JXPageUpDownView&, int segment) {
    pageUpDownDidPressSegmentAtIndex(segment);
}

std::optional<bool> KPLNewsDetailViewController::pageUpDownViewShouldEnableSegment(JXPageUpDownView&, int segment) {
    return shouldEnablePageUpDownSegmentAtIndex(segment);
}

// --- Base-chain hooks ---

void KPLNewsDetailViewController::viewDidLoad() {
    // The base class goes first, because the outlets used below exist only once it has loaded the
    // view.
    KPLAdvertisedViewController::viewDidLoad();
    registerToNewsViewControllerNotifications();
    view()->setBackgroundColor(cg::Color::white());
    if (auto label = errorLabel()) {
        label->setFont(ui::Font::boldSystemFontOfSize(16));
        label->setTextColor(KPLAdditions::darkTitleColor());
    }
    if (auto label = loadingLabel()) {
        label->setFont(ui::Font::boldSystemFontOfSize(16));
        label->setText(KPLLocalizedString("Loading...", "Loading..."));
        label->label()->setTextColor(KPLAdditions::darkTitleColor());
    }
    setupNavigationBar();
    // Comes last because it changes the visible state at once, to the loading label or, if no
    // request can be made, to the error label, and both are set up above.
    downloadCurrentNews();
}

cg::Color KPLNewsDetailViewController::contentViewBackgroundColor() { return cg::Color::white(); }

cg::Color KPLNewsDetailViewController::advertisingViewBackgroundColor() { return cg::Color::white(); }

void KPLNewsDetailViewController::applicationDidEnterBackground(const ns::Notification& notification) {
    KPLAdvertisedViewController::applicationDidEnterBackground(notification);
    // Closes an open share sheet as if Cancel had been chosen, without animation, so it is not
    // waiting when the app returns. The reference is weak, so a sheet that is already gone is
    // skipped.
    if (auto sheet = shareActionSheet_.lock()) sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
    shareActionSheet_.reset();
}
