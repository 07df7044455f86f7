#pragma once
// KPLAlbumPhotogalleryViewController: the media viewer on one album of the outlet: it downloads the
// album's photos ("photos/" of the feed host, all at once), decodes them on its own queue and hands
// them to the thumbnails grid. "Loading..." shows until then; a failed download shows the error;
// an answer without photos leaves the grid empty without a message. There is no retry on the
// screen: closing and opening the album again starts anew.
//
// Main thread only, but for the decoding. The download's blocks hold the screen until the request
// ends; the decoding completion holds it weakly. Going away cancels the download and the decoding.
#include <memory>
#include <optional>
#include <vector>

#include "Classes/Models/Album/KPLAlbum.h"
#include "Classes/Models/Photo/KPLPhoto.h"
#include "Classes/controllers/media/KPLPhotogalleryViewController.h"
#include "Classes/views/JXSpinningLabel.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/ui/Label.h"

class KPLAlbumPhotogalleryViewController : public KPLPhotogalleryViewController {
public:
    NS_CLASS_NAME(KPLAlbumPhotogalleryViewController)

    KPLAlbumPhotogalleryViewController();
    ~KPLAlbumPhotogalleryViewController() override;

    const std::shared_ptr<KPLAlbum>& album() const { return album_; }
    // A different album also becomes the screen's title.
    void setAlbum(std::shared_ptr<KPLAlbum> album);
    std::shared_ptr<net::HTTPRequestOperation> downloadOperation() const { return downloadOperation_.lock(); }
    const std::shared_ptr<ns::OperationQueue>& queue();
    std::shared_ptr<ui::Label> errorLabel() const { return errorLabel_.lock(); }
    std::shared_ptr<JXSpinningLabel> loadingLabel() const { return loadingLabel_.lock(); }

    // GET "photos/" of the feed host with "type" "photo", "output" "xml", "step" 9999, "ida" the code.
    static std::optional<net::URLRequest> APIURLRequestForAlbum(const KPLAlbum& album);
    void beginToDownloadAlbum(const std::shared_ptr<KPLAlbum>& album);
    void galleryDownloaderDidFinishWithXML(const ns::Data& data);
    void galleryDownloaderDidFailWithError(const ns::Error& error);
    void beginToDecodeAlbumXML(const ns::Data& data);
    void galleryXMLDecoderDidFinishWithPhotos(const std::optional<std::vector<std::shared_ptr<KPLPhoto>>>& photos);

    void viewDidLoad() override;

private:
    std::shared_ptr<KPLAlbum> album_;
    std::weak_ptr<net::HTTPRequestOperation> downloadOperation_;
    std::shared_ptr<ns::OperationQueue> queue_;
    std::weak_ptr<ui::Label> errorLabel_;
    std::weak_ptr<JXSpinningLabel> loadingLabel_;
};
