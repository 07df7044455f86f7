#include "platform/ui/WebView.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

#include "platform/dispatch/Queue.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/graphics/DecodeFailure.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PDFDocument.h"
#include "platform/net/PictureAnswer.h"
#include "platform/net/URLConnection.h"
#include "platform/net/URLError.h"
#include "platform/net/URLProtocol.h"
#include "platform/net/URLResponse.h"
#include "platform/ui/ScreenPrinter.h"
#include "platform/ui/TextMetrics.h"
#include "platform/xml/Document.h"
#include "platform/xml/Node.h"

namespace ui {

namespace {

// Whether bytes are a picture is whether they decode as PNG, JPEG or GIF. They are decoded into a
// box of one pixel, so that the decode holds little beside the bytes (a JPEG is read at an eighth
// of its size, a PNG row by row) and stays within the platform's bounds on what a decode may hold.
// A cancelled load stops its decode while it waits for working memory.
cg::ImageDecodingLimits pictureCheckLimits(const cg::DecodingCancellation& cancellation) {
    cg::ImageDecodingLimits limits;
    limits.boxPixelWidth = 1;
    limits.boxPixelHeight = 1;
    limits.cancellation = &cancellation;
    return limits;
}

// Why the bytes are no picture, in words; nothing when they are one.
std::optional<std::string> pictureFailure(const ns::Data& bytes, const cg::DecodingCancellation& cancellation) {
    auto decoded = cg::Image::decode(bytes, 1, pictureCheckLimits(cancellation));
    if (decoded.ok()) return std::nullopt;
    return cg::decodeFailure(decoded.error());
}

std::optional<std::string> pictureFileFailure(const std::string& path, const cg::DecodingCancellation& cancellation) {
    auto bytes = ns::FileManager::defaultManager()->contentsAtPath(path);
    if (!bytes) return "unreadable";
    return pictureFailure(*bytes, cancellation);
}

}  // namespace

// One picture of the page on its way: its bytes are gathered as they come and, once whole, decoded
// on the page's decoding queue; the picture counts as loaded only when they are a picture. An
// answer with an HTTP status other than a success is not read. A picture that fails is noted
// (net::PictureAnswer) with why, but after a cancel. At most kMaximumConcurrentImageLoads are under
// way (their bytes included) at a time.
class WebView::ImageLoad final : public net::URLConnectionDelegate {
public:
    ImageLoad(std::weak_ptr<ns::Object> view, unsigned generation, std::string address, std::shared_ptr<dispatch::Queue> decoding)
        : view_(std::move(view)), generation_(generation), address_(std::move(address)), decoding_(std::move(decoding)) {}

    const std::string& address() const { return address_; }
    void start(const net::URLRequest& request, const std::shared_ptr<ImageLoad>& self) {
        self_ = self;
        connection_ = net::URLConnection::connectionWithRequest(request, self);
    }
    // A picture of the disk, read and decoded on the decoding queue.
    void startReadingFile(const std::string& path, const std::shared_ptr<ImageLoad>& self) {
        self_ = self;
        decodeThenEnd([path, cancelled = cancelled_] { return pictureFileFailure(path, *cancelled); });
    }
    // Nothing is reported after a cancel; a decode not yet begun is skipped, one waiting for working
    // memory stops.
    void cancel() {
        cancelled_->cancel();
        if (connection_) connection_->cancel();
        connection_.reset();
    }

