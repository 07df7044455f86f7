/*
 * Loads one album's photos into the thumbnails grid in two steps, a download and then an XML
 * decoding. viewDidLoad starts the chain: the download's success block passes the body to the
 * decoder, whose completion fills the grid. Failures of both steps end in
 * galleryDownloaderDidFailWithError, which swaps the loading label for the error label. The album
 * has to be set before the view loads, since setting it later changes the title but starts no
 * download.
 */
#include "Classes/controllers/media/KPLAlbumPhotogalleryViewController.h"

#include "Classes/additions/NSError+KPLAdditions.h"
#include "Classes/additions/UIColor+KPLAdditions.h"
#include "Classes/networking/KPLAppFeedHTTPClient.h"
#include "Classes/operations/KPLXMLPhotogalleryOperation.h"
#include "Classes/views/KPLLocalizedString.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/net/URLError.h"
#include "platform/ui/Nib.h"

namespace {

constexpr const char* kNibName = "KPLAlbumPhotogalleryViewController";
constexpr const char* kBundleName = "KP&L";

// The screen's view with the two labels in its middle; the grid goes behind them.
void registerNibIfNeeded() {
    // Registration is shared by all instances, so only the first screen, or one made after the nib
    // was unregistered, adds the builder.
    if (ui::Nib::nibWithName(kNibName, kBundleName)) return;
    ui::Nib::registerBuilder(kBundleName, kNibName, [](const std::shared_ptr<ns::Object>& owner, const ns::Value&) {
        auto root = std::make_shared<ui::View>(cg::Rect(0, 0, 320, 460));
        root->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleHeight);
        auto loading = std::make_shared<JXSpinningLabel>(cg::Rect(0, 200, 320, 40));
        auto error = std::make_shared<ui::Label>(cg::Rect(20, 190, 280, 60));
        error->setNumberOfLines(0);
        error->setTextAlignment(ui::TextAlignment::Center);
        error->setBackgroundColor(cg::Color::clear());
        // Both labels are centred at 220 (200 + 20 and 190 + 30). Flexible margins above and below
        // keep them near the middle at other heights.
        for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{loading, error}) {
            view->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleTopMargin |
                                      ui::kAutoresizingFlexibleBottomMargin);
            root->addSubview(view);
        }
        // The controller holds the labels weakly, so they live through the root's subview list;
        // the root itself goes to the owner's "view" outlet.
        ui::Nib::connectOutlet(owner, "view", root);
        ui::Nib::connectOutlet(owner, "loadingLabel", loading);
        ui::Nib::connectOutlet(owner, "errorLabel", error);
        return std::vector<std::shared_ptr<ns::Object>>{root};
    });
}

}  // namespace

// The outlets are registered by name here so that the builder's connectOutlet calls find them.
// This and the nib registration must come before the view is first loaded.
KPLAlbumPhotogalleryViewController::KPLAlbumPhotogalleryViewController() : KPLPhotogalleryViewController(kNibName, kBundleName) {
    registerNibIfNeeded();
    registerOutlet("errorLabel", errorLabel_);
    registerOutlet("loadingLabel", loadingLabel_);
}

KPLAlbumPhotogalleryViewController::~KPLAlbumPhotogalleryViewController() {
    // Reads the field rather than calling queue(), which would create a queue just to cancel it. A
    // decoding that is already running finds its weak pointer expired and does nothing.
    if (queue_) queue_->cancelAllOperations();
    if (auto operation = downloadOperation_.lock()) operation->cancel();
}

// Compares pointers, so another object for the same album counts as a different one. A null album
// leaves the previous title in place.
void KPLAlbumPhotogalleryViewController::setAlbum(std::shared_ptr<KPLAlbum> album) {
    if (album == album_) return;
    album_ = std::move(album);
    if (album_) setTitle(album_->title().value_or(""));
}

// Created on first use, so a screen whose download fails never makes one. With one operation at a
// time, answers are decoded in the order they arrive.
const std::shared_ptr<ns::OperationQueue>& KPLAlbumPhotogalleryViewController::queue() {
    if (!queue_) {
        queue_ = std::make_shared<ns::OperationQueue>();
        queue_->setMaxConcurrentOperationCount(1);
        queue_->setName("KPLAlbumPhotogalleryViewController.decoding");
    }
    return queue_;
}

// An album without a code is still requested, with an empty "ida".
std::optional<net::URLRequest> KPLAlbumPhotogalleryViewController::APIURLRequestForAlbum(const KPLAlbum& album) {
    ns::Value::Dictionary parameters;
    parameters["type"] = ns::Value("photo");
    parameters["output"] = ns::Value("xml");
    parameters["step"] = ns::Value(static_cast<std::int64_t>(9999));
    parameters["ida"] = ns::Value(album.code().value_or(""));
    return KPLAppFeedHTTPClient::sharedClient()->requestWithMethod("GET", "photos/", parameters);
}

