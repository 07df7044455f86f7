/*
 * Runs an album download as a chain of callbacks instead of a loop. Loading the view requests the
 * photo list, the answer is decoded on a background queue, and the decoded list starts the first
 * photo; each photo's outcome, whether saved, failed or without an address, leads through
 * advanceToNextPhoto to the next one until the index reaches the end of the list. The steps share
 * the list, the current index and the count of saved photos. Answers that arrive late are dropped
 * by two guards: aborted_, which is never cleared, and photoGeneration_, which changes with each
 * photo and on abort. The album, quality and delegate must be set before the view loads, because
 * loading it starts the work.
 */
#include "Classes/controllers/media/KPLPhotogalleryDownloadProgressViewController.h"

#include <algorithm>

#include "Classes/additions/UIColor+KPLAdditions.h"
#include "Classes/additions/UIImageView+KPLAdditions.h"
#include "Classes/operations/KPLXMLPhotogalleryOperation.h"
#include "Classes/services/KPLAnalytics.h"
#include "Classes/services/KPLParameters.h"
#include "Classes/views/KPLLocalizedString.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/graphics/Image.h"
#include "platform/net/PictureAnswer.h"
#include "platform/net/URLError.h"
#include "platform/services/PhotoLibrary.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Nib.h"
#include "toolkit/cache/JXKImageFetcher.h"

namespace {

constexpr const char* kNibName = "KPLPhotogalleryDownloadProgressViewController";
constexpr const char* kBundleName = "KP&L";
// Larger photos than a gallery shows are no photos the outlet publishes: the download fails and the
// photo is skipped (as one the library cannot decode is).
constexpr std::int64_t kMaximumPhotoLength = JXKImageFetcher::kMaximumImageDownloadLength;

// The screen's views: the title and status labels over the progress bar.
void registerNibIfNeeded() {
    // Registration is shared by all instances, so the second and later screens find the builder in
    // place and leave it alone.
    if (ui::Nib::nibWithName(kNibName, kBundleName)) return;
    ui::Nib::registerBuilder(kBundleName, kNibName, [](const std::shared_ptr<ns::Object>& owner, const ns::Value&) {
        auto root = std::make_shared<ui::View>(cg::Rect(0, 0, 320, 416));
        root->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleHeight);
        auto title = std::make_shared<ui::Label>(cg::Rect(20, 120, 280, 60));
        title->setNumberOfLines(2);
        title->setTextAlignment(ui::TextAlignment::Center);
        title->setFont(ui::Font::boldSystemFontOfSize(17));
        auto status = std::make_shared<ui::Label>(cg::Rect(20, 190, 280, 40));
        status->setNumberOfLines(2);
        status->setTextAlignment(ui::TextAlignment::Center);
        status->setFont(ui::Font::systemFontOfSize(14));
        auto bar = std::make_shared<ui::ProgressView>(cg::Rect(20, 240, 280, 9));
        for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{title, status, bar}) {
            view->setAutoresizingMask(ui::kAutoresizingFlexibleWidth);
            root->addSubview(view);
        }
        // The screen keeps the title, status and bar as weak outlets, so they live on because they
        // are subviews of root. A view connected here but not added to root would be gone once the
        // builder returns, and its accessor would give null.
        ui::Nib::connectOutlet(owner, "view", root);
        ui::Nib::connectOutlet(owner, "titleLabel", title);
        ui::Nib::connectOutlet(owner, "statusLabel", status);
        ui::Nib::connectOutlet(owner, "progressBar", bar);
        return std::vector<std::shared_ptr<ns::Object>>{root};
    });
}

// The text with its integer placeholders filled; a text they do not fit is shown as it is.
std::string withNumbers(const std::string& text, long long first, long long second) {
    // With "Downloading photo %i of %i..." and the numbers 3 and 12 the result is "Downloading
    // photo 3 of 12...". A translation whose placeholders do not match yields no value and is
    // returned with its placeholders visible.
    const long long numbers[] = {first, second};
    return ns::formatIntegers(text, numbers).value_or(text);
}

