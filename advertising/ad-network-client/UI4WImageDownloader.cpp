#include "advertising/ad-network-client/UI4WImageDownloader.h"

#include "advertising/ad-network-client/FWNConfiguration.h"
#include "platform/dispatch/Queue.h"

#include <utility>

UI4WImageDownloader::~UI4WImageDownloader() {
    if (imageConnection_) imageConnection_->cancel();
}

void UI4WImageDownloader::startDownload() {
    activeDownload_.clear();
    unsigned generation = ++generation_;
    auto url = urlString_ ? ns::URL::withString(*urlString_) : std::nullopt;
    if (!url) {
        // An ad without a usable image address: reported as a failed download, later, as a
        // connection would.
        std::weak_ptr<UI4WImageDownloader> weak = sharedAs<UI4WImageDownloader>();
        imageConnection_.reset();
        dispatch::Queue::main()->async([weak, generation] {
            auto self = weak.lock();
            if (self && self->generation_ == generation) self->report(nullptr);
        });
        return;
    }
    net::URLRequest request(*url);
    request.setMaximumBodyLength(FWNConfiguration::kBannerImageMaximumBodyLength);
    imageConnection_ = net::URLConnection::connectionWithRequest(request, weakAs<UI4WImageDownloader>());
}

void UI4WImageDownloader::cancelDownload() {
    if (imageConnection_) imageConnection_->cancel();
    imageConnection_.reset();
    activeDownload_.clear();
    ++generation_;
}

void UI4WImageDownloader::connectionDidReceiveData(net::URLConnection&, const ns::Data& data) {
    activeDownload_.insert(activeDownload_.end(), data.begin(), data.end());
}

void UI4WImageDownloader::connectionDidFinishLoading(net::URLConnection&) {
    if (handsOverBytes_) {
        ns::Data bytes = std::exchange(activeDownload_, {});
        imageConnection_.reset();
        auto self = sharedAs<UI4WImageDownloader>();
        if (auto delegate = delegate_.lock()) delegate->imageDownloaderDidFinishLoadingBytes(*this, bytes);
        return;
    }
    if (!imageDecoder_) imageDecoder_ = std::make_unique<FWNImageDecoder>();
    auto image = imageDecoder_->imageWithData(activeDownload_, true, FWNImageDecoder::kBannerDecodingLimits);
    activeDownload_.clear();
    imageConnection_.reset();
    report(image);
}

void UI4WImageDownloader::connectionDidFailWithError(net::URLConnection&, const ns::Error&) {
    activeDownload_.clear();
    imageConnection_.reset();
    report(nullptr);
}

void UI4WImageDownloader::report(const std::shared_ptr<FWNImage>& image) {
    auto self = sharedAs<UI4WImageDownloader>();
    auto delegate = delegate_.lock();
    if (!delegate) return;
    if (handsOverBytes_) delegate->imageDownloaderDidFinishLoadingBytes(*this, std::nullopt);
    else delegate->imageDownloaderDidFinishLoadingImage(*this, image);
}
