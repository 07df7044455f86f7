#pragma once
// KPLNewsDetailViewController: the article screen. It holds one news item, downloads its article
// from the outlet's feed ("articles/" with the item's code), decodes it on its own queue, shows it
// as the HTML page built from the "KP&L" template in its web view, and acts on the page's links:
// share, refresh, the bottom box's related links (the in-app browser) and media (the media viewer),
// any other link (the in-app browser). A previous/next control in the navigation bar walks the
// list the item came from (`newsSource`).
//
// The page-building steps are virtual, one per step, so the tablet's news reader can replace the
// template and the way a page is shown. Nothing of the feed reaches the page unescaped except the
// article's body, which is HTML.
//
// Made with `initWithNews` (phone lists push it); the nib "KPLNewsDetailViewController" of "KP&L"
// gives the web view (delegate: this screen) and the loading and error labels.
// Ownership and threads: main thread only, except the decoding operation on `queue`. The request
// and the decoding hold the screen weakly: results that arrive after the screen is gone, or for a
// download that was replaced (its operation cancelled), are dropped. Destroying the screen cancels
// the request in flight and the queued decoding and clears the delegates it set.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/Models/News/KPLNews.h"
#include "Classes/Models/NewsDetail/KPLNewsDetailOperationResult.h"
#include "Classes/controllers/base/KPLAdvertisedViewController.h"
#include "Classes/controllers/media/KPLPhotogalleryViewController.h"
#include "Classes/controllers/news/KPLBrowsing.h"
#include "Classes/controllers/news/views/KPLWebView.h"
#include "Classes/views/JXPageUpDownView.h"
#include "Classes/views/JXSpinningLabel.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/ui/Label.h"
#include "toolkit/media-gallery/JXKMediaAsset.h"

class JXWebViewController;
class KPLNewsDetailOperation;
namespace svc {
class ShareItem;
class SharingActionSheet;
}  // namespace svc

inline constexpr const char* KPLNewsDetailViewControllerNewsChangedNotification =
    "KPLNewsDetailViewControllerNewsChangedNotification";

