/*
 * Builds a loading sheet in code and reveals its web content only when that has loaded. The
 * constructor lays out the subviews for the given frame and leaves later size changes to their
 * autoresizing masks. initWithFrame then connects the web view's delegate, whose load callback
 * fades the web view in, and the destructor undoes that connection.
 */
#include "advertising/ad-network-client/FWNLoadingView.h"

#include <cmath>

#include "advertising/ad-network-client/UI4WBannerPrivateController.h"
#include "platform/ui/Device.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

FWNLoadingView::FWNLoadingView(cg::Rect frame) : ui::View(frame) {
    cg::Float width = frame.size.width;
    cg::Float height = frame.size.height;
    setBackgroundColor(cg::Color::white());
    setOpaque(true);

    webView_ = std::make_shared<ui::WebView>(cg::Rect{0, 0, width, height});
    webView_->setUserInteractionEnabled(false);
    webView_->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleHeight);
    // Clear and not opaque, so the white sheet and the gradient behind show through wherever the
    // page draws nothing.
    webView_->setOpaque(false);
    webView_->setBackgroundColor(cg::Color::clear());
    webView_->setAlpha(0);

    spinner_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
    cg::Rect spinnerFrame = spinner_->frame();
    // Rounded so that the spinner sits on whole points: a width of 321 with a spinner 20 wide
    // gives 150.5, which becomes 151.
    spinnerFrame.origin = {std::round((width - spinnerFrame.size.width) / 2), std::round((height - spinnerFrame.size.height) / 2)};
    spinner_->setFrame(spinnerFrame);
    spinner_->setAutoresizingMask(ui::kAutoresizingFlexibleLeftMargin | ui::kAutoresizingFlexibleRightMargin |
                                  ui::kAutoresizingFlexibleTopMargin | ui::kAutoresizingFlexibleBottomMargin);
    spinner_->setHidesWhenStopped(true);
    spinner_->startAnimating();

    // The pad takes the double-size image even at scale 1, but the height is halved only above
    // scale 1.1. An image 40 high is thus shown 40 high on a pad at scale 1 and 20 high on a
    // screen at scale 2. If the image is missing, the height is 0 and the gradient takes no room.
    bool twice = ui::Screen::mainScreen().scale() > 1.1 || ui::isPad();
    auto gradientImage = UI4WBannerPrivateController::fwnprivate_bundledImageNamed_(
        twice ? "FWNLoadingView_topGradient@2x" : "FWNLoadingView_topGradient", "png");
    cg::Float gradientHeight = gradientImage ? gradientImage->size().height : 0;
    if (gradientImage && ui::Screen::mainScreen().scale() > 1.1) gradientHeight /= 2;
    auto gradient = std::make_shared<ui::ImageView>(cg::Rect{0, 0, width, gradientHeight});
    gradient->setImage(gradientImage);
    gradient->setContentMode(ui::ContentMode::ScaleToFill);
    gradient->setAutoresizingMask(ui::kAutoresizingFlexibleWidth);

    auto label = std::make_shared<ui::Label>(cg::Rect{});
    label->setText("ad by 4Wnet");
    label->setBackgroundColor(cg::Color::clear());
    label->setOpaque(false);
    label->setTextColor(cg::Color::white(0.667f));
    label->setFont(ui::Font::systemFontOfSize(11));
    // Needs the text and font set first, and the origin below needs the size it yields. In a 320 x
    // 480 frame a 60 x 14 label lands at (255, 461), 5 points from the right and bottom edges.
    label->sizeToFit();
    cg::Rect labelFrame = label->frame();
    labelFrame.origin = {width - labelFrame.size.width - 5, height - labelFrame.size.height - 5};
    label->setFrame(labelFrame);
    label->setAutoresizingMask(ui::kAutoresizingFlexibleLeftMargin | ui::kAutoresizingFlexibleTopMargin);

    // Later subviews lie on top, so the spinner and the label stay visible over the loaded page.
    addSubview(gradient);
    addSubview(webView_);
    addSubview(spinner_);
    addSubview(label);
}

std::shared_ptr<FWNLoadingView> FWNLoadingView::initWithFrame(cg::Rect frame) {
    auto view = std::make_shared<FWNLoadingView>(frame);
    view->webView_->setDelegate(view);
    return view;
}

FWNLoadingView::~FWNLoadingView() {
    // The delegate goes first, so that stopping the load cannot call back into a view that is
    // being destroyed.
    webView_->setDelegate(nullptr);
    webView_->stopLoading();
}

void FWNLoadingView::webViewDidFinishLoad(ui::WebView&) {
    // The animation holds its own reference to the web view and does not use this object.
    auto web = webView_;
    ui::View::animate(0.2, [web] { web->setAlpha(1); });
}