// The counterpart of withNumbers for one text argument; a format the argument does not fit is
// likewise returned unfilled.
std::string withObject(std::string_view format, const std::string& object) {
    const std::string arguments[] = {object};
    return ns::formatObjects(format, arguments).value_or(std::string(format));
}

}  // namespace

// An empty nib name selects this screen's own layout, which is how the quality chooser creates it.
// The builder has to be registered before the view is first loaded from that nib.
KPLPhotogalleryDownloadProgressViewController::KPLPhotogalleryDownloadProgressViewController(std::string nibName, std::string bundleName)
    : ui::ViewController(nibName.empty() ? std::string(kNibName) : std::move(nibName), std::move(bundleName)) {
    registerNibIfNeeded();
    registerOutlet("progressBar", progressBar_);
    registerOutlet("titleLabel", titleLabel_);
    registerOutlet("statusLabel", statusLabel_);
    queue_ = std::make_shared<ns::OperationQueue>();
    queue_->setMaxConcurrentOperationCount(1);
    queue_->setName("KPLPhotogalleryDownloadProgressViewController.decoding");
}

// Stops the work without telling the delegate, unlike abort(). The request and decoding callbacks
// hold weak references that have expired by now, so an answer that still arrives finds no screen
// to act on.
KPLPhotogalleryDownloadProgressViewController::~KPLPhotogalleryDownloadProgressViewController() {
    queue_->cancelAllOperations();
    if (photoDownloadOperation_) photoDownloadOperation_->cancel();
    if (galleryDownloadOperation_) galleryDownloadOperation_->cancel();
}

// The cast is unchecked and relies on sharedController() handing back this same object. The
// callbacks take their weak references from it, so the screen must be owned by a shared_ptr before
// any step is started.
std::shared_ptr<KPLPhotogalleryDownloadProgressViewController> KPLPhotogalleryDownloadProgressViewController::sharedSelf() {
    return std::static_pointer_cast<KPLPhotogalleryDownloadProgressViewController>(sharedController());
}

void KPLPhotogalleryDownloadProgressViewController::setStatus(const std::string& status) {
    // The label is missing before the view is loaded or after it is released; the text is then
    // dropped and the download goes on.
    if (auto label = statusLabel()) label->setText(status);
}

void KPLPhotogalleryDownloadProgressViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // The button belongs to this screen's navigation item, so a strong capture would make the
    // screen keep itself alive through its own button.
    std::weak_ptr<KPLPhotogalleryDownloadProgressViewController> weak = sharedSelf();
    navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::initWithTitle(
        KPLLocalizedString("ABORT", "Abort"), ui::BarButtonItemStyle::Plain, [weak](ui::BarButtonItem&) {
            if (auto screen = weak.lock()) screen->abortButtonPressed();
        }));
    navigationItem()->setTitleView(KPLAdditions::imageViewOfNavigationBarLogo());
    const std::string title = album_ ? album_->title().value_or("") : "";
    if (auto label = titleLabel()) label->setText(withObject(KPLLocalizedString("DOWNLOADING_ALBUM_NAMED \"%@\"...", "Downloading '%@'..."), title));
    // This comes after the base viewDidLoad because it writes to the status label at once. An
    // album without a code even fails inside this call, and the error text is already in the label
    // when the styling below runs.
    beginToDownloadGalleryForAlbum(album_);
    view()->setBackgroundColor(KPLAdditions::lightBackgroundColor());
    for (const auto& label : {titleLabel(), statusLabel()}) {
        if (!label) continue;
        label->setTextColor(KPLAdditions::darkTitleColor());
        label->setShadowColor(KPLAdditions::lightTitleShadowColor());
        label->setShadowOffset({0, 1});
    }
    // The event is logged in both cases; the id is attached when there is a code to report.
    if (album_ && album_->code()) {
        KPLAnalytics::sharedInstance()->logEvent("Photogallery Download", {{"id", *album_->code()}});
    } else {
        KPLAnalytics::sharedInstance()->logEvent("Photogallery Download");
    }
}

