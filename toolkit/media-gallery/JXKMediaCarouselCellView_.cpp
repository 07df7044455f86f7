/*
 * Builds the cells of a media carousel: a centred image, a movie or audio player, and a video page
 * shown either in a web view or in that player. commonInitialization_ creates the shared subviews
 * and has to run before the setters and layout, which use them without a null check. Image and
 * caption setters only store the content and request layout; layoutSubviews then computes the
 * frames. Before a player cell takes another item, cleanup drops its player, web view and tap
 * handler.
 */
#include "toolkit/media-gallery/JXKMediaCarouselCellView_.h"

#include <cmath>
#include <cstdio>

#include "platform/graphics/Image.h"
#include "platform/services/MoviePlayerController.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScreenPrinter.h"
#include "platform/ui/WebView.h"
#include "toolkit/utilities/JXK.h"

namespace {

constexpr unsigned kFlexibleSize = ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleHeight;

cg::Rect insetBy(cg::Rect rect, cg::EdgeInsets insets) { return cg::insetRect(rect, insets); }

// The format (ours, with two float conversions) filled with two sizes.
std::string formatted(const char* format, double a, double b) {
    // The first call only measures. The string gets one extra byte for the terminator that the
    // second call writes, and the resize cuts it off again. For a width of 320 and a height of 180
    // the embed's size attributes take 24 characters, so 25 are allocated.
    const int length = std::snprintf(nullptr, 0, format, a, b);
    if (length <= 0) return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, a, b);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// Text safe inside a double-quoted HTML attribute.
std::string escapedAttribute(std::string_view text) {
    // Each input character is replaced once and the output is never scanned again, so the
    // ampersand that starts an entity is not itself escaped.
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace

// --- Common cell ---------------------------------------------------------------------------------

void JXKMediaCarouselCellView_::commonInitialization_() {
    // The order of the addSubview calls sets the stacking: image at the bottom, then the overlay
    // with its caption, the spinner, and the failure label on top. Subclasses insert their player
    // or page just below the overlay.
    imageView_ = std::make_shared<ui::ImageView>(bounds());
    addSubview(imageView_);

    overlayView_ = std::make_shared<ui::View>(overlayViewFrame());
    overlayView_->setBackgroundColor(cg::Color::clear());
    // The overlay covers the content, so it must not take the touches meant for the player or the
    // page beneath it.
    overlayView_->setUserInteractionEnabled(false);
    overlayView_->setAutoresizingMask(kFlexibleSize);
    addSubview(overlayView_);

    lastCaptionFrame_ = cg::kRectZero;
    captionLabelContainer_ = std::make_shared<ui::View>(captionLabelContainerFrameWithText(""));
    captionLabelContainer_->setBackgroundColor(cg::Color::white(0, 0.4f));
    captionLabelContainer_->setAutoresizingMask(captionLabelContainerAutoresizingMask());
    overlayView_->addSubview(captionLabelContainer_);
    // This inset of 6 and 2 matches the one used to measure the text in
    // captionLabelContainerFrameWithText; change both together or the text no longer fits its
    // strip.
    captionLabel_ = std::make_shared<ui::Label>(captionLabelContainer_->bounds().insetBy(6, 2));
    captionLabel_->setBackgroundColor(cg::Color::clear());
    captionLabel_->setFont(captionFont());
    captionLabel_->setLineBreakMode(captionLineBreakMode());
    captionLabel_->setNumberOfLines(0);
    captionLabel_->setTextColor(cg::Color::white(0.95f, 1));
    captionLabel_->setAutoresizingMask(kFlexibleSize);
    captionLabelContainer_->addSubview(captionLabel_);
    // Hides the strip until there is a caption. It uses the label and its container, so both must
    // exist by now.
    setCaptionText(std::nullopt);

    activityIndicator_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::White);
    activityIndicator_->setHidesWhenStopped(true);
    activityIndicator_->stopAnimating();
    activityIndicator_->setFrame(JXK::rect(activityIndicator_->frame(), JXKGeometricTransformCenter, bounds()));
    activityIndicator_->setAutoresizingMask(ui::kAutoresizingFlexibleLeftMargin | ui::kAutoresizingFlexibleRightMargin |
                                            ui::kAutoresizingFlexibleTopMargin | ui::kAutoresizingFlexibleBottomMargin);
    addSubview(activityIndicator_);

    loadingFailureLabel_ = std::make_shared<ui::Label>(bounds().insetBy(20, 0));
    loadingFailureLabel_->setBackgroundColor(cg::Color::clear());
    loadingFailureLabel_->setTextColor(cg::Color::white(0.95f, 1));
    loadingFailureLabel_->setTextAlignment(ui::TextAlignment::Center);
    loadingFailureLabel_->setNumberOfLines(0);
    loadingFailureLabel_->setAutoresizingMask(kFlexibleSize);
    loadingFailureLabel_->setHidden(true);
    addSubview(loadingFailureLabel_);
}

// Nil and empty text both hide the label. Showing a failure also stops the spinner, but clearing
// the failure does not start it again.
void JXKMediaCarouselCellView_::setLoadingFailureText(const std::optional<std::string>& text) {
    const bool shows = text && !text->empty();
    loadingFailureLabel_->setText(shows ? *text : "");
    loadingFailureLabel_->setHidden(!shows);
    if (shows) activityIndicator_->stopAnimating();
}

void JXKMediaCarouselCellView_::setCenteredImage(std::shared_ptr<cg::Image> image) {
    imageView_->setImage(std::move(image));
    setNeedsImageCentering();
}

// Only marks the work: the image view keeps its old frame until the next layout pass, so several
// changes before that pass cost one centring.
void JXKMediaCarouselCellView_::setNeedsImageCentering() {
    needsToCenterImage_ = true;
    setNeedsLayout();
}

cg::Rect JXKMediaCarouselCellView_::centeredImageFrame() const {
    const auto& image = imageView_->image();
    // A missing or zero-sized image has no proportions to fit, so the image view collapses to an
    // empty frame.
    if (!image || image->size() == cg::kSizeZero) return cg::kRectZero;
    return JXK::rect(cg::Rect(cg::kPointZero, image->size()), JXKGeometricTransformAspectFit, insetBy(bounds(), insets_));
}

void JXKMediaCarouselCellView_::centerImage() { imageView_->setFrame(centeredImageFrame()); }

cg::Rect JXKMediaCarouselCellView_::overlayViewFrame() const { return insetBy(bounds(), overlayViewInsets_); }

void JXKMediaCarouselCellView_::setOverlayViewInsets(cg::EdgeInsets insets, bool animated) {
    if (insets == overlayViewInsets_) return;
    overlayViewInsets_ = insets;
    // The animation block holds the overlay and its target frame by value, so it does not need the
    // cell itself. The new insets are stored first because overlayViewFrame reads them.
    auto overlay = overlayView_;
    const cg::Rect frame = overlayViewFrame();
    ui::View::animate(animated ? kOverlayAnimationDuration : 0, 0, ui::kAnimationOptionAllowUserInteraction,
                      [overlay, frame] { overlay->setFrame(frame); }, nullptr);
}

void JXKMediaCarouselCellView_::setOverlayViewHidden(bool hidden, bool animated) {
    overlayViewHidden_ = hidden;
    auto overlay = overlayView_;
    // Hiding works through the alpha so that it can fade; the overlay's own hidden flag is not
    // touched, and describeCaption_ tests the alpha for that reason.
    ui::View::animate(animated ? kOverlayAnimationDuration : 0, 0, ui::kAnimationOptionAllowUserInteraction,
                      [overlay, hidden] { overlay->setAlpha(hidden ? 0 : 1); }, nullptr);
}

// New text changes the strip's height, so it requests a layout. Empty text only hides the strip,
// whose frame no longer matters.
void JXKMediaCarouselCellView_::setCaptionText(const std::optional<std::string>& text) {
    captionLabel_->setText(text.value_or(""));
    if (text && !text->empty()) {
        captionLabelContainer_->setHidden(false);
        needsCaptionLayout_ = true;
        setNeedsLayout();
    } else {
        captionLabelContainer_->setHidden(true);
    }
}

cg::Rect JXKMediaCarouselCellView_::captionLabelContainerFrameWithText(const std::string& text) const {
    const cg::Rect overlay = overlayView_ ? overlayView_->bounds() : overlayViewFrame();
    if (text.empty()) return overlay;
    // The text may take at most half of the overlay's height. In an overlay of 320 by 480 it is
    // measured in 308 by 236; text 40 high gives a strip 44 high, the 4 being the two vertical
    // insets, placed at y 436 so that it ends at the bottom edge.
    const cg::Rect space = cg::Rect(overlay.origin.x, overlay.origin.y, overlay.width(), overlay.height() / 2).insetBy(6, 2);
    const cg::Size measured = ui::TextMetrics::sizeOfText(text, captionFont(), space.size, captionLineBreakMode());
    const cg::Float height = measured.height + 4;
    return cg::Rect(overlay.origin.x, overlay.height() - height, overlay.width(), height);
}

unsigned JXKMediaCarouselCellView_::captionLabelContainerAutoresizingMask() const {
    // The flexible top margin keeps the strip at the bottom when the overlay changes height.
    return ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleTopMargin;
}

void JXKMediaCarouselCellView_::layoutSubviews() {
    JXKRecyclableView::layoutSubviews();
    if (needsToCenterImage_) {
        needsToCenterImage_ = false;
        centerImage();
    }
    // The caption is measured again when its text changed, or when something else moved or resized
    // the strip since the last pass, such as the overlay's autoresizing. A new width can wrap the
    // text differently, so the old height cannot be kept.
    if (!needsCaptionLayout_ && captionLabelContainer_->frame() == lastCaptionFrame_) return;
    captionLabelContainer_->setFrame(captionLabelContainerFrameWithText(captionLabel_->text()));
    needsCaptionLayout_ = false;
    // Records the frame just set, so the next pass finds no difference and skips the measuring.
    lastCaptionFrame_ = captionLabelContainer_->frame();
}

void JXKMediaCarouselCellView_::describe(ui::ScreenDescription& out) const {
    if (const auto& image = imageView_->image()) {
        const std::string name = ui::nameOfImage(image.get());
        out.line(name.empty() ? "[image]" : "[image " + name + "]");
    }
    // The player or the page, then the spinner and the caption strip.
    for (const auto& child : subviews()) {
        // The image is already written above and the caption follows below, so describing these
        // two here would print them twice.
        if (child == imageView_ || child == overlayView_) continue;
        out.describeView(*child);
    }
    describeCaption_(out);
}

void JXKMediaCarouselCellView_::describeCaption_(ui::ScreenDescription& out) const {
    if (overlayView_->alpha() > 0.01f && !captionLabelContainer_->isHidden() && !captionLabel_->text().empty()) {
        out.line("caption " + ui::ScreenDescription::quote(captionLabel_->text()));
    }
}

// --- Player cell ---------------------------------------------------------------------------------

JXKMediaCarouselPlayerCellView_::~JXKMediaCarouselPlayerCellView_() {
    // Playback ends with the cell even when cleanup was not called.
    if (moviePlayer_) moviePlayer_->stop();
}

void JXKMediaCarouselPlayerCellView_::commonInitialization_() {
    JXKMediaCarouselCellView_::commonInitialization_();
    // No taps are detected until setMediaURL brings in something other than audio.
    detectsTaps_ = false;
}

cg::Rect JXKMediaCarouselPlayerCellView_::playerFrameForKind_(JXKMediaAssetKind kind) const {
    cg::Rect frame = insetBy(bounds(), insets());
    // Audio gets a bar centred vertically instead of the whole area: half of the surplus height is
    // cut from the top and half from the bottom, which leaves exactly kAudioBarHeight.
    if (kind == JXKMediaAssetKindAudio) frame = frame.insetBy(0, (frame.height() - kAudioBarHeight) / 2);
    return frame;
}

svc::MovieSourceType JXKMediaCarouselPlayerCellView_::movieSourceTypeFromMediaURL_(const ns::URL& url) {
    return url.isFileURL() ? svc::MovieSourceType::File : svc::MovieSourceType::Unknown;
}

void JXKMediaCarouselPlayerCellView_::setMediaURL(const std::optional<ns::URL>& url, JXKMediaAssetKind kind) {
    // A nil address leaves the current player and its content as they are; cleanup is what removes
    // them.
    if (!url) return;
    lastKind_ = kind;
    if (moviePlayer_) {
        // The player is kept for a new item, and its content is replaced only when the address
        // differs, so setting the same address again does not reload it.
        if (moviePlayer_->contentURL() != url) moviePlayer_->setContentURL(url);
    } else {
        moviePlayer_ = svc::MoviePlayerController::initWithContentURL(url);
        moviePlayer_->setShouldAutoplay(false);
        moviePlayer_->setControlStyle(svc::MovieControlStyle::Embedded);
        moviePlayer_->view()->setClipsToBounds(false);
        moviePlayer_->view()->setAutoresizingMask(kFlexibleSize | ui::kAutoresizingFlexibleTopMargin |
                                                  ui::kAutoresizingFlexibleBottomMargin);
        // Below the overlay, so that the caption stays visible over the movie.
        insertSubviewBelow(moviePlayer_->view(), overlayView().get());
    }
    // Set on each call, not just at creation, because a kept player may change from video to audio
    // and so from the full area to the bar.
    moviePlayer_->view()->setFrame(playerFrameForKind_(kind));
    moviePlayer_->setMovieSourceType(movieSourceTypeFromMediaURL_(*url));
    detectsTaps_ = kind != JXKMediaAssetKindAudio;
    moviePlayer_->prepareToPlay();
}

void JXKMediaCarouselPlayerCellView_::dropMoviePlayer_() {
    if (!moviePlayer_) return;
    moviePlayer_->stop();
    moviePlayer_->view()->removeFromSuperview();
    moviePlayer_ = nullptr;
}

// Resets only what this class adds. The image, the caption and the failure text are left alone, so
// the next user of the cell has to set or clear them.
void JXKMediaCarouselPlayerCellView_::cleanup() {
    lastKind_ = JXKMediaAssetKindNone;
    dropMoviePlayer_();
    detectsTaps_ = false;
    // Releases whatever the handler captured, and a late touch finds nothing to call.
    tapHandler = nullptr;
}

void JXKMediaCarouselPlayerCellView_::didTapCell() {
    if (tapHandler) tapHandler();
}

void JXKMediaCarouselPlayerCellView_::touchesBegan(const ui::Touches& touches) {
    if (!detectsTaps() || touches.size() != 1) return;
    touchesMoved_ = false;
    touchesCancelled_ = false;
    // The start time doubles as the sign that a touch is being followed; touchesEnded does nothing
    // without it.
    touchesBeganDate_ = ns::Date::now();
}

void JXKMediaCarouselPlayerCellView_::touchesMoved(const ui::Touches&) { touchesMoved_ = true; }

void JXKMediaCarouselPlayerCellView_::touchesCancelled(const ui::Touches&) { touchesCancelled_ = true; }

void JXKMediaCarouselPlayerCellView_::touchesEnded(const ui::Touches&) {
    // Any movement or cancellation since the touch began rules out a tap, however short the touch
    // was.
    if (!detectsTaps() || touchesMoved_ || touchesCancelled_ || !touchesBeganDate_) return;
    const double held = ns::Date::now().timeIntervalSinceReferenceDate() - touchesBeganDate_->timeIntervalSinceReferenceDate();
    // Cleared before the handler runs, so one touch gives at most one tap. A hold of exactly
    // kTapMaximumDuration is already too long.
    touchesBeganDate_.reset();
    if (held < kTapMaximumDuration) didTapCell();
}

void JXKMediaCarouselPlayerCellView_::setInsets(cg::EdgeInsets insets) {
    // The base class must store the insets first, because playerFrameForKind_ reads them. The last
    // kind is passed along so that an audio bar stays a bar.
    JXKMediaCarouselCellView_::setInsets(insets);
    if (moviePlayer_) moviePlayer_->view()->setFrame(playerFrameForKind_(lastKind_));
}

cg::Rect JXKMediaCarouselPlayerCellView_::captionLabelContainerFrameWithText(const std::string& text) const {
    cg::Rect frame = JXKMediaCarouselCellView_::captionLabelContainerFrameWithText(text);
    // Keeps the size measured by the base class but moves the strip to the top left corner of the
    // overlay. The autoresizing mask below has to agree: its flexible bottom margin holds the
    // strip at the top.
    frame.origin = cg::kPointZero;
    return frame;
}

unsigned JXKMediaCarouselPlayerCellView_::captionLabelContainerAutoresizingMask() const {
    return ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleBottomMargin;
}

// --- Video-page cell -----------------------------------------------------------------------------

void JXKMediaCarouselYouTubeCellView_::commonInitialization_() {
    JXKMediaCarouselPlayerCellView_::commonInitialization_();
    lastYouTubeFrame_ = youTubeFrame_();
}

cg::Rect JXKMediaCarouselYouTubeCellView_::youTubeFrame_() const { return insetBy(bounds(), insets()); }

std::string JXKMediaCarouselYouTubeCellView_::embedHTML_(const ns::URL& url, cg::Rect frame) {
    // The address sits in a double-quoted attribute, so it is escaped first; a quote in it would
    // otherwise end the attribute. The size is written in whole points and stays fixed in the
    // page, which is why layoutSubviews has to update it later.
    return "<html><head><style type=\"text/css\">             body {background-color:transparent;color:white;}</style>"
           "             </head><body style=\"margin:0\">             <embed id=\"yt\" src=\"" +
           escapedAttribute(url.absoluteString()) +
           "\" type=\"application/x-shockwave-flash\"             " +
           formatted("width=\"%0.0f\" height=\"%0.0f\"", frame.width(), frame.height()) + "></embed></body></html>";
}

void JXKMediaCarouselYouTubeCellView_::setMediaURL(const std::optional<ns::URL>& url, bool inWebView) {
    if (!url) return;
    usingWebView_ = inWebView;
    if (inWebView) {
        if (url != lastURL_) {
            const cg::Rect frame = youTubeFrame_();
            if (webView_) {
                webView_->setFrame(frame);
            } else {
                webView_ = std::make_shared<ui::WebView>(frame);
                webView_->setAutoresizingMask(kFlexibleSize);
                webView_->setOpaque(false);
                webView_->setBackgroundColor(cg::Color::clear());
                // The cell holds a player or a web view, never both: the player goes when the web
                // view is created, and the other branch removes the web view.
                dropMoviePlayer_();
                insertSubviewBelow(webView_, overlayView().get());
            }
            // The page is loaded with this size already in it, so layoutSubviews need not run its
            // script until the frame changes.
            lastYouTubeFrame_ = frame;
            // The web view is transparent, so an image left behind it would show through.
            imageView()->setImage(nullptr);
            webView_->loadHTMLString(embedHTML_(*url, frame), std::nullopt);
        }
    } else {
        JXKMediaCarouselPlayerCellView_::setMediaURL(url, JXKMediaAssetKindYouTubeVideo);
        if (webView_) {
            webView_->removeFromSuperview();
            webView_ = nullptr;
        }
    }
    lastURL_ = url;
}

void JXKMediaCarouselYouTubeCellView_::cleanup() {
    JXKMediaCarouselPlayerCellView_::cleanup();
    usingWebView_ = false;
    lastYouTubeFrame_ = cg::kRectZero;
    lastURL_.reset();
    if (webView_) {
        // Replaces the page before the web view is let go, so the embedded movie does not stay
        // loaded if something else still holds the view.
        webView_->loadHTMLString("<html></html>", std::nullopt);
        webView_->removeFromSuperview();
        webView_ = nullptr;
    }
}

void JXKMediaCarouselYouTubeCellView_::setInsets(cg::EdgeInsets insets) {
    JXKMediaCarouselPlayerCellView_::setInsets(insets);
    if (usingWebView_ && webView_) {
        // This resizes only the web view. The embed inside it follows in the requested layout
        // pass, which still finds the old frame in lastYouTubeFrame_.
        webView_->setFrame(youTubeFrame_());
        setNeedsLayout();
    }
}

void JXKMediaCarouselYouTubeCellView_::describe(ui::ScreenDescription& out) const {
    if (!usingWebView_ || !webView_ || !lastURL_) {
        JXKMediaCarouselPlayerCellView_::describe(out);
        return;
    }
    // In web view mode the page is described by its address alone; the spinner and the failure
    // text are not listed.
    out.line("embedded video page <" + lastURL_->absoluteString() + ">");
    describeCaption_(out);
}

void JXKMediaCarouselYouTubeCellView_::layoutSubviews() {
    JXKMediaCarouselPlayerCellView_::layoutSubviews();
    if (!usingWebView_ || !webView_) return;
    const cg::Rect frame = youTubeFrame_();
    // The script runs only after a change of frame. If the area turns from 320 by 480 into 480 by
    // 320, the embed gets width 480 and height 320; without this it would keep the size written
    // into the page.
    if (frame == lastYouTubeFrame_) return;
    lastYouTubeFrame_ = frame;
    // The script text is also a format string: its two conversions take the width and the height,
    // and any other percent sign added to it would have to be doubled.
    webView_->stringByEvaluatingJavaScriptFromString(formatted(
        "                (function (width, height) {                    var embed = document.getElementsByTagName('embed')[0];"
        "                    embed.width = width;                    embed.height = height;                })(%.0f, %.0f);"
        "            ",
        frame.width(), frame.height()));
}
