#pragma once
// ui::WebView: shows web pages. Nothing is rendered: the stand-in loads HTML strings and requests
// through the URL loading system, keeps the page's HTML, title and image addresses, and fetches the
// page's images (<img src>) through the URL loading system too, so registered schemes see them.
// A picture counts as loaded only when its bytes are a picture (they decode as PNG, JPEG or GIF,
// on a queue of the view's own, one picture at a time); one answered with an HTTP error status,
// one whose bytes are something else, one cut short or too long, and one whose address does not
// parse (never asked for) are not loaded.
//
// File URLs, of pages and of their pictures, are read from the disk; a PDF file is shown as a
// document whose pages are counted (`pdfPageCount`), a damaged one with 0 pages, as the platform's
// viewer would open it blank. Its pages lie one below the other, a screen each: the printer shows
// "page N of M" and the text of the page in view, and scrolling pages through them. A page read
// from the disk (a file URL, or an HTML string with a file URL as its base) may show any picture
// of the disk; an HTML string without a base (about:blank), which the program makes itself, only
// those inside the main bundle; a page from anywhere else none, as browsers keep a person's files
// from web pages.
//
// Keeps of the original: the delegate (held weakly) is asked before every navigation with its
// type (other, link clicked, back/forward, reload) and may refuse it; it then hears start, and
// finish or failure; a new load or `stopLoading` ends a load in flight with the cancelled error
// (-999); history with back and forward; `stringByEvaluatingJavaScriptFromString` answers
// "document.title" from the page. The inner scroll view has the web view as its delegate.
// The printer shows the page as text (ui::WebPageText): headings, paragraphs wrapped to the view's
// width, images by file name (the last part of the address as the page wrote it), "(not loaded)"
// after those not (or not yet) loaded, audio and video by address, and the links numbered.
// Differs: scripts do not run: every other script is recorded (`evaluatedScripts`) and answers "";
// a link tap is played with `simulateLinkTap(url)`; the finish comes once the page's images have
// loaded or failed. A page longer than kMaximumPageLength (unless its request sets a longest body
// of its own) fails with the loading system's data-length error, so a hostile server cannot fill
// the memory; so does a picture longer than its request's longest body, kMaximumImageLength. That
// length holds where the built-in http/https handler loads the picture; a registered protocol that
// loads it with a request of its own sets its own longest body, which is the one that holds. A
// picture that fails (an answer other than a success, a failed load, bytes that are no picture)
// is noted with why (net::PictureAnswer: the program's -v). A picture's bytes are held until
// decoded, so the page holds at most kMaximumConcurrentImageLoads pictures at a time. Left out:
// forms, frames, scripts in pages, page zoom.
// Main thread only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/URL.h"
#include "platform/net/URLRequest.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/WebPageText.h"

namespace dispatch { class Queue; }
namespace net { class URLConnection; }

namespace ui {

class WebView;

enum class WebViewNavigationType { LinkClicked = 0, FormSubmitted = 1, BackForward = 2, Reload = 3, FormResubmitted = 4, Other = 5 };

// Every method is optional; a navigation is allowed by default.
class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    virtual bool webViewShouldStartLoadWithRequest(WebView&, const net::URLRequest&, WebViewNavigationType) { return true; }
    virtual void webViewDidStartLoad(WebView&) {}
    virtual void webViewDidFinishLoad(WebView&) {}
    virtual void webViewDidFailLoadWithError(WebView&, const ns::Error&) {}
};

using DataDetectorTypes = unsigned;

class WebView : public View, public ScrollViewDelegate {
public:
    NS_CLASS_NAME(UIWebView)
    static constexpr std::int64_t kMaximumPageLength = 4 * 1024 * 1024;
    static constexpr std::int64_t kMaximumImageLength = 4 * 1024 * 1024;
    static constexpr std::size_t kMaximumConcurrentImageLoads = 4;

    WebView() : WebView(cg::Rect()) {}
    explicit WebView(cg::Rect frame);
    ~WebView() override;

    void setDelegate(const std::shared_ptr<WebViewDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }
    // The inner scroll view (its delegate is this web view).
    const std::shared_ptr<ScrollView>& scrollView();

    void loadHTMLString(const std::string& html, const std::optional<ns::URL>& baseURL);
    void loadRequest(const net::URLRequest& request);
    void reload();
    void stopLoading();
    bool canGoBack() const { return historyIndex_ > 0; }
    bool canGoForward() const { return historyIndex_ + 1 < static_cast<int>(history_.size()); }
    void goBack();
    void goForward();
    bool isLoading() const { return loading_; }
    // The request of the page shown or loading (about:blank for an HTML string without base).
    const std::optional<net::URLRequest>& request() const { return request_; }

    // Answers "document.title" (with or without a trailing ";") from the page; records every other
    // script and answers "".
    std::string stringByEvaluatingJavaScriptFromString(const std::string& script);
    const std::vector<std::string>& evaluatedScripts() const { return scripts_; }