    void connectionDidReceiveResponse(net::URLConnection& connection, const std::shared_ptr<const net::URLResponse>& response) override {
        const auto* http = dynamic_cast<const net::HTTPURLResponse*>(response.get());
        if (http && (http->statusCode() < 200 || http->statusCode() > 299)) {
            // Held here: the view may drop this load, and with it the connection that is calling.
            const auto ending = std::move(connection_);
            connection.cancel();
            fail(net::PictureAnswer::failureOf(http).value_or("no picture in the answer (status " + std::to_string(http->statusCode()) + ")"));
            return;
        }
        // The announced length is within the request's longest body (or the protocol's own); a
        // length the answer does not keep to only makes the buffer grow or stay unused.
        if (response && response->expectedContentLength() > 0) {
            bytes_.reserve(static_cast<std::size_t>(std::min<std::int64_t>(response->expectedContentLength(), 2 * kMaximumImageLength)));
        }
    }
    void connectionDidReceiveData(net::URLConnection&, const ns::Data& data) override { bytes_.insert(bytes_.end(), data.begin(), data.end()); }
    void connectionDidFinishLoading(net::URLConnection&) override {
        const auto ending = std::move(connection_);
        auto bytes = std::make_shared<const ns::Data>(std::exchange(bytes_, {}));
        decodeThenEnd([bytes, cancelled = cancelled_] { return pictureFailure(*bytes, *cancelled); });
    }
    void connectionDidFailWithError(net::URLConnection&, const ns::Error& error) override {
        const auto ending = std::move(connection_);
        // The longest body that held is unknown here: a registered protocol loads with its own.
        if (auto why = net::PictureAnswer::failureOfLoad(error, std::nullopt)) {
            fail(*why);
        } else {
            end(false);
        }
    }

private:
    // `decodes` answers why the bytes are no picture, or nothing.
    void decodeThenEnd(std::function<std::optional<std::string>()> decodes) {
        decoding_->async([load = self_, cancelled = cancelled_, decodes = std::move(decodes)]() mutable {
            if (cancelled->isCancelled()) return;
            auto failure = decodes();
            decodes = nullptr;  // the bytes go before the main thread hears of the result
            dispatch::Queue::main()->async([load, failure = std::move(failure)] {
                auto self = load.lock();
                if (!self) return;
                if (failure) {
                    self->fail(*failure);
                } else {
                    self->end(true);
                }
            });
        });
    }
    void fail(const std::string& why) {
        if (cancelled_->isCancelled()) return;
        if (auto url = ns::URL::withString(address_)) net::PictureAnswer::noteFailure(*url, why);
        end(false);
    }
    void end(bool loaded) {
        if (cancelled_->isCancelled()) return;
        auto view = std::static_pointer_cast<WebView>(view_.lock());
        if (view && view->generation_ == generation_) view->imageEnded(*this, loaded);
    }

