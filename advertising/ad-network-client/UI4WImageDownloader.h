#pragma once
// UI4WImageDownloader: downloads one image address and decodes the reply (on the main thread, when
// it has arrived) into an FWNImage whose animation frames are composed over each other. The
// delegate receives the image (possibly without frames, when the reply is no image) or nil when
// the download failed. `cancelDownload` ends a download without calling the delegate; the owner
// cancels before each new start. The decoding limits are a banner's. One set
// to hand over the bytes (`setHandsOverBytes`) decodes nothing: the delegate receives the bytes as
// they came, or none when the download failed.
// Main thread only; the delegate is held weakly.
#include <memory>
#include <optional>
#include <string>

#include "advertising/ad-network-client/FWNImage.h"
#include "advertising/ad-network-client/FWNImageDecoder.h"
#include "platform/foundation/Object.h"
#include "platform/net/URLConnection.h"

class UI4WImageDownloader;

class UI4WImageDownloaderDelegate {
public:
    virtual ~UI4WImageDownloaderDelegate() = default;
    virtual void imageDownloaderDidFinishLoadingImage(UI4WImageDownloader& downloader, const std::shared_ptr<FWNImage>& image) = 0;
    // For a downloader that hands over the bytes.
    virtual void imageDownloaderDidFinishLoadingBytes(UI4WImageDownloader&, const std::optional<ns::Data>&) {}
};

class UI4WImageDownloader : public ns::Object, public net::URLConnectionDelegate {
public:
    NS_CLASS_NAME(UI4WImageDownloader)
    ~UI4WImageDownloader() override;

    const std::optional<std::string>& urlString() const { return urlString_; }
    void setUrlString(std::optional<std::string> url) { urlString_ = std::move(url); }
    std::shared_ptr<UI4WImageDownloaderDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<UI4WImageDownloaderDelegate> delegate) { delegate_ = std::move(delegate); }

    bool handsOverBytes() const { return handsOverBytes_; }
    void setHandsOverBytes(bool handsOver) { handsOverBytes_ = handsOver; }

    void startDownload();
    void cancelDownload();
    bool isDownloading() const { return imageConnection_ != nullptr; }

    void connectionDidReceiveData(net::URLConnection&, const ns::Data& data) override;
    void connectionDidFinishLoading(net::URLConnection&) override;
    void connectionDidFailWithError(net::URLConnection&, const ns::Error& error) override;

private:
    void report(const std::shared_ptr<FWNImage>& image);

    std::weak_ptr<UI4WImageDownloaderDelegate> delegate_;
    ns::Data activeDownload_;
    std::shared_ptr<net::URLConnection> imageConnection_;
    std::optional<std::string> urlString_;
    std::unique_ptr<FWNImageDecoder> imageDecoder_;
    bool handsOverBytes_ = false;
    unsigned generation_ = 0;  // a report queued for an older start or a cancelled one is dropped
};
