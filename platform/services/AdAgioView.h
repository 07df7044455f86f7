#pragma once
// svc::AdAgioView: the ad view of the AdAgio network's SDK, as far as the application's banner
// controller needs it: a view with a delegate, so that the delegate of an expanded AdAgio view can
// be kept alive. The network's own behaviour (loading, expanding, its callbacks) comes with the
// advertising stand-ins; here the delegate protocol has only no-op defaults.
// Main thread only.
#include <memory>

#include "platform/ui/View.h"

namespace svc {

class AdAgioView;

class AdAgioViewDelegate {
public:
    virtual ~AdAgioViewDelegate() = default;
};

class AdAgioView : public ui::View {
public:
    NS_CLASS_NAME(AdAgioView)
    using ui::View::View;
    // Held weakly, as the SDK does.
    void setDelegate(const std::shared_ptr<AdAgioViewDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<AdAgioViewDelegate> delegate() const { return delegate_.lock(); }

private:
    std::weak_ptr<AdAgioViewDelegate> delegate_;
};

}  // namespace svc