    std::weak_ptr<ns::Object> view_;
    unsigned generation_;
    std::string address_;
    std::shared_ptr<dispatch::Queue> decoding_;
    std::weak_ptr<ImageLoad> self_;
    std::shared_ptr<cg::DecodingCancellation> cancelled_ = std::make_shared<cg::DecodingCancellation>();
    std::shared_ptr<net::URLConnection> connection_;
    ns::Data bytes_;
};

WebView::WebView(cg::Rect frame) : View(frame), pictureDecoding_(dispatch::Queue::makeSerial("ui.WebView.pictureDecoding")) {
    scrollView_ = std::make_shared<ScrollView>(bounds());
    scrollView_->setAutoresizingMask(kAutoresizingFlexibleWidth | kAutoresizingFlexibleHeight);
    addSubview(scrollView_);
    setBackgroundColor(cg::Color::white());
}

WebView::~WebView() {
    ++generation_;
    if (pageConnection_) pageConnection_->cancel();
    cancelImageLoads();
}

void WebView::cancelImageLoads() {
    // A cancelled load reports nothing; the list is emptied before, whatever a cancel sets off.
    auto loads = std::move(imageLoads_);
    imageLoads_.clear();
    for (auto& load : loads) load->cancel();
    queuedImages_.clear();
    nextImage_ = 0;
}

const std::shared_ptr<ScrollView>& WebView::scrollView() {
    if (!scrollView_->delegate()) {
        if (auto self = std::dynamic_pointer_cast<ScrollViewDelegate>(weak_from_this().lock())) scrollView_->setDelegate(self);
    }
    return scrollView_;
}

void WebView::loadHTMLString(const std::string& html, const std::optional<ns::URL>& baseURL) {
    navigate(Entry{std::nullopt, std::make_shared<const std::string>(html), baseURL}, WebViewNavigationType::Other, true);
}

void WebView::loadRequest(const net::URLRequest& request) {
    navigate(Entry{request, nullptr, std::nullopt}, WebViewNavigationType::Other, true);
}

void WebView::reload() {
    if (historyIndex_ < 0) return;
    navigate(history_[static_cast<std::size_t>(historyIndex_)], WebViewNavigationType::Reload, false);
}

void WebView::goBack() {
    if (!canGoBack()) return;
    if (navigate(history_[static_cast<std::size_t>(historyIndex_ - 1)], WebViewNavigationType::BackForward, false)) {
        --historyIndex_;
    }
}

void WebView::goForward() {
    if (!canGoForward()) return;
    if (navigate(history_[static_cast<std::size_t>(historyIndex_ + 1)], WebViewNavigationType::BackForward, false)) {
        ++historyIndex_;
    }
}

void WebView::stopLoading() { cancelLoad(true); }

bool WebView::simulateLinkTap(const std::string& url) {
    std::optional<ns::URL> target;
    if (request_) target = ns::URL::withStringRelativeTo(url, request_->url());
    if (!target) target = ns::URL::withString(url);
    if (!target) return false;
    return navigate(Entry{net::URLRequest(*target), nullptr, std::nullopt}, WebViewNavigationType::LinkClicked, true);
}

bool WebView::navigate(const Entry& entry, WebViewNavigationType type, bool addToHistory) {
    auto self = std::static_pointer_cast<WebView>(weak_from_this().lock());
    scrollView();
    std::optional<net::URLRequest> request = entry.request;
    if (!request) {
        auto url = entry.baseURL ? entry.baseURL : ns::URL::withString("about:blank");
        if (url) request = net::URLRequest(*url);
    }
    if (!request) return false;
    if (auto d = delegate(); d && !d->webViewShouldStartLoadWithRequest(*this, *request, type)) return false;
    cancelLoad(true);
    if (addToHistory) {
        history_.resize(static_cast<std::size_t>(historyIndex_ + 1));
        history_.push_back(entry);
        ++historyIndex_;
    }
    request_ = request;
    loading_ = true;
    unsigned generation = ++generation_;
    std::weak_ptr<ns::Object> weak = weak_from_this();
    ns::RunLoop::main().perform([weak, generation, entry, request = *request] {
        auto view = std::static_pointer_cast<WebView>(weak.lock());
        if (!view || view->generation_ != generation) return;
        if (auto d = view->delegate()) d->webViewDidStartLoad(*view);
        if (view->generation_ != generation) return;
        if (entry.html) {
            view->showPage(entry.html, entry.baseURL, generation);
            return;
        }
        if (request.url().isFileURL()) {
            view->showFile(request, generation);
            return;
        }
        // A page is taken up to a length of its own unless the request says how long it may be.
        net::URLRequest limited = request;
        if (!limited.maximumBodyLength()) limited.setMaximumBodyLength(kMaximumPageLength);
        view->pageConnection_ = net::URLConnection::sendAsynchronousRequest(
            limited, [weak, generation, request](std::shared_ptr<const net::URLResponse> response, std::optional<ns::Data> data,
                                                 std::optional<ns::Error> error) {
                auto v = std::static_pointer_cast<WebView>(weak.lock());
                if (!v || v->generation_ != generation) return;
                v->pageConnection_.reset();
                if (error || !data) {
                    v->loading_ = false;
                    ns::Error e = error ? *error : net::makeURLError(ns::kURLErrorUnknown, request.url().absoluteString());
                    if (auto d = v->delegate()) d->webViewDidFailLoadWithError(*v, e);
                    return;
                }
                std::optional<ns::URL> base = response ? std::optional<ns::URL>(response->url()) : request.url();
                v->showPage(std::make_shared<const std::string>(data->begin(), data->end()), base, generation);
            });
    });
    return true;
}

void WebView::cancelLoad(bool report) {
    if (!loading_) return;
    auto self = std::static_pointer_cast<WebView>(weak_from_this().lock());
    ++generation_;
    loading_ = false;
    if (pageConnection_) pageConnection_->cancel();
    pageConnection_.reset();
    cancelImageLoads();
    if (report) {
        if (auto d = delegate()) {
            d->webViewDidFailLoadWithError(*this, net::makeURLError(ns::kURLErrorCancelled,
                                                                    request_ ? request_->url().absoluteString() : ""));
        }
    }
}

void WebView::showFile(const net::URLRequest& request, unsigned generation) {
    const std::string path = request.url().path();
    static constexpr std::string_view kPDFHeader = "%PDF-";
    auto files = ns::FileManager::defaultManager();
    // A PDF document is read from its file as its pages need it, never whole; a page is read whole.
    auto head = files->contentsAtPath(path, 0, kPDFHeader.size());
    const bool isPDF = head && std::equal(kPDFHeader.begin(), kPDFHeader.end(), head->begin(), head->end());
    auto data = isPDF ? head : files->contentsAtPath(path);
    if (!data) {
        loading_ = false;
        auto self = std::static_pointer_cast<WebView>(weak_from_this().lock());
        if (auto d = delegate()) {
            d->webViewDidFailLoadWithError(*this, ns::Error::withDescription(ns::kCocoaErrorDomain, ns::kFileNoSuchFileError,
                                                                             "No file at \"" + path + "\""));
        }
        return;
    }
    if (isPDF) {
        auto document = cg::PDFDocument::openFile(path);
        showPage(std::make_shared<const std::string>(), request.url(), generation);
        pdfPageCount_ = document.ok() ? (*document)->pageCount() : 0;
        for (int page = 0; page < *pdfPageCount_; ++page) pdfPageTexts_.push_back((*document)->pageText(page));
        textLayout_.reset();
        // A screen for each page, paged one below the other.
        scrollView_->setPagingEnabled(true);
        layoutSubviews();
        scrollView_->setContentOffset(cg::Point{0, 0}, false);
        return;
    }
    showPage(std::make_shared<const std::string>(data->begin(), data->end()), request.url(), generation);
}

void WebView::showPage(std::shared_ptr<const std::string> html, const std::optional<ns::URL>& base, unsigned generation) {
    pdfPageCount_.reset();
    pdfPageTexts_.clear();
    scrollView_->setPagingEnabled(false);
    html_ = std::move(html);
    title_.clear();
    imageURLs_.clear();
    pageText_ = {};
    textLayout_.reset();
    loadedImages_.clear();
    failedImages_.clear();
    cancelImageLoads();
    if (!html_->empty()) {
        if (auto doc = xml::Document::htmlFromString(*html_); doc.ok()) {
            pageText_ = WebPageText::fromDocument(*doc, base);
            if (auto title = doc->firstNodeForXPath("//title"); title.ok() && *title) {
                title_ = ns::trimmingWhitespaceAndNewlines((*title)->stringValue());
            }
            if (auto images = doc->nodesForXPath("//img[@src]"); images.ok()) {
                for (const auto& img : *images) {
                    auto src = img.attributeForName("src");
                    if (!src) continue;
                    std::string text = ns::trimmingWhitespace(src->stringValue());
                    std::optional<ns::URL> url = base ? ns::URL::withStringRelativeTo(text, *base) : ns::URL::withString(text);
                    if (!url) continue;
                    const std::string& absolute = url->absoluteString();
                    if (std::find(imageURLs_.begin(), imageURLs_.end(), absolute) == imageURLs_.end()) {
                        imageURLs_.push_back(absolute);
                    }
                }
            }
        }
    }
    for (const auto& address : imageURLs_) {
        auto url = ns::URL::withString(address);
        const bool reachable = url->isFileURL() ? mayShowPictureFile(*url) : net::URLProtocol::classForRequest(net::URLRequest(*url)).has_value();
        if (!reachable) {
            failedImages_.insert(address);
            continue;
        }
        queuedImages_.push_back(address);
    }
    startImageLoads(generation);
    finishIfDone(generation);
}

bool WebView::mayShowPictureFile(const ns::URL& picture) const {
    if (!request_) return false;
    const ns::URL& page = request_->url();
    if (page.isFileURL()) return true;
    if (page.absoluteString() != "about:blank") return false;
    // Inside the main bundle, links and ".." resolved, so that no path leads out of it.
    std::error_code error;
    const auto bundle = std::filesystem::weakly_canonical(ns::Bundle::mainBundlePath(), error);
    if (error) return false;
    const auto path = std::filesystem::weakly_canonical(picture.path(), error);
    if (error) return false;
    const auto inside = path.lexically_relative(bundle);
    return !inside.empty() && *inside.begin() != ".." && *inside.begin() != ".";
}

void WebView::startImageLoads(unsigned generation) {
    while (imageLoads_.size() < kMaximumConcurrentImageLoads && nextImage_ < queuedImages_.size()) {
        const std::string& address = queuedImages_[nextImage_++];
        const ns::URL url = *ns::URL::withString(address);
        auto load = std::make_shared<ImageLoad>(weak_from_this(), generation, address, pictureDecoding_);
        imageLoads_.push_back(load);
        if (url.isFileURL()) {
            // A picture of the disk (a bundle's) is read there, as the page itself is.
            load->startReadingFile(url.path(), load);
            continue;
        }
        net::URLRequest request(url);
        request.setMaximumBodyLength(kMaximumImageLength);
        load->start(request, load);
    }
}

void WebView::imageEnded(const ImageLoad& load, bool loaded) {
    (loaded ? loadedImages_ : failedImages_).insert(load.address());
    std::erase_if(imageLoads_, [&load](const std::shared_ptr<ImageLoad>& under) { return under.get() == &load; });
    startImageLoads(generation_);
    finishIfDone(generation_);
}

void WebView::finishIfDone(unsigned generation) {
    if (generation != generation_ || !loading_ || !imageLoads_.empty() || nextImage_ < queuedImages_.size()) return;
    loading_ = false;
    queuedImages_.clear();
    nextImage_ = 0;
    auto self = std::static_pointer_cast<WebView>(weak_from_this().lock());
    if (auto d = delegate()) d->webViewDidFinishLoad(*this);
}

std::string WebView::stringByEvaluatingJavaScriptFromString(const std::string& script) {
    std::string trimmed = ns::trimmingWhitespaceAndNewlines(script);
    if (!trimmed.empty() && trimmed.back() == ';') trimmed = ns::trimmingWhitespace(trimmed.substr(0, trimmed.size() - 1));
    if (trimmed == "document.title") return title_;
    scripts_.push_back(script);
    return "";
}

void WebView::layoutSubviews() {
    View::layoutSubviews();
    if (pdfPageCount_) {
        const cg::Size page = scrollView_->bounds().size;
        scrollView_->setContentSize(cg::Size{page.width, page.height * static_cast<cg::Float>(std::max(*pdfPageCount_, 1))});
    }
}

int WebView::pdfPageInView() const {
    const cg::Float height = scrollView_->bounds().height();
    if (!pdfPageCount_ || *pdfPageCount_ == 0 || height <= 0) return 0;
    return std::clamp(static_cast<int>(std::lround(scrollView_->contentOffset().y / height)), 0, *pdfPageCount_ - 1);
}

namespace {

// The name a picture goes by on the printed page: the last part of its path, also when the
// address does not parse (read from the address as the page wrote it, query and fragment left out).
std::string pictureName(const std::string& address) {
    if (auto url = ns::URL::withString(address); url && !url->lastPathComponent().empty() && url->lastPathComponent() != "/") {
        return url->lastPathComponent();
    }
    std::string_view path(address);
    path = path.substr(0, path.find_first_of("?#"));
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return name.empty() ? address : std::string(name);
}

// What the printer shows of a heading or a paragraph before it is wrapped: a heading after "# "
// (made in `scratch`), a paragraph as it is.
const std::string& printedText(const WebPageText::Block& block, std::string& scratch) {
    if (block.kind != WebPageText::Block::Kind::Heading) return block.text;
    scratch = "# " + block.text;
    return scratch;
}

}  // namespace

const WebView::TextLayout& WebView::textLayout(cg::Float width) const {
    const int pdfPage = pdfPageInView();
    if (textLayout_ && textLayout_->width == width && textLayout_->pdfPage == pdfPage) return *textLayout_;
    const Font font = Font::systemFontOfSize(15);
    TextLayout layout{width, pdfPage, {}, {}};
    if (pdfPageCount_ && *pdfPageCount_ > 0) {
        for (const auto& text : ns::split(pdfPageTexts_[static_cast<std::size_t>(pdfPage)], "\n")) {
            // Lines come padded to where they stand on the page, and a page ends with a form feed.
            const auto first = text.find_first_not_of(" \t\r\f\v");
            if (first == std::string::npos) continue;
            const std::string trimmed = text.substr(first, text.find_last_not_of(" \t\r\f\v") - first + 1);
            for (auto& line : TextMetrics::wrapLines(trimmed, font, width, LineBreakMode::WordWrap)) {
                layout.pdfLines.push_back(std::move(line));
            }
        }
    }
    layout.blockLines.reserve(pageText_.blocks.size());
    std::string scratch;
    for (const auto& block : pageText_.blocks) {
        using Kind = WebPageText::Block::Kind;
        const bool text = block.kind == Kind::Heading || block.kind == Kind::Paragraph;
        layout.blockLines.push_back(text ? TextMetrics::wrapLineRanges(printedText(block, scratch), font, width, LineBreakMode::WordWrap)
                                         : std::vector<TextMetrics::LineRange>());
    }
    return textLayout_.emplace(std::move(layout));
}

void WebView::describe(ScreenDescription& out) const {
    std::string line = "web page";
    if (pdfPageCount_) {
        line = "PDF document, " + std::to_string(*pdfPageCount_) + (*pdfPageCount_ == 1 ? " page" : " pages");
    }
    if (!title_.empty()) line += " " + ScreenDescription::quote(title_);
    if (request_) line += " <" + request_->url().absoluteString() + ">";
    if (loading_) line += " (loading)";
    out.line(line);
    ScreenDescription::Indent indent(out);
    const TextLayout& layout = textLayout(std::max<cg::Float>(bounds().width() - 20, 100));
    if (pdfPageCount_ && *pdfPageCount_ > 0) {
        out.line("page " + std::to_string(layout.pdfPage + 1) + " of " + std::to_string(*pdfPageCount_));
        for (const auto& wrapped : layout.pdfLines) out.line(wrapped);
    }
    std::string scratch;
    for (std::size_t index = 0; index < pageText_.blocks.size(); ++index) {
        const auto& block = pageText_.blocks[index];
        using Kind = WebPageText::Block::Kind;
        switch (block.kind) {
            case Kind::Heading:
            case Kind::Paragraph: {
                const std::string& text = printedText(block, scratch);
                for (const auto& range : layout.blockLines[index]) out.line(text.substr(range.offset, range.length));
                break;
            }
            case Kind::Image:
                out.line("[image " + pictureName(block.url) + "]" + (loadedImages_.contains(block.url) ? "" : " (not loaded)"));
                break;
            case Kind::Audio: out.line("[audio " + block.url + "]"); break;
            case Kind::Video: out.line("[video " + block.url + "]"); break;
        }
    }
    for (std::size_t i = 0; i < pageText_.links.size(); ++i) {
        out.line("[" + std::to_string(i + 1) + "] <" + pageText_.links[i].url + ">");
    }
}

}  // namespace ui
