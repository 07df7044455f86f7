#pragma once
// UI4WImageDownloader: downloads one image address and decodes the reply (on the main thread, when
// it has arrived) into an FWNImage whose animation frames are composed over each other. The
// delegate receives the image (possibly without frames, when the reply is no image) or nil when
// the download failed: an answer with an error status is a failed download, whatever its body,
// and nothing of it is kept. `cancelDownload` ends a download without calling the delegate; the
// owner cancels before each new start. The decoding limits and the longest answer are a banner's.
// Every picture that fails is said to whoever watches the loads (the program's -v), with why.
// One set to hand over the bytes (`setHandsOverBytes`) downloads a picture to be saved: it takes
// a full picture's length (an album photo's), decodes nothing, and its download is waited for at
// the end of the run; the delegate receives the bytes as they came, or none when the download failed.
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
    // For a downloader that hands over the bytes (which the delegate may keep: they are its own);
    // none when the download failed.
    virtual void imageDownloaderDidFinishLoadingBytes(UI4WImageDownloader&, std::optional<ns::Data>) {}
    // For a downloader that hands over the bytes: the answer came with an error status, `why` in
    // words ("an error status (404 not found)"), and nothing of it is handed over.
    virtual void imageDownloaderDidReceiveErrorAnswer(UI4WImageDownloader&, const std::string& /*why*/) {}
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

    void connectionDidReceiveResponse(net::URLConnection&, const std::shared_ptr<const net::URLResponse>& response) override;
    void connectionDidReceiveData(net::URLConnection&, const ns::Data& data) override;
    void connectionDidFinishLoading(net::URLConnection&) override;
    void connectionDidFailWithError(net::URLConnection&, const ns::Error& error) override;

private:
    // The download ended without a picture, for the reason `why` (said to the load notes; none for
    // a load cut): the delegate hears of a failure.
    void fail(const std::optional<std::string>& why, bool errorAnswer = false);
    void report(const std::shared_ptr<FWNImage>& image);
    std::int64_t maximumBodyLength() const;

    std::weak_ptr<UI4WImageDownloaderDelegate> delegate_;
    ns::Data activeDownload_;
    std::shared_ptr<net::URLConnection> imageConnection_;
    std::optional<std::string> urlString_;
    std::unique_ptr<FWNImageDecoder> imageDecoder_;
    bool handsOverBytes_ = false;
    unsigned generation_ = 0;  // a report queued for an older start or a cancelled one is dropped
};