// --- Requests ---

std::optional<net::URLRequest> KPLPhotogalleryDownloadProgressViewController::photoListRequestForAlbum(const KPLAlbum& album) {
    if (!album.code()) return std::nullopt;
    // A parameter that is absent and one that is set to an empty text are treated alike: both
    // select the default host.
    std::string host = KPLParameters::parameterForKey("KPLPhotoWebServiceHost").toString().value_or("");
    if (host.empty()) host = kDefaultPhotoWebServiceHost;
    // The code goes as the text it is, escaped, never read as a number.
    auto url = ns::URL::withString("http://" + host + "/webservice/?method=getFotoByIdAlbum&start=0&step=9999&rest=0&id=" +
                                   ns::addingPercentEscapes(*album.code(), "!*'();:@&=+$,/?#[]% "));
    if (!url) return std::nullopt;
    return net::URLRequest(*url);
}

// The numbers in the photo's field names do not follow the order of quality: low reads image2,
// medium image3 and high image1. The pointer refers to a text inside the photo, which avoids a
// copy and is valid as long as the photo is.
std::optional<ns::URL> KPLPhotogalleryDownloadProgressViewController::URLForPhoto(const KPLPhoto& photo, KPLPhotoQuality ofQuality) {
    const std::optional<std::string>* text = nullptr;
    switch (ofQuality) {
        case KPLPhotoQualityLow: text = &photo.image2URLString(); break;
        case KPLPhotoQualityMedium: text = &photo.image3URLString(); break;
        case KPLPhotoQualityHigh: text = &photo.image1URLString(); break;
        default: return std::nullopt;
    }
    if (!*text || (*text)->empty()) return std::nullopt;
    return ns::URL::withString(**text);
}

void KPLPhotogalleryDownloadProgressViewController::beginToDownloadGalleryForAlbum(const std::shared_ptr<KPLAlbum>& album) {
    // Makes a second call harmless while the list is still loading. The callbacks clear the
    // operation when the answer arrives, so from then on this guard no longer blocks a new
    // request.
    if (galleryDownloadOperation_ || aborted_) return;
    setStatus(KPLLocalizedString("DOWNLOADING GALLERY", "Downloading gallery..."));
    // No album, no code and an address that cannot be parsed all end here as a bad-URL failure,
    // shown like a network error.
    auto request = album ? photoListRequestForAlbum(*album) : std::nullopt;
    if (!request) {
        galleryDownloadDidFailWithError(net::makeURLError(ns::kURLErrorBadURL, ""));
        return;
    }
    // The blocks hold the screen weakly: a screen that goes away cancels its requests.
    std::weak_ptr<KPLPhotogalleryDownloadProgressViewController> weak = sharedSelf();
    galleryDownloadOperation_ = std::make_shared<net::HTTPRequestOperation>(*request);
    galleryDownloadOperation_->setCompletionBlockWithSuccess(
        [weak](net::HTTPRequestOperation&, const ns::Data& body) {
            auto self = weak.lock();
            if (!self) return;
            // Cleared before the next step runs, so that a finished request is not taken for one
            // in progress by the guard at the start or cancelled by a later abort.
            self->galleryDownloadOperation_.reset();
            self->galleryDownloadDidFinishWithXMLData(body);
        },
        [weak](net::HTTPRequestOperation&, const ns::Error& error) {
            auto self = weak.lock();
            if (!self) return;
            self->galleryDownloadOperation_.reset();
            self->galleryDownloadDidFailWithError(error);
        });
    // Started last, once both completion blocks are in place and the member holds the operation.
    galleryDownloadOperation_->start();
}

void KPLPhotogalleryDownloadProgressViewController::galleryDownloadDidFinishWithXMLData(const ns::Data& data) {
    if (aborted_) return;
    beginToDecodeGalleryXML(data);
}

