// Saving an image a landing page asked for into the saved-photos album.
#include "advertising/ad-network-client/UI4WBannerPrivateController.h"
#include "platform/services/PhotoLibrary.h"

void UI4WBannerPrivateController::fwnprivate_saveImageToPhotoLibrary_(ns::Data bytes) {
    std::weak_ptr<UI4WBannerPrivateController> weak = sharedAs<UI4WBannerPrivateController>();
    svc::PhotoLibrary::sharedInstance()->writeImageDataToSavedPhotosAlbum(std::move(bytes), [weak](const std::optional<ns::Error>& error) {
        auto self = weak.lock();
        if (self && self->controllerIsActive()) self->imageRequestedByLandingPageDidFinishSavingWithError(error);
    });
}
