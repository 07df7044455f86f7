/*
 * Passes the host's calls to the private controller made in initWithType, and gives a neutral
 * answer (null, 0, false or no value) when there is none. The shorter initWithType overloads fill
 * in defaults and end in the seven-argument one, the one place where the two objects are linked.
 * The destructor undoes that link and then ends the private controller.
 */
#include "advertising/ad-network-client/UI4WBannerController.h"

#include "advertising/ad-network-client/UI4WBannerPrivateController.h"

std::shared_ptr<UI4WBannerController> UI4WBannerController::initWithType(UI4WBannerType type, std::int32_t adid,
                                                                         std::optional<std::string> reference,
                                                                         std::optional<std::string> domain, bool adultAd,
                                                                         std::int32_t adBuffer, std::vector<std::string> keywords) {
    auto controller = std::make_shared<UI4WBannerController>();
    // The facade is returned even when this yields null, so a caller that wants to detect an
    // unknown type must test privateController() or view(), not the returned pointer.
    controller->privateController_ = UI4WBannerPrivateController::initWithType(type, adid, std::move(reference), std::move(domain),
                                                                               adultAd, adBuffer, std::move(keywords));
    // The back link is made from the shared pointer, so it has to wait until the facade exists and
    // is owned by one.
    if (controller->privateController_) controller->privateController_->setPublicController(controller);
    return controller;
}

std::shared_ptr<UI4WBannerController> UI4WBannerController::initWithType(UI4WBannerType type, std::int32_t adid,
                                                                         std::optional<std::string> reference,
                                                                         std::optional<std::string> domain, bool adultAd,
                                                                         std::int32_t adBuffer) {
    return initWithType(type, adid, std::move(reference), std::move(domain), adultAd, adBuffer, {});
}

std::shared_ptr<UI4WBannerController> UI4WBannerController::initWithType(UI4WBannerType type, std::int32_t adid,
                                                                         std::optional<std::string> reference,
                                                                         std::optional<std::string> domain, bool adultAd) {
    // 10 is the top of the buffer's 2..10 range, so the clamp leaves it unchanged.
    return initWithType(type, adid, std::move(reference), std::move(domain), adultAd, 10, {});
}

UI4WBannerController::~UI4WBannerController() {
    if (!privateController_) return;
    // The link goes first, so that nothing run by fwnprivate_end_ is handed a facade already being
    // destroyed.
    privateController_->setPublicController({});
    // An explicit end is needed because privateController() shares ownership: a caller may still
    // hold the private controller, and releasing the member would then not stop it.
    privateController_->fwnprivate_end_();
}

std::shared_ptr<ui::View> UI4WBannerController::view() { return privateController_ ? privateController_->view() : nullptr; }

std::shared_ptr<UI4WBannerDelegate> UI4WBannerController::delegate() const {
    return privateController_ ? privateController_->delegate() : nullptr;
}
// Without a private controller the delegate is dropped, and delegate() goes on returning null.
void UI4WBannerController::setDelegate(std::weak_ptr<UI4WBannerDelegate> delegate) {
    if (privateController_) privateController_->setDelegate(std::move(delegate));
}
UI4WBannerAnimation UI4WBannerController::enterAnimation() const {
    // 0 is also a real animation (brightening in place), so it does not tell the caller that the
    // private controller is absent.
    return privateController_ ? privateController_->bannerEnteringAnimation() : 0;
}
void UI4WBannerController::setEnterAnimation(UI4WBannerAnimation animation) {
    if (privateController_) privateController_->setBannerEnteringAnimation(animation);
}
UI4WBannerAnimation UI4WBannerController::exitAnimation() const {
    return privateController_ ? privateController_->bannerExitingAnimation() : 0;
}
void UI4WBannerController::setExitAnimation(UI4WBannerAnimation animation) {
    if (privateController_) privateController_->setBannerExitingAnimation(animation);
}
std::optional<std::string> UI4WBannerController::inMobiSiteID() const {
    // No value means either that no identifier is set or that there is no private controller.
    return privateController_ ? privateController_->inMobiSiteID() : std::nullopt;
}
void UI4WBannerController::setInMobiSiteID(std::optional<std::string> siteID) {
    if (privateController_) privateController_->setInMobiSiteID(std::move(siteID));
}
void UI4WBannerController::setAdBackgroundColor(std::optional<cg::Color> color) {
    if (privateController_) privateController_->setAdBackgroundColor(std::move(color));
}
void UI4WBannerController::setBackviewTransparent(bool transparent) {
    if (privateController_) privateController_->setBackviewTransparent(transparent);
}
void UI4WBannerController::refreshAd() {
    if (privateController_) privateController_->refreshAd();
}
void UI4WBannerController::refreshAdWithDomain(std::optional<std::string> domain) {
    if (privateController_) privateController_->refreshAdWithDomain(std::move(domain));
}
void UI4WBannerController::allowAdVisualization() {
    if (privateController_) privateController_->allowAdVisualization();
}
// The order of the operands matters: the null test guards the call, and without a private
// controller the answer is false.
bool UI4WBannerController::hasValidAd() const { return privateController_ && privateController_->isAdValid(); }
void UI4WBannerController::setAdRotationTime(int frequency, UI4WBannerAnimation entering, UI4WBannerAnimation exiting) {
    if (privateController_) privateController_->setAdRotationTime(frequency, entering, exiting);
}
// The codes differ from those of the ad rotation: 0 here means a change of text every 20 s, while
// 0 for the ad rotation means that the ad never expires.
void UI4WBannerController::setMessageRotationTime(int frequency) {
    if (privateController_) privateController_->setMessageRotationTime(frequency);
}
void UI4WBannerController::setKeywords(std::vector<std::string> keywords) {
    if (privateController_) privateController_->setKeywords(std::move(keywords));
}
// The fallback 0 is also the code for an ad that never expires, so the two cases look alike.
int UI4WBannerController::adRotation() const { return privateController_ ? privateController_->adRotationFrequency() : 0; }
// Passes the frequency alone, where setAdRotationTime passes both animations along with it.
void UI4WBannerController::setAdRotation(int frequency) {
    if (privateController_) privateController_->setAdRotationFrequency(frequency);
}