// Serves a failed request, an album without a usable address and a list that could not be decoded.
// No close is scheduled, so the message stays until the user aborts. Should the two parts not fit
// the format, the general text is shown without the reason.
void KPLPhotogalleryDownloadProgressViewController::galleryDownloadDidFailWithError(const ns::Error& error) {
    if (aborted_) return;
    const std::string parts[] = {KPLLocalizedString("GALLERY_DOWNLOAD_ERROR", "Cannot download gallery"), error.localizedDescription()};
    setStatus(ns::formatObjects("%@: %@", parts).value_or(parts[0]));
}

void KPLPhotogalleryDownloadProgressViewController::beginToDecodeGalleryXML(const ns::Data& data) {
    auto operation = std::make_shared<KPLXMLPhotogalleryOperation>();
    // The data and the handler are set before the operation is queued, since the queue may begin
    // it as soon as it is added.
    operation->setXMLData(data);
    std::weak_ptr<KPLPhotogalleryDownloadProgressViewController> weak = sharedSelf();
    operation->setCompletionHandler([weak](const auto& photos, const auto& error) {
        if (auto self = weak.lock()) self->galleryXMLDecodingDidFinishWithPhotos(photos, error);
    });
    queue_->addOperation(operation);
}

void KPLPhotogalleryDownloadProgressViewController::galleryXMLDecodingDidFinishWithPhotos(
    const std::optional<std::vector<std::shared_ptr<KPLPhoto>>>& photos, const std::optional<ns::Error>& error) {
    if (aborted_) return;
    // A list that cannot be read is no album without photos: say so and wait for Abort.
    if (!photos && error) {
        galleryDownloadDidFailWithError(*error);
        return;
    }
    // With neither a list nor an error the album counts as empty: index 0 is not below count 0,
    // and 0 saved is not below 0, so the screen reports a complete download and closes after the
    // delay. A list that comes together with an error is used as it is.
    downloadedPhotos_ = photos.value_or(std::vector<std::shared_ptr<KPLPhoto>>{});
    downloadingPhotoIndex_ = 0;
    savedPhotoCount_ = 0;
    beginToDownloadPhotoAtIndex(0, quality_);
}

// Either starts the photo at the index or, when the index is past the end, finishes the run. It
// does not store the index: the progress bar reads downloadingPhotoIndex_, so callers must have
// set that to the same value.
void KPLPhotogalleryDownloadProgressViewController::beginToDownloadPhotoAtIndex(std::size_t index, KPLPhotoQuality withQuality) {
    if (aborted_) return;
    const std::size_t count = downloadedPhotos_ ? downloadedPhotos_->size() : 0;
    if (index < count) {
        setStatus(withNumbers(KPLLocalizedString("DOWNLOADING PHOTO %i OF %i", "Downloading photo %i of %i..."),
                              static_cast<long long>(index + 1), static_cast<long long>(count)));
        beginToDownloadPhoto((*downloadedPhotos_)[index], withQuality);
        return;
    }
    // Skipped photos show up as the gap between the two counts. With 10 photos of which 8 were
    // written, the text says 8 of 10; with all 10 written, the plain success text is used.
    if (savedPhotoCount_ < count) {
        setStatus(withNumbers(KPLLocalizedString("GALLERY_DOWNLOADED_PARTIALLY", "Gallery has been downloaded: %i of %i photos saved"),
                              static_cast<long long>(savedPhotoCount_), static_cast<long long>(count)));
    } else {
        setStatus(KPLLocalizedString("GALLERY_DOWNLOADED", "Gallery has been downloaded"));
    }
    closeAfterInterval(kCloseDelay);
}

