#pragma once
// FWNLoadingView: the view over a 4Wnet landing page while it loads: a white sheet with a spinner,
// a gradient at the top, the line "ad by 4Wnet", and a small web view that shows the loading (or
// error) template of the "Ad4Wnet" bundle and fades in once its page has loaded. It is the delegate
// of its own web view. Main thread only.
#include <memory>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/WebView.h"

class FWNLoadingView : public ui::View, public ui::WebViewDelegate {
public:
    NS_CLASS_NAME(FWNLoadingView)
    // Use `initWithFrame` (the web view's delegate needs the shared object).
    static std::shared_ptr<FWNLoadingView> initWithFrame(cg::Rect frame);
    explicit FWNLoadingView(cg::Rect frame);
    ~FWNLoadingView() override;

    const std::shared_ptr<ui::WebView>& webView() const { return webView_; }
    const std::shared_ptr<ui::ActivityIndicatorView>& spinner() const { return spinner_; }

    void webViewDidFinishLoad(ui::WebView&) override;

private:
    std::shared_ptr<ui::WebView> webView_;
    std::shared_ptr<ui::ActivityIndicatorView> spinner_;
};
