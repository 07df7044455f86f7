// Saving an image a landing page asked for.
#include "advertising/ad-network-client/UI4WBannerPrivateController.h"
#include "platform/dispatch/Queue.h"

void UI4WBannerPrivateController::fwnprivate_saveImageToPhotoLibrary_(const std::shared_ptr<cg::Image>&) {
    // No photo library on this platform yet: the save fails, later, as a refused write would.
    std::weak_ptr<UI4WBannerPrivateController> weak = sharedAs<UI4WBannerPrivateController>();
    dispatch::Queue::main()->async([weak] {
        auto self = weak.lock();
        if (self && self->controllerIsActive()) {
            self->imageRequestedByLandingPageDidFinishSavingWithError(
                ns::Error::withDescription("ALAssetsLibraryErrorDomain", -3311, "The photo library is not available."));
        }
    });
}
