#include "advertising/ad-network-client/UI4WImageDownloader.h"

#include "advertising/ad-network-client/FWNConfiguration.h"
#include "platform/dispatch/Queue.h"
#include "platform/net/PictureAnswer.h"

#include <utility>

UI4WImageDownloader::~UI4WImageDownloader() {
    if (imageConnection_) imageConnection_->cancel();
}

std::int64_t UI4WImageDownloader::maximumBodyLength() const {
    return handsOverBytes_ ? FWNConfiguration::kSavedImageMaximumBodyLength : FWNConfiguration::kBannerImageMaximumBodyLength;
}

void UI4WImageDownloader::startDownload() {
    activeDownload_ = {};
    unsigned generation = ++generation_;
    auto url = urlString_ ? ns::URL::withString(*urlString_) : std::nullopt;
    if (!url) {
        // An ad without a usable image address: reported as a failed download, later, as a
        // connection would.
        std::weak_ptr<UI4WImageDownloader> weak = sharedAs<UI4WImageDownloader>();
        imageConnection_.reset();
        dispatch::Queue::main()->async([weak, generation] {
            auto self = weak.lock();
            if (self && self->generation_ == generation) self->fail("no usable address");
        });
        return;
    }
    net::URLRequest request(*url);
    request.setMaximumBodyLength(maximumBodyLength());
    // A picture to be saved is what the person asked to keep: the end of the run does not cut it.
    request.setWaitedForAtExit(handsOverBytes_);
    imageConnection_ = net::URLConnection::connectionWithRequest(request, weakAs<UI4WImageDownloader>());
}

void UI4WImageDownloader::cancelDownload() {
    if (imageConnection_) imageConnection_->cancel();
    imageConnection_.reset();
    activeDownload_ = {};
    ++generation_;
}

void UI4WImageDownloader::connectionDidReceiveResponse(net::URLConnection& connection,
                                                       const std::shared_ptr<const net::URLResponse>& response) {
    // An error answer is no picture, whatever its body: nothing of it is downloaded.
    if (auto why = net::PictureAnswer::failureOf(response.get())) {
        connection.cancel();
        fail(*why, true);
        return;
    }
    // The announced length at once, within the cap: a large picture is not copied as it grows.
    const std::int64_t expected = response ? response->expectedContentLength() : -1;
    if (expected > 0 && expected <= maximumBodyLength()) activeDownload_.reserve(static_cast<std::size_t>(expected));
}

void UI4WImageDownloader::connectionDidReceiveData(net::URLConnection&, const ns::Data& data) {
    activeDownload_.insert(activeDownload_.end(), data.begin(), data.end());
}

void UI4WImageDownloader::connectionDidFinishLoading(net::URLConnection&) {
    imageConnection_.reset();
    if (handsOverBytes_) {
        ns::Data bytes = std::exchange(activeDownload_, {});
        auto self = sharedAs<UI4WImageDownloader>();
        if (auto delegate = delegate_.lock()) delegate->imageDownloaderDidFinishLoadingBytes(*this, std::move(bytes));
        return;
    }
    if (!imageDecoder_) imageDecoder_ = std::make_unique<FWNImageDecoder>();
    auto image = imageDecoder_->imageWithData(activeDownload_, true, FWNImageDecoder::kBannerDecodingLimits);
    activeDownload_ = {};
    auto url = urlString_ ? ns::URL::withString(*urlString_) : std::nullopt;
    if (!image->firstFrame() && url) net::PictureAnswer::noteFailure(*url, "not a picture, damaged, or too large for a banner");
    report(image);
}

void UI4WImageDownloader::connectionDidFailWithError(net::URLConnection&, const ns::Error& error) {
    // A cancelled load (cut as the process ends) failed no one: nothing is said of it.
    fail(net::PictureAnswer::failureOfLoad(error, maximumBodyLength()));
}

void UI4WImageDownloader::fail(const std::optional<std::string>& why, bool errorAnswer) {
    activeDownload_ = {};
    imageConnection_.reset();
    auto url = urlString_ ? ns::URL::withString(*urlString_) : std::nullopt;
    if (url && why) net::PictureAnswer::noteFailure(*url, *why);
    if (errorAnswer && handsOverBytes_) {
        auto self = sharedAs<UI4WImageDownloader>();
        if (auto delegate = delegate_.lock()) delegate->imageDownloaderDidReceiveErrorAnswer(*this, *why);
        return;
    }
    report(nullptr);
}

void UI4WImageDownloader::report(const std::shared_ptr<FWNImage>& image) {
    auto self = sharedAs<UI4WImageDownloader>();
    auto delegate = delegate_.lock();
    if (!delegate) return;
    if (handsOverBytes_) delegate->imageDownloaderDidFinishLoadingBytes(*this, std::nullopt);
    else delegate->imageDownloaderDidFinishLoadingImage(*this, image);
}