void KPLPhotogalleryDownloadProgressViewController::beginToDownloadPhoto(const std::shared_ptr<KPLPhoto>& photo, KPLPhotoQuality withQuality) {
    // At most one photo request is held at a time; one left over from an earlier call is cancelled
    // before its slot is reused.
    if (photoDownloadOperation_) {
        photoDownloadOperation_->cancel();
        photoDownloadOperation_.reset();
    }
    // Raised even when the photo turns out to have no address, so an answer still due for the
    // previous photo no longer matches. The callbacks below capture this value and compare it with
    // the member when they run.
    const std::uint64_t generation = ++photoGeneration_;
    if (auto bar = progressBar()) bar->setProgress(0);
    auto url = photo ? URLForPhoto(*photo, withQuality) : std::nullopt;
    if (!url) {
        // Nothing to save in this quality: the next photo, once this call has returned.
        std::weak_ptr<KPLPhotogalleryDownloadProgressViewController> weak = sharedSelf();
        // Posting the step instead of calling it keeps the stack flat. Called directly, a long run
        // of photos without addresses would nest advanceToNextPhoto, beginToDownloadPhotoAtIndex
        // and this method once more for each of them. The generation check drops the step if an
        // abort or another photo came in between.
        ns::RunLoop::main().perform([weak, generation] {
            auto self = weak.lock();
            if (self && generation == self->photoGeneration_) self->advanceToNextPhoto();
        });
        return;
    }
    net::URLRequest request(*url);
    // The same limit is passed to failureOfLoad below, so the reason noted for a failed load is
    // judged against the limit the request really had.
    request.setMaximumBodyLength(kMaximumPhotoLength);
    request.setValueForHTTPHeaderField("Referer", "iphone." + KPLParameters::parameterForKey("KPLBaseHost").toString().value_or(""));
    std::weak_ptr<KPLPhotogalleryDownloadProgressViewController> weak = sharedSelf();
    photoDownloadOperation_ = std::make_shared<net::HTTPRequestOperation>(request);
    photoDownloadOperation_->setDownloadProgressBlock([weak, generation](std::uint64_t, std::int64_t received, std::int64_t expected) {
        auto screen = weak.lock();
        // A matching generation also means downloadingPhotoIndex_ still points at this photo, so
        // the received bytes are added to the right place in the album.
        if (!screen || generation != screen->photoGeneration_) return;
        if (auto bar = screen->progressBar()) bar->setProgress(screen->progressForPhotoAtIndex(screen->downloadingPhotoIndex_, received, expected));
    });
    photoDownloadOperation_->setCompletionBlockWithSuccess(
        [weak, generation](net::HTTPRequestOperation& operation, const ns::Data& body) {
            auto self = weak.lock();
            if (!self || generation != self->photoGeneration_) return;
            // Copied before the reset below, because the address belongs to the operation's
            // request and the member may hold a reference that keeps the operation alive. It is
            // passed on so that a failed library write can be reported under the photo's address.
            const ns::URL address = operation.request().url();
            self->photoDownloadOperation_.reset();
            self->photoDownloadDidFinishWithData(body, address);
        },
        [weak, generation](net::HTTPRequestOperation& operation, const ns::Error& error) {
            auto self = weak.lock();
            if (!self || generation != self->photoGeneration_) return;
            // Whoever watches the loads hears why the photo is skipped, as of any failed picture.
            auto why = net::PictureAnswer::failureOf(operation.response().get());
            if (!why) why = net::PictureAnswer::failureOfLoad(error, kMaximumPhotoLength);
            if (why) net::PictureAnswer::noteFailure(operation.request().url(), *why);
            self->photoDownloadOperation_.reset();
            self->photoDownloadDidFailWithError(error);
        });
    photoDownloadOperation_->start();
}