    // The page shown: its HTML, title, and the addresses of its images (resolved, in page order).
    const std::string& html() const { return *html_; }
    // The pages of the PDF document shown; nil when the page is no PDF.
    const std::optional<int>& pdfPageCount() const { return pdfPageCount_; }
    // The PDF page in view (from 0): the one that fills most of the scroll view.
    int pdfPageInView() const;
    const std::string& pageTitle() const { return title_; }
    const std::vector<std::string>& imageURLs() const { return imageURLs_; }
    // Images of the page that loaded, and that failed, so far.
    const std::set<std::string>& loadedImageURLs() const { return loadedImages_; }
    const std::set<std::string>& failedImageURLs() const { return failedImages_; }
    // What a person reads of the page, and its links in page order (`link N` is links()[N - 1]).
    const WebPageText& pageText() const { return pageText_; }
    const std::vector<WebPageText::Link>& links() const { return pageText_.links; }

    bool scalesPageToFit() const { return scalesPageToFit_; }
    void setScalesPageToFit(bool scales) { scalesPageToFit_ = scales; }
    DataDetectorTypes dataDetectorTypes() const { return dataDetectorTypes_; }
    void setDataDetectorTypes(DataDetectorTypes types) { dataDetectorTypes_ = types; }
    bool allowsInlineMediaPlayback() const { return allowsInlineMediaPlayback_; }
    void setAllowsInlineMediaPlayback(bool allows) { allowsInlineMediaPlayback_ = allows; }
    bool mediaPlaybackRequiresUserAction() const { return mediaPlaybackRequiresUserAction_; }
    void setMediaPlaybackRequiresUserAction(bool required) { mediaPlaybackRequiresUserAction_ = required; }

    // A tap on a link of the page to `url` (relative addresses resolve against the page).
    // Returns whether the delegate let the navigation start.
    bool simulateLinkTap(const std::string& url);

    void describe(ScreenDescription& out) const override;
    void layoutSubviews() override;

private:
    struct Entry {
        std::optional<net::URLRequest> request;
        std::shared_ptr<const std::string> html;  // an HTML string's, shared with the page shown (a page may be megabytes)
        std::optional<ns::URL> baseURL;
    };
    bool navigate(const Entry& entry, WebViewNavigationType type, bool addToHistory);
    void cancelLoad(bool report);
    void showPage(std::shared_ptr<const std::string> html, const std::optional<ns::URL>& base, unsigned generation);
    void showFile(const net::URLRequest& request, unsigned generation);
    class ImageLoad;
    void startImageLoads(unsigned generation);
    void imageEnded(const ImageLoad& load, bool loaded);
    void cancelImageLoads();
    void finishIfDone(unsigned generation);
    // Whether the page shown may show the picture of the disk at `picture` (see the head of the file).
    bool mayShowPictureFile(const ns::URL& picture) const;

    // The page's text as the printer shows it, wrapped to a width: made again only when the page,
    // the width or the PDF page in view changed, so describing an unchanged screen wraps nothing.
    struct TextLayout {
        cg::Float width = 0;
        int pdfPage = 0;
        std::vector<std::string> pdfLines;                 // the PDF page in view
        // A heading's or paragraph's lines, where they lie in its text (after "# " for a heading); none for media.
        std::vector<std::vector<TextMetrics::LineRange>> blockLines;
    };
    const TextLayout& textLayout(cg::Float width) const;

    std::weak_ptr<WebViewDelegate> delegate_;
    std::shared_ptr<ScrollView> scrollView_;
    std::vector<Entry> history_;
    int historyIndex_ = -1;
    std::optional<net::URLRequest> request_;
    bool loading_ = false;
    unsigned generation_ = 0;
    std::shared_ptr<net::URLConnection> pageConnection_;
    // The page's pictures to fetch from the loading system, in page order; those before
    // `nextImage_` have started. The loads under way (at most kMaximumConcurrentImageLoads).
    std::vector<std::string> queuedImages_;
    std::size_t nextImage_ = 0;
    std::vector<std::shared_ptr<ImageLoad>> imageLoads_;
    // Where the page's pictures are decoded, one at a time.
    std::shared_ptr<dispatch::Queue> pictureDecoding_;
    std::shared_ptr<const std::string> html_ = std::make_shared<const std::string>();
    std::optional<int> pdfPageCount_;
    std::vector<std::string> pdfPageTexts_;
    std::string title_;
    std::vector<std::string> imageURLs_;
    WebPageText pageText_;
    mutable std::optional<TextLayout> textLayout_;  // reset whenever the page changes
    std::set<std::string> loadedImages_;
    std::set<std::string> failedImages_;
    std::vector<std::string> scripts_;
    bool scalesPageToFit_ = false;
    DataDetectorTypes dataDetectorTypes_ = 1;
    bool allowsInlineMediaPlayback_ = false;
    bool mediaPlaybackRequiresUserAction_ = true;
};

}  // namespace ui
