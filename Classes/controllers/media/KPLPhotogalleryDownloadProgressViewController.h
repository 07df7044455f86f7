#pragma once
// KPLPhotogalleryDownloadProgressViewController: saves an album to the photo library: downloads the
// album's photo list from the photo web service, then each photo in the chosen quality, strictly one
// after the other, each written to the saved-photos album before the next is asked for; a photo
// without an address for the quality, or whose download or write fails, is skipped. Three seconds
// after the last one the screens close through the delegate.
//
// Contract: main thread; decoding on the screen's queue of width 1. Abort (the button, or the close)
// ends everything: the running requests are cancelled, a pending close is dropped, whatever is still
// on its way (a decoded list, a library write) is ignored, so no further photo is fetched or saved,
// and the delegate is told once. A photo list that cannot be read shows an error and waits for
// Abort; the final status counts the saved photos when some were skipped. Going away cancels the
// requests and the decoding.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Models/Album/KPLAlbum.h"
#include "Classes/Models/Photo/KPLPhoto.h"
#include "Classes/controllers/media/KPLPhotogalleryDownloadDelegate.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/URL.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

class KPLPhotogalleryDownloadProgressViewController : public ui::ViewController {
public:
    NS_CLASS_NAME(KPLPhotogalleryDownloadProgressViewController)
    static constexpr double kCloseDelay = 3.0;
    // The photo web service's host when the parameter "KPLPhotoWebServiceHost" does not name one.
    static constexpr const char* kDefaultPhotoWebServiceHost = "photos.kpl-demo.example";

    explicit KPLPhotogalleryDownloadProgressViewController(std::string nibName = "", std::string bundleName = "KP&L");
    ~KPLPhotogalleryDownloadProgressViewController() override;

    std::shared_ptr<KPLPhotogalleryDownloadDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<KPLPhotogalleryDownloadDelegate>& delegate) { delegate_ = delegate; }
    const std::shared_ptr<KPLAlbum>& album() const { return album_; }
    void setAlbum(std::shared_ptr<KPLAlbum> album) { album_ = std::move(album); }
    KPLPhotoQuality quality() const { return quality_; }
    void setQuality(KPLPhotoQuality quality) { quality_ = quality; }

    std::shared_ptr<ui::ProgressView> progressBar() const { return progressBar_.lock(); }
    std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_.lock(); }
    std::shared_ptr<ui::Label> statusLabel() const { return statusLabel_.lock(); }
    const std::optional<std::vector<std::shared_ptr<KPLPhoto>>>& downloadedPhotos() const { return downloadedPhotos_; }
    std::size_t downloadingPhotoIndex() const { return downloadingPhotoIndex_; }
    std::size_t savedPhotoCount() const { return savedPhotoCount_; }
    const std::shared_ptr<net::HTTPRequestOperation>& galleryDownloadOperation() const { return galleryDownloadOperation_; }
    const std::shared_ptr<net::HTTPRequestOperation>& photoDownloadOperation() const { return photoDownloadOperation_; }
    bool isAborted() const { return aborted_; }

    // GET http://<host>/webservice/?method=getFotoByIdAlbum&start=0&step=9999&rest=0&id=<code>, the
    // code percent-escaped as it stands; nil without a code.
    static std::optional<net::URLRequest> photoListRequestForAlbum(const KPLAlbum& album);
    // The URL of the quality's image of the photo; nil when that text is missing or no URL, or for
    // another quality.
    static std::optional<ns::URL> URLForPhoto(const KPLPhoto& photo, KPLPhotoQuality ofQuality);

    // --- Steps ---
    void beginToDownloadGalleryForAlbum(const std::shared_ptr<KPLAlbum>& album);
    void galleryDownloadDidFinishWithXMLData(const ns::Data& data);
    void galleryDownloadDidFailWithError(const ns::Error& error);
    void beginToDecodeGalleryXML(const ns::Data& data);
    void galleryXMLDecodingDidFinishWithPhotos(const std::optional<std::vector<std::shared_ptr<KPLPhoto>>>& photos,
                                               const std::optional<ns::Error>& error);
    void beginToDownloadPhotoAtIndex(std::size_t index, KPLPhotoQuality withQuality);
    void beginToDownloadPhoto(const std::shared_ptr<KPLPhoto>& photo, KPLPhotoQuality withQuality);
    void photoDownloadDidFinishWithData(const ns::Data& data, const ns::URL& url);
    void photoDownloadDidFailWithError(const ns::Error& error);
    // The photo library's answer for the current photo.
    void imageDidFinishSavingWithError(const std::optional<ns::Error>& error);
    // The share of the whole album done: the photos before the current one plus the current one's
    // received part; an unknown expected length counts the current photo as not begun.
    float progressForPhotoAtIndex(std::size_t index, std::int64_t received, std::int64_t expected) const;
    void closeAfterInterval(double seconds);
    void abortButtonPressed() { abort(); }
    void abort();

    void viewDidLoad() override;

private:
    void setStatus(const std::string& status);
    void advanceToNextPhoto();
    std::shared_ptr<KPLPhotogalleryDownloadProgressViewController> sharedSelf();

    std::weak_ptr<KPLPhotogalleryDownloadDelegate> delegate_;
    std::shared_ptr<KPLAlbum> album_;
    KPLPhotoQuality quality_ = KPLPhotoQualityLow;
    std::weak_ptr<ui::ProgressView> progressBar_;
    std::weak_ptr<ui::Label> titleLabel_;
    std::weak_ptr<ui::Label> statusLabel_;
    std::optional<std::vector<std::shared_ptr<KPLPhoto>>> downloadedPhotos_;
    std::size_t downloadingPhotoIndex_ = 0;
    std::size_t savedPhotoCount_ = 0;
    std::shared_ptr<ns::OperationQueue> queue_;
    std::shared_ptr<net::HTTPRequestOperation> galleryDownloadOperation_;
    std::shared_ptr<net::HTTPRequestOperation> photoDownloadOperation_;
    bool aborted_ = false;
    // Counts the photos asked for, so that a library write or download answer for an earlier one
    // (or after an abort) is recognised and dropped.
    std::uint64_t photoGeneration_ = 0;
};