// For index 2 of 4 photos with 50 of 100 bytes received the result is (2 + 0.5) / 4 = 0.625. The
// part is capped at 1, so a body longer than announced cannot run into the next photo's share, and
// an empty list gives 0 instead of a division by zero.
float KPLPhotogalleryDownloadProgressViewController::progressForPhotoAtIndex(std::size_t index, std::int64_t received,
                                                                             std::int64_t expected) const {
    const std::size_t count = downloadedPhotos_ ? downloadedPhotos_->size() : 0;
    if (count == 0) return 0;
    double part = 0;
    if (expected > 0 && received > 0) part = std::min(1.0, static_cast<double>(received) / static_cast<double>(expected));
    return static_cast<float>(std::clamp((static_cast<double>(index) + part) / static_cast<double>(count), 0.0, 1.0));
}

void KPLPhotogalleryDownloadProgressViewController::photoDownloadDidFinishWithData(const ns::Data& data, const ns::URL& url) {
    if (aborted_) return;
    // Read, not raised: the library write belongs to the photo just downloaded. The next photo
    // starts from this write's answer, and an abort in the meantime changes the number so that the
    // answer is ignored.
    const std::uint64_t generation = photoGeneration_;
    std::weak_ptr<KPLPhotogalleryDownloadProgressViewController> weak = sharedSelf();
    // The library decodes the bytes off the main thread at their whole size; data that is no image
    // it refuses: the photo is skipped, and whoever watches the loads hears why.
    svc::PhotoLibrary::sharedInstance()->writeImageDataToSavedPhotosAlbum(
        data, [weak, generation, url](const std::optional<ns::Error>& error) {
            // Noted before the screen is looked up, so a failed write is reported even when the
            // screen has gone or been aborted.
            if (error) net::PictureAnswer::noteFailure(url, svc::PhotoLibrary::whyNotSaved(*error));
            auto self = weak.lock();
            if (self && generation == self->photoGeneration_) self->imageDidFinishSavingWithError(error);
        });
}

// The error goes unused because the completion block has already noted the reason. The saved count
// stays as it is, which makes the final status report the gap.
void KPLPhotogalleryDownloadProgressViewController::photoDownloadDidFailWithError(const ns::Error&) {
    if (aborted_) return;
    advanceToNextPhoto();
}

void KPLPhotogalleryDownloadProgressViewController::imageDidFinishSavingWithError(const std::optional<ns::Error>& error) {
    if (aborted_) return;
    // The one place where a photo counts as saved: a completed download is not enough, the library
    // must have accepted it.
    if (!error) ++savedPhotoCount_;
    advanceToNextPhoto();
}

// Moves the index first and then starts from it, keeping the stored index and the photo being
// loaded in step. Beyond the last photo the same call shows the final status and schedules the
// close.
void KPLPhotogalleryDownloadProgressViewController::advanceToNextPhoto() {
    if (aborted_) return;
    ++downloadingPhotoIndex_;
    beginToDownloadPhotoAtIndex(downloadingPhotoIndex_, quality_);
}

void KPLPhotogalleryDownloadProgressViewController::closeAfterInterval(double seconds) {
    // Holds the screen until it runs; after an abort it does nothing.
    auto self = sharedSelf();
    // The timed close takes the same path as the Abort button, so whichever comes first tells the
    // delegate and the other returns at the aborted_ check.
    ns::RunLoop::main().performAfter(seconds, [self] { self->abort(); });
}

// Ends the run for good; a new download needs a new screen. Photos already written stay in the
// library, as nothing here takes them back.
void KPLPhotogalleryDownloadProgressViewController::abort() {
    if (aborted_) return;
    // Set before anything is cancelled, so that a callback set off by the cancelling already finds
    // the run ended and neither shows an error nor starts another photo.
    aborted_ = true;
    ++photoGeneration_;
    if (photoDownloadOperation_) photoDownloadOperation_->cancel();
    photoDownloadOperation_.reset();
    if (galleryDownloadOperation_) galleryDownloadOperation_->cancel();
    galleryDownloadOperation_.reset();
    queue_->cancelAllOperations();
    // Comes last because the delegate removes the screens, which may release this one; no member
    // is used after the call.
    if (auto d = delegate()) d->photogalleryDownloadControllerDidFinish();
}
