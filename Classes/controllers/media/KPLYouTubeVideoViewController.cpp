#include "Classes/controllers/media/KPLYouTubeVideoViewController.h"

#include "platform/ui/Device.h"

std::shared_ptr<KPLYouTubeVideoViewController> KPLYouTubeVideoViewController::initWithVideoURL(const std::optional<ns::URL>& videoURL) {
    auto page = std::make_shared<KPLYouTubeVideoViewController>();
    page->setUpWithWebControls(false);
    page->videoURL__ = videoURL;
    if (videoURL) page->setRequestToLoad(net::URLRequest(*videoURL));
    page->setAdvertisingDisabled(false);
    if (!ui::isPad()) {
        std::weak_ptr<ns::Object> weak = page;
        page->navigationItem()->setLeftBarButtonItem(
            ui::BarButtonItem::initWithBarButtonSystemItem(ui::BarButtonSystemItem::Done, [weak](ui::BarButtonItem&) {
                if (auto self = std::static_pointer_cast<KPLYouTubeVideoViewController>(weak.lock())) self->doneButtonPressed_();
            }));
    }
    page->setSpinnerStyle(ui::ActivityIndicatorViewStyle::White);
    return page;
}

std::shared_ptr<KPLYouTubeVideoViewController> KPLYouTubeVideoViewController::initWithInstanceState(KPLInstanceState& state) {
    std::optional<ns::URL> url;
    if (state.hasUserInfo()) {
        auto& info = state.userInfo();
        auto found = info.find(kVideoURLKey);
        if (found != info.end()) {
            if (const auto* text = found->second.string()) url = ns::URL::withString(*text);
        }
    }
    return initWithVideoURL(url);
}

KPLYouTubeVideoViewController::~KPLYouTubeVideoViewController() { setMasterBarButtonItemTitle(std::nullopt); }

std::shared_ptr<KPLInstanceState> KPLYouTubeVideoViewController::instanceState() const {
    auto state = std::make_shared<KPLInstanceState>();
    state->setInstanceClass(std::string(className()));
    if (videoURL__) state->userInfo()[kVideoURLKey] = ns::Value(videoURL__->absoluteString());
    return state;
}

void KPLYouTubeVideoViewController::setMasterBarButtonItemTitle(std::optional<std::string> title) {
    masterBarButtonItemTitle_ = std::move(title);
    if (masterBarButtonItem_) masterBarButtonItem_->setTitle(masterBarButtonItemTitle_.value_or(""));
}

void KPLYouTubeVideoViewController::layoutMasterBarButtonItem() {
    if (!masterBarButtonItem_) return;
    masterBarButtonItem_->setTitle(masterBarButtonItemTitle_.value_or(""));
    navigationItem()->setLeftBarButtonItem(masterBarButtonItem_, false);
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
