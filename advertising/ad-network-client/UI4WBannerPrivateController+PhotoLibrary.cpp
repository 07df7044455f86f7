// Saving an image a landing page asked for into the saved-photos album.
#include "advertising/ad-network-client/UI4WBannerPrivateController.h"
#include "platform/net/PictureAnswer.h"
#include "platform/services/PhotoLibrary.h"

void UI4WBannerPrivateController::fwnprivate_beginPhotoLibrarySave_() {
    std::weak_ptr<UI4WBannerPrivateController> weak = sharedAs<UI4WBannerPrivateController>();
    // Should the run end first, the save is counted lost and its download stops here.
    cameraRollSave_ = svc::PhotoLibrary::sharedInstance()->beginSave([weak] {
        auto self = weak.lock();
        if (!self) return;
        if (self->cameraRollImageDownloader_) self->cameraRollImageDownloader_->cancelDownload();
        self->cameraRollSave_.reset();
    });
}

void UI4WBannerPrivateController::fwnprivate_saveImageToPhotoLibrary_(ns::Data bytes) {
    std::weak_ptr<UI4WBannerPrivateController> weak = sharedAs<UI4WBannerPrivateController>();
    auto address = cameraRollImageDownloader_ ? cameraRollImageDownloader_->urlString() : std::nullopt;
    auto completion = [weak, address = std::move(address)](const std::optional<ns::Error>& error) {
        // Whoever watches the loads hears why a picture that came was not saved.
        auto url = address ? ns::URL::withString(*address) : std::nullopt;
        if (error && url) net::PictureAnswer::noteFailure(*url, svc::PhotoLibrary::whyNotSaved(*error));
        auto self = weak.lock();
        if (self && self->controllerIsActive()) self->imageRequestedByLandingPageDidFinishSavingWithError(error);
    };
    auto save = std::exchange(cameraRollSave_, nullptr);
    if (save) save->write(std::move(bytes), std::move(completion));
    else svc::PhotoLibrary::sharedInstance()->writeImageDataToSavedPhotosAlbum(std::move(bytes), std::move(completion));
}