void KPLAlbumPhotogalleryViewController::viewDidLoad() {
    KPLPhotogalleryViewController::viewDidLoad();
    // The grid exists only after the base class's viewDidLoad. Without this step it would cover
    // the two labels.
    if (const auto& thumbnails = thumbnailsView()) view()->sendSubviewToBack(thumbnails.get());
    if (auto loading = loadingLabel()) {
        loading->setFont(ui::Font::boldSystemFontOfSize(14));
        loading->setText(KPLLocalizedString("Loading...", "Loading..."));
        if (auto label = loading->label()) label->setTextColor(KPLAdditions::darkTitleColor());
        loading->setHidden(false);
    }
    if (auto error = errorLabel()) {
        error->setFont(ui::Font::systemFontOfSize(14));
        error->setTextColor(KPLAdditions::darkTitleColor());
        error->setHidden(true);
    }
    // Must stay last: a request that can't be built fails at once, inside this call, and the
    // set-up above would then hide the error and show the loading label again.
    beginToDownloadAlbum(album_);
}

void KPLAlbumPhotogalleryViewController::beginToDownloadAlbum(const std::shared_ptr<KPLAlbum>& album) {
    // One download at a time: a second call while an operation is alive is ignored.
    if (downloadOperation_.lock() || !album) return;
    auto request = APIURLRequestForAlbum(*album);
    if (!request) {
        galleryDownloaderDidFailWithError(net::makeURLError(ns::kURLErrorBadURL, ""));
        return;
    }
    // The cast needs a screen owned by a shared pointer. Both blocks share this strong reference.
    auto self = std::static_pointer_cast<KPLAlbumPhotogalleryViewController>(sharedController());
    auto client = KPLAppFeedHTTPClient::sharedClient();
    auto operation = client->HTTPRequestOperationWithRequest(
        *request,
        [self](net::HTTPRequestOperation&, const ns::Data& body) {
            // Cleared before the answer is handled, so that the guard at the top of
            // beginToDownloadAlbum no longer sees this download as running.
            self->downloadOperation_.reset();
            self->galleryDownloaderDidFinishWithXML(body);
        },
        [self](net::HTTPRequestOperation&, const ns::Error& error) {
            self->downloadOperation_.reset();
            // Cancelled only when the screen goes: nothing to show.
            if (!error.isCancellation()) self->galleryDownloaderDidFailWithError(error);
        });
    // Stored before it is enqueued, so that a block's reset can't come first and be overwritten by
    // this assignment. The field is weak: the local variable, then the client, keeps the operation
    // alive.
    downloadOperation_ = operation;
    client->enqueueHTTPRequestOperation(operation);
}

void KPLAlbumPhotogalleryViewController::galleryDownloaderDidFinishWithXML(const ns::Data& data) { beginToDecodeAlbumXML(data); }

// Shows the localized word followed by the description, as in "Error: timed out". With an empty
// description, or if formatting fails, the word stands alone.
void KPLAlbumPhotogalleryViewController::galleryDownloaderDidFailWithError(const ns::Error& error) {
    if (auto loading = loadingLabel()) loading->setHidden(true);
    auto label = errorLabel();
    if (!label) return;
    std::string text = KPLLocalizedString("ERROR", "Error");
    const std::string description = error.localizedDescription();
    if (!description.empty()) {
        const std::string arguments[] = {description};
        text += ns::formatObjects(": %@", arguments).value_or("");
    }
    label->setText(text);
    label->setHidden(false);
}

void KPLAlbumPhotogalleryViewController::beginToDecodeAlbumXML(const ns::Data& data) {
    auto operation = std::make_shared<KPLXMLPhotogalleryOperation>();
    operation->setXMLData(data);
    std::weak_ptr<KPLAlbumPhotogalleryViewController> weak =
        std::static_pointer_cast<KPLAlbumPhotogalleryViewController>(sharedController());
    operation->setCompletionHandler([weak](const auto& photos, const auto& error) {
        auto self = weak.lock();
        if (!self) return;
        // An answer that is not the album's photos fails as a download does; one without photos
        // is an empty album.
        if (!photos && error) {
            // The decoder's own error is replaced by a general one for unreadable answers.
            self->galleryDownloaderDidFailWithError(KPLAdditions::unreadableAnswerError());
        } else {
            self->galleryXMLDecoderDidFinishWithPhotos(photos);
        }
    });
    queue()->addOperation(operation);
}

// Missing photos become an empty list, which also clears what the grid showed before. The assets
// are set before the reload, as the reload reads them.
void KPLAlbumPhotogalleryViewController::galleryXMLDecoderDidFinishWithPhotos(
    const std::optional<std::vector<std::shared_ptr<KPLPhoto>>>& photos) {
    if (const auto& thumbnails = thumbnailsView()) {
        JXKMediaAssetList assets;
        if (photos) assets.assign(photos->begin(), photos->end());
        thumbnails->setMediaAssets(std::move(assets));
        thumbnails->reloadThumbnails();
    }
    if (auto loading = loadingLabel()) loading->setHidden(true);
    if (auto error = errorLabel()) error->setHidden(true);
}
