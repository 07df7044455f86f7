/*
 * Builds the page that plays one video in the in-app browser, from an address or from a saved
 * state. Both ways in meet in setUpWithVideoURL, which keeps the address, sets the request for it
 * and, off the tablet, adds the Done button. instanceState writes the same key that
 * restoreWithInstanceState reads, so a saved page comes back with its address. The page doesn't
 * close itself: Done only reports to the delegate, and the dismissing is left to it.
 */
#include "Classes/controllers/media/KPLYouTubeVideoViewController.h"

#include "platform/foundation/ClassRegistry.h"
#include "platform/ui/Device.h"

namespace {

// The tablet restores a page from its saved state through the class registry.
const ns::ClassRegistrar<KPLYouTubeVideoViewController> gRegistrar;

}  // namespace

std::shared_ptr<KPLYouTubeVideoViewController> KPLYouTubeVideoViewController::initWithVideoURL(const std::optional<ns::URL>& videoURL) {
    auto page = std::make_shared<KPLYouTubeVideoViewController>();
    // Setup waits until make_shared has returned, because setUpWithVideoURL calls
    // shared_from_this, which needs a shared owner and so can't run in the constructor.
    page->setUpWithVideoURL(videoURL);
    return page;
}

std::shared_ptr<KPLYouTubeVideoViewController> KPLYouTubeVideoViewController::initWithInstanceState(const KPLInstanceState& state) {
    auto page = std::make_shared<KPLYouTubeVideoViewController>();
    if (!page->restoreWithInstanceState(state)) return nullptr;
    return page;
}

void KPLYouTubeVideoViewController::setUpWithVideoURL(const std::optional<ns::URL>& videoURL) {
    setUpWithWebControls(false);
    videoURL__ = videoURL;
    if (videoURL) setRequestToLoad(net::URLRequest(*videoURL));
    setAdvertisingDisabled(false);
    if (!ui::isPad()) {
        // The button belongs to the page's own navigation item, so a strong pointer in its handler
        // would form a cycle and keep the page alive.
        std::weak_ptr<ns::Object> weak = shared_from_this();
        navigationItem()->setLeftBarButtonItem(
            ui::BarButtonItem::initWithBarButtonSystemItem(ui::BarButtonSystemItem::Done, [weak](ui::BarButtonItem&) {
                if (auto self = std::static_pointer_cast<KPLYouTubeVideoViewController>(weak.lock())) self->doneButtonPressed_();
            }));
    }
    setSpinnerStyle(ui::ActivityIndicatorViewStyle::White);
}

bool KPLYouTubeVideoViewController::restoreWithInstanceState(const KPLInstanceState& state) {
    std::optional<ns::URL> url;
    // A missing key or a value that isn't a string leaves the address empty, and the page is then
    // set up with no request.
    if (const ns::Value* address = state.userInfoValue(kVideoURLKey); address && address->string()) {
        url = ns::URL::withString(*address->string());
    }
    setUpWithVideoURL(url);
    return true;
}

KPLYouTubeVideoViewController::~KPLYouTubeVideoViewController() = default;

std::shared_ptr<KPLInstanceState> KPLYouTubeVideoViewController::instanceState() {
    auto state = std::make_shared<KPLInstanceState>();
    state->setInstanceClass(std::string(className()));
    if (videoURL__) state->userInfo()[kVideoURLKey] = ns::Value(videoURL__->absoluteString());
    return state;
}

void KPLYouTubeVideoViewController::layoutMasterBarButtonItem() {
    const auto& item = masterBarButtonItem();
    if (showsMasterBarButtonItem() && item) {
        if (masterBarButtonItemTitle()) item->setTitle(*masterBarButtonItemTitle());
        navigationItem()->setLeftBarButtonItem(item, false);
    } else if (navigationItem()->leftBarButtonItem() && navigationItem()->leftBarButtonItem() == item) {
        navigationItem()->setLeftBarButtonItem(nullptr, false);
    }
}

void KPLYouTubeVideoViewController::doneButtonPressed_() {
    if (auto d = delegate()) d->youTubeVideoViewControllerDidFinish(*this);
}

ui::InterfaceOrientationMask KPLYouTubeVideoViewController::supportedInterfaceOrientations() const {
    return ui::isPad() ? ui::kInterfaceOrientationMaskAll : ui::kInterfaceOrientationMaskAllButUpsideDown;
}

bool KPLYouTubeVideoViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const {
    return ui::isPad() || orientation != ui::InterfaceOrientation::PortraitUpsideDown;
}

void KPLYouTubeVideoViewController::didRotateFromInterfaceOrientation(ui::InterfaceOrientation from) {
    JXWebViewController::didRotateFromInterfaceOrientation(from);
    if (ui::isPad()) layoutMasterBarButtonItem();
}
