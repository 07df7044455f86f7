/*
 * Loads a text ad and shows it as a button filling the view. A request turns the delegate's
 * answers into a query, and the answer ends in loaded or fail, which report back to the delegate.
 * Without a live delegate a request stops before it is counted or cancels anything. text_ stays
 * empty until an ad arrives and gates both taps and the printout.
 */
#include "platform/services/AdMarvelView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/net/URLConnection.h"
#include "platform/services/AdServerRequest.h"
#include "platform/services/Location.h"
#include "platform/services/AdButton.h"
#include "platform/ui/ScreenPrinter.h"

namespace svc {

std::shared_ptr<AdMarvelView> AdMarvelView::createAdMarvelViewWithDelegate(const std::shared_ptr<AdMarvelViewDelegate>& delegate) {
    auto view = std::make_shared<AdMarvelView>();
    view->setDelegate(delegate);
    return view;
}

AdMarvelView::AdMarvelView() = default;

AdMarvelView::~AdMarvelView() {
    if (connection_) connection_->cancel();
}

void AdMarvelView::getAdWithNotification() {
    auto d = delegate();
    if (!d) return;
    ++requestCount_;
    // Done before the ids are checked, so a request refused below still ends the one in progress.
    if (connection_) connection_->cancel();
    connection_.reset();
    auto partner = d->partnerId(*this);
    auto site = d->siteId(*this);
    setFrame(d->adViewFrame(*this));
    // Cleared first, or the lat and lon of an earlier request would linger once location is
    // switched off.
    lastQuery_.clear();
    lastQuery_["test"] = ns::Value(d->testingEnabled(*this) ? "1" : "0");
    if (partner) lastQuery_["partner"] = ns::Value(*partner);
    if (site) lastQuery_["site"] = ns::Value(*site);
    if (d->locationServicesEnabled(*this)) {
        if (auto location = d->locationObject(*this)) {
            lastQuery_["lat"] = ns::Value(location->coordinate().latitude);
            lastQuery_["lon"] = ns::Value(location->coordinate().longitude);
        }
    }
    std::weak_ptr<ns::Object> weak = weak_from_this();
    // lastQuery_ is already filled here: with partner "p1" and no site it keeps test and partner,
    // though nothing is sent.
    if (!partner || partner->empty() || !site || site->empty()) {
        // The SDK refuses a request it cannot place, on the next turn like any answer.
        ns::RunLoop::main().perform([weak] {
            if (auto self = std::static_pointer_cast<AdMarvelView>(weak.lock())) self->fail();
        });
        return;
    }
    connection_ = requestAdServer(kAdMarvelAdServerAddress, lastQuery_, [weak](ns::Result<ns::Value> answer) {
        auto self = std::static_pointer_cast<AdMarvelView>(weak.lock());
        if (!self) return;
        // Dropped before the delegate is called, so a new request started from its callback keeps
        // its own connection.
        self->connection_.reset();
        if (!answer) {
            self->fail();
            return;
        }
        self->loaded(*answer);
    });
}

void AdMarvelView::fail() {
    if (auto d = delegate()) d->getAdFailed(*this);
}

void AdMarvelView::loaded(const ns::Value& ad) {
    const std::string* text = ad["text"].string();
    // A failed answer leaves the previous text and button in place.
    if (!text || text->empty()) {
        fail();
        return;
    }
    text_ = *text;
    if (!adButton_) {
        adButton_ = makeAdButton(bounds(), text_, [weak = weak_from_this()] {
            if (auto self = std::static_pointer_cast<AdMarvelView>(weak.lock())) self->tapAd();
        });
        addSubview(adButton_);
    }
    // The button is reused for later ads, so it must follow the frame and text of the latest
    // request.
    adButton_->setFrame(bounds());
    adButton_->setTitle(text_, ui::kControlStateNormal);
    if (auto d = delegate()) d->getAdSucceeded(*this);
}

void AdMarvelView::tapAd() {
    if (text_.empty()) return;
    // Keeps the view alive if the delegate releases it during the click callback.
    auto keep = weak_from_this().lock();
    if (auto d = delegate()) d->adDidClick(*this);
}

void AdMarvelView::describe(ui::ScreenDescription& out) const {
    if (text_.empty()) return;
    out.line("AdMarvel banner");
    ui::ScreenDescription::Indent indent(out);
    out.describeSubviews(*this);
}

}  // namespace svc