class KPLNewsDetailViewController : public KPLAdvertisedViewController,
                                    public ui::WebViewDelegate,
                                    public JXPageUpDownViewDelegate,
                                    public KPLPhotogalleryViewControllerDelegate {
public:
    NS_CLASS_NAME(KPLNewsDetailViewController)

    static constexpr const char* kNibName = "KPLNewsDetailViewController";
    static constexpr const char* kTemplateName = "KPLNewsDetailViewControllerTemplate";
    static constexpr double kShowNewsDelay = 0.2;
    static constexpr double kPageTransitionDuration = 0.8;

    using MediaAssets = std::vector<std::shared_ptr<JXKMediaAsset>>;

    // The screen of the nib "KPLNewsDetailViewController" showing `news` (not yet downloaded).
    static std::shared_ptr<KPLNewsDetailViewController> initWithNews(std::shared_ptr<KPLNews> news);
    // `initWithNibName:bundle:`: the decoding queue (one operation at a time) and the "kplhttp"
    // scheme registered. Subclasses pass their own nib.
    explicit KPLNewsDetailViewController(std::string nibName = kNibName, std::string bundleName = "KP&L");
    ~KPLNewsDetailViewController() override;

    // --- Item and source ---
    const std::shared_ptr<KPLNews>& news() const { return news_; }
    // Stores another item and logs "News Detail"; does not download.
    void setNews(std::shared_ptr<KPLNews> news);
    std::shared_ptr<KPLBrowsing> newsSource() const { return newsSource_.lock(); }
    // Held weakly; nil disables both directions.
    void setNewsSource(const std::shared_ptr<KPLBrowsing>& source) { newsSource_ = source; }
    // `downloadNews` with the current item when it has a code that is not empty.
    void downloadCurrentNews();

    // --- Views and state ---
    std::shared_ptr<KPLWebView> webView() const { return webView_.lock(); }
    std::shared_ptr<JXSpinningLabel> loadingLabel() const { return loadingLabel_.lock(); }
    std::shared_ptr<ui::Label> errorLabel() const { return errorLabel_.lock(); }
    // Made on first use: delegate this screen, the navigation bar's tint at that moment.
    const std::shared_ptr<JXPageUpDownView>& pageUpDown();
    // Drops the control (its delegate cleared); the next `pageUpDown` makes a fresh one.
    void discardPageUpDown();
    bool isShowingNewsMediasPhotogalleryViewController() const { return showingNewsMedias_; }
    std::shared_ptr<svc::SharingActionSheet> shareActionSheet() const { return shareActionSheet_.lock(); }
    const KPLNewsDetailOperationResult::Links& displayedLinks() const { return displayedLinks_; }
    const KPLNewsDetailOperationResult::Photos& displayedPhotos() const { return displayedPhotos_; }
    const KPLNewsDetailOperationResult::Videos& displayedVideos() const { return displayedVideos_; }
    const std::shared_ptr<ns::OperationQueue>& queue() const { return queue_; }
    // The article's source address, the address that is shared; nil after a failure.
    const std::optional<ns::URL>& newsShareURL() const { return newsShareURL_; }
    std::shared_ptr<net::HTTPRequestOperation> downloadOperation() const { return downloadOperation_.lock(); }

    // --- Loading steps ---
    // GET "articles/" of the app feed client with "id" (the code, "" when nil) and "charset" "utf-8".
    virtual std::optional<net::URLRequest> downloadURLRequestForNews(const KPLNews& news);
    // Cancels the decoding and the request in flight, then requests the item's article.
    virtual void downloadNews(const std::shared_ptr<KPLNews>& news);
    virtual void didFinishDownloadingNewsXMLData(const ns::Data& data);
    virtual void didFailDownloadingNewsWithError(const ns::Error& error);
    virtual void beginDecodingNewsXMLData(const ns::Data& data);
    // A result shows the page; nil shows "Cannot retrieve news".
    virtual void didFinishDecodingNewsDetail(const std::shared_ptr<KPLNewsDetailOperationResult>& result);
    virtual void renderInWebViewHTML(const std::string& html);
    // Posts KPLNewsDetailViewControllerNewsChangedNotification.
    virtual void didUpdateNews(const std::shared_ptr<KPLNews>& news);

    // --- View states ---
    void showLoading();
    void showError();
    void showNews();
    void hideLoading();
    void hideError();
    void hideNews();

    // --- The page ---
    // The template's path: the main bundle when "KPLNewsDetailHTMLInMainBundle" is YES, else "KP&L".
    virtual std::optional<std::string> pathOfHTMLTemplate();
    // The template read as UTF-8; nil when it cannot be read.
    virtual std::optional<std::string> HTMLTemplate();
    // The page of a decoded article; a plain page of the same values when there is no template.
    virtual std::string HTMLForOperationResult(const KPLNewsDetailOperationResult& result);
    // The template filled with: thumbnail, title, date line, share and refresh labels, body, source
    // line, bottom box and "". Feed texts are escaped; the body goes in as it is.
    virtual std::string filledTemplate(std::string_view templateText, const KPLNewsDetailOperationResult& result);
    virtual std::string titleToFillHTMLTemplateWithDetailOperationResult(const KPLNewsDetailOperationResult& result);
    virtual std::string dateToFillHTMLTemplateWithDetailOperationResult(const KPLNewsDetailOperationResult& result);
    virtual std::string authorToFillHTMLTemplateWithDetailOperationResult(const KPLNewsDetailOperationResult& result);
    virtual std::string thumbnailURLStringToFillHTMLTemplateWithDetailOperationResult(const KPLNewsDetailOperationResult& result);
    virtual std::string bodyToFillHTMLTemplateWithDetailOperationResult(const KPLNewsDetailOperationResult& result);
    virtual std::optional<std::string> sourceToFillHTMLTemplateWithDetailOperationResult(const KPLNewsDetailOperationResult& result);
    virtual std::optional<std::string> bottomHTMLBoxToFillHTMLTemplateWithDetailOperationResult(const KPLNewsDetailOperationResult& result);
    // Stores the article's links, photos and videos (empty lists too); true when any has an element.
    virtual bool shouldCreateBottomHTMLBoxBodyToFillHTMLTemplateWithDetailOperationResult(const KPLNewsDetailOperationResult& result);
    // The rows of the stored lists, each after a line feed.
    virtual std::string bottomHTMLBoxBodyToFillHTMLTemplateWithDetailOperationResult(const KPLNewsDetailOperationResult& result);
    virtual std::string HTMLForBottomBoxRowWithTitle(const std::optional<std::string>& title,
                                                     const std::optional<std::string>& subtitle, std::string_view kind,
                                                     int itemIndex, int rowIndex, int rowsCount);
    // "link": "Link"; "medias": the name of the stored media (nil without media); else "".
    virtual std::optional<std::string> localizedNameForBottomBoxKind(std::string_view kind);
    int numberOfDisplayedBottomBoxLinkRows() const { return static_cast<int>(displayedLinks_.size()); }
    int numberOfDisplayedBottomBoxPhotoRows() const {
        return displayedPhotos_.empty() && displayedVideos_.empty() ? 0 : 1;
    }

    // --- Links ---
    // A new browser (web controls on) for the link.
    virtual std::shared_ptr<JXWebViewController> newWebViewControllerToShowLinkWithURLRequest(const net::URLRequest& request);
    virtual std::shared_ptr<JXWebViewController> newWebViewControllerToShowLinkWithURL(const ns::URL& url);
    // Presents the browser inside a navigation controller with a Done item, cross-dissolving.
    virtual void showLinkWithWebViewController(const std::shared_ptr<JXWebViewController>& browser, bool animated);
    void webViewControllerDone_();
    // "x-bottombox://link~N" opens link N; "x-bottombox://medias~0" the article's photos, then videos.
    virtual void didTapBottomBoxRowWithURLString(const std::string& urlString);
    // The element at the index after the last "~", or nil.
    std::shared_ptr<KPLNewsLink> kplprivate_newsLinkForActionURLString_(const std::string& urlString) const;
    std::shared_ptr<KPLNewsVideo> kplprivate_newsVideoForActionURLString_(const std::string& urlString) const;

    // --- Media ---
    // The screen that shows the article's media. Until the media viewer exists, the in-app browser
    // on the first asset's media address (nil when there is none).
    virtual std::shared_ptr<ui::ViewController> newPhotogalleryViewControllerToShowNewsMedias(const MediaAssets& assets);
    // Presents the viewer in a navigation controller (default bar tint) with a Done item that ends
    // in `photogalleryViewControllerDidFinish`.
    virtual void showNewsMediasPhotogalleryViewController(const std::shared_ptr<ui::ViewController>& viewer, bool animated);
    // Dismisses the viewer only when this screen presented it.
    void dismissNewsMediasPhotogalleryViewControllerAnimated(bool animated);
    virtual void dismissPhotogalleryViewController(ui::ViewController& viewer);
    void photogalleryViewControllerDidFinish(ui::ViewController& viewer) { dismissPhotogalleryViewController(viewer); }
    void photogalleryViewControllerDidFinish(KPLPhotogalleryViewController& viewer) override { dismissPhotogalleryViewController(viewer); }

    // --- Sharing ---
    virtual std::shared_ptr<svc::ShareItem> sharingItemForNews(const KPLNews* news, const std::optional<ns::URL>& shareURL);
    virtual std::shared_ptr<svc::SharingActionSheet> sharingActionSheetForNews(const KPLNews* news);
    virtual void showShareActionSheetAnimated(bool animated);
    void didShowShareActionSheet(const std::shared_ptr<svc::SharingActionSheet>& sheet) { shareActionSheet_ = sheet; }

    // --- Previous and next ---
    virtual void setupNavigationBar();
    virtual bool shouldEnablePageUpDownSegmentAtIndex(int index);
    virtual void pageUpDownDidPressSegmentAtIndex(int index);
    virtual void didBrowseToNews(const std::shared_ptr<KPLNews>& news);
    virtual void performTransitionToNext() { curlUp(); }
    virtual void performTransitionToPrevious() { curlDown(); }
    void curlUp();
    void curlDown();
    // Observes the will-load notification of the news list at the bottom of the navigation stack.
    void registerToNewsViewControllerNotifications();
    void unregisterFromNewsViewControllerNotifications();
    // A load other than the next page drops the source and disables both directions.
    void newsViewControllerWillLoadContentsNotification(const ns::Notification& notification);

    // --- Delegates ---
    bool webViewShouldStartLoadWithRequest(ui::WebView& webView, const net::URLRequest& request,
                                           ui::WebViewNavigationType navigationType) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;
    void pageUpDownViewDidSelectSegment(JXPageUpDownView& view, int segment) override;
    std::optional<bool> pageUpDownViewShouldEnableSegment(JXPageUpDownView& view, int segment) override;

    // --- Base-chain hooks ---
    void viewDidLoad() override;
    cg::Color contentViewBackgroundColor() override;
    cg::Color advertisingViewBackgroundColor() override;
    bool shouldRequestInterstitialAd() override { return couldShowInterstitialAd(); }
    std::string crashReportScreenName() override { return "News Detail"; }
    void applicationDidEnterBackground(const ns::Notification& notification) override;

private:
    void logNewsEvent(const char* event) const;
    std::weak_ptr<KPLNewsDetailViewController> weakSelf();

    std::shared_ptr<KPLNews> news_;
    std::weak_ptr<KPLBrowsing> newsSource_;
    std::weak_ptr<KPLWebView> webView_;
    std::weak_ptr<JXSpinningLabel> loadingLabel_;
    std::weak_ptr<ui::Label> errorLabel_;
    std::shared_ptr<JXPageUpDownView> pageUpDown_;
    bool showingNewsMedias_ = false;
    std::weak_ptr<svc::SharingActionSheet> shareActionSheet_;
    KPLNewsDetailOperationResult::Links displayedLinks_;
    KPLNewsDetailOperationResult::Photos displayedPhotos_;
    KPLNewsDetailOperationResult::Videos displayedVideos_;
    std::shared_ptr<ns::OperationQueue> queue_;
    std::optional<ns::URL> newsShareURL_;
    std::weak_ptr<net::HTTPRequestOperation> downloadOperation_;
    ns::ObserverToken newsViewControllerToken_;
};
