#pragma once
// The pages of the media carousel, one class per kind of medium. The carousel makes and recycles
// them through its grid (recycle identifier: the class name) and sets their insets, overlay,
// caption, images and media addresses; the cells know nothing of the carousel.
//
// - JXKMediaCarouselCellView_: a still image fitted and centred in the cell's insets, a spinner,
//   a text said when the medium could not be loaded, and an overlay holding the caption in a
//   translucent strip at the bottom.
// - JXKMediaCarouselImageCellView_: the page of a photo (nothing more).
// - JXKMediaCarouselPlayerCellView_: a movie player below the overlay for videos and audios (an
//   audio gets a 40-point bar), its own tap detection from touches its caller feeds, the caption
//   strip at the top.
// - JXKMediaCarouselYouTubeCellView_: a video page: the extracted stream in the player, or the
//   page's embed in a web view when no stream was found.
//
// Make cells with `initWithFrame<Cell>(frame, identifier)`: the set-up calls the class's own
// caption style. Main thread only. Cleaning a player cell up (when it leaves the screen) stops and
// drops its player, and empties and drops its web view.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Date.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextMetrics.h"
#include "toolkit/grid/JXKRecyclable.h"
#include "toolkit/media-gallery/JXKMediaAsset.h"

namespace svc {
class MoviePlayerController;
enum class MovieSourceType;
}  // namespace svc
namespace ui {
class WebView;
}

class JXKMediaCarouselCellView_ : public JXKRecyclableView {
protected:
    // Only `initWithFrame` makes a cell: the set-up it runs builds the image view, the spinner and
    // the overlay that every method uses.
    struct Made_ {
        explicit Made_() = default;
    };

public:
    NS_CLASS_NAME(JXKMediaCarouselCellView_)
    static constexpr double kOverlayAnimationDuration = 0.3;

    template <class Cell>
    static std::shared_ptr<Cell> initWithFrame(cg::Rect frame, std::optional<std::string> recycleIdentifier) {
        auto cell = std::make_shared<Cell>(Made_{}, frame);
        cell->setRecycleIdentifier(std::move(recycleIdentifier));
        static_cast<JXKMediaCarouselCellView_*>(cell.get())->commonInitialization_();
        return cell;
    }
    JXKMediaCarouselCellView_(Made_, cg::Rect frame) : JXKRecyclableView(frame) {}

    const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<ui::ActivityIndicatorView>& activityIndicator() const { return activityIndicator_; }
    const std::shared_ptr<ui::View>& overlayView() const { return overlayView_; }
    const std::shared_ptr<ui::View>& captionLabelContainer() const { return captionLabelContainer_; }
    const std::shared_ptr<ui::Label>& captionLabel() const { return captionLabel_; }
    const std::shared_ptr<JXKMediaAsset>& mediaAsset() const { return mediaAsset_; }
    void setMediaAsset(std::shared_ptr<JXKMediaAsset> asset) { mediaAsset_ = std::move(asset); }

    // The area in which media are placed.
    cg::EdgeInsets insets() const { return insets_; }
    virtual void setInsets(cg::EdgeInsets insets) { insets_ = insets; }

    // The still image, fitted and centred at the next layout; nil clears it.
    void setCenteredImage(std::shared_ptr<cg::Image> image);
    void setNeedsImageCentering();
    // The image's size fitted in the insets, centred; the zero rect without an image.
    cg::Rect centeredImageFrame() const;
    void centerImage();

    cg::EdgeInsets overlayViewInsets() const { return overlayViewInsets_; }
    // Unchanged insets do nothing; else the overlay moves (0.3 s when animated).
    void setOverlayViewInsets(cg::EdgeInsets insets, bool animated);
    cg::Rect overlayViewFrame() const;
    bool isOverlayViewHidden() const { return overlayViewHidden_; }
    // Only the overlay's alpha changes; it stays in the tree.
    void setOverlayViewHidden(bool hidden, bool animated);
    // A text of at least one character shows the strip; nil or empty hides it.
    void setCaptionText(const std::optional<std::string>& text);
    // Said in the middle of the page when its medium could not be loaded: a text stops the spinner
    // and shows; nil or empty hides it.
    void setLoadingFailureText(const std::optional<std::string>& text);
    const std::shared_ptr<ui::Label>& loadingFailureLabel() const { return loadingFailureLabel_; }

    // The caption's style and strip, per class.
    virtual cg::Rect captionLabelContainerFrameWithText(const std::string& text) const;
    virtual unsigned captionLabelContainerAutoresizingMask() const;
    virtual ui::Font captionFont() const { return ui::Font::boldSystemFontOfSize(12); }
    virtual ui::LineBreakMode captionLineBreakMode() const { return ui::LineBreakMode::WordWrap; }

    void layoutSubviews() override;
    // The image by name, the spinner, the caption and the player or page below it.
    void describe(ui::ScreenDescription& out) const override;

protected:
    virtual void commonInitialization_();
    // The caption's line of the printout, when the overlay and its strip show a text.
    void describeCaption_(ui::ScreenDescription& out) const;

private:
    std::shared_ptr<ui::ImageView> imageView_;
    std::shared_ptr<ui::ActivityIndicatorView> activityIndicator_;
    std::shared_ptr<ui::View> overlayView_;
    std::shared_ptr<ui::View> captionLabelContainer_;
    std::shared_ptr<ui::Label> captionLabel_;
    std::shared_ptr<ui::Label> loadingFailureLabel_;
    cg::EdgeInsets insets_;
    cg::EdgeInsets overlayViewInsets_;
    std::shared_ptr<JXKMediaAsset> mediaAsset_;
    bool needsToCenterImage_ = false;
    bool overlayViewHidden_ = false;
    bool needsCaptionLayout_ = false;
    cg::Rect lastCaptionFrame_;
};

class JXKMediaCarouselImageCellView_ : public JXKMediaCarouselCellView_ {
public:
    NS_CLASS_NAME(JXKMediaCarouselImageCellView_)
    using JXKMediaCarouselCellView_::JXKMediaCarouselCellView_;
};

class JXKMediaCarouselPlayerCellView_ : public JXKMediaCarouselCellView_ {
public:
    NS_CLASS_NAME(JXKMediaCarouselPlayerCellView_)
    static constexpr double kTapMaximumDuration = 0.9;
    static constexpr cg::Float kAudioBarHeight = 40;

    using JXKMediaCarouselCellView_::JXKMediaCarouselCellView_;
    ~JXKMediaCarouselPlayerCellView_() override;

    const std::shared_ptr<svc::MoviePlayerController>& moviePlayer() const { return moviePlayer_; }
    virtual bool detectsTaps() const { return detectsTaps_; }
    void setDetectsTaps(bool detects) { detectsTaps_ = detects; }
    std::function<void()> tapHandler;

    // Plays the address in the cell's player (made on first use, reused after), prepared, without
    // autoplay; a nil address does nothing. Taps are detected for every kind but audio.
    void setMediaURL(const std::optional<ns::URL>& url, JXKMediaAssetKind kind);
    // Stops and drops the player; no taps, no handler.
    virtual void cleanup();
    virtual void didTapCell();

    // The finger on the cell: one touch that neither moves nor is cancelled, lifted within 0.9 s, is
    // a tap. On the device the player's view swallows touches, so the cell reads them itself; the
    // host here delivers no touches to views, so only a caller of these methods feeds them.
    void touchesBegan(const ui::Touches& touches);
    void touchesMoved(const ui::Touches& touches);
    void touchesEnded(const ui::Touches& touches);
    void touchesCancelled(const ui::Touches& touches);

    void setInsets(cg::EdgeInsets insets) override;
    cg::Rect captionLabelContainerFrameWithText(const std::string& text) const override;
    unsigned captionLabelContainerAutoresizingMask() const override;

    cg::Rect playerFrameForKind_(JXKMediaAssetKind kind) const;
    static svc::MovieSourceType movieSourceTypeFromMediaURL_(const ns::URL& url);

protected:
    void commonInitialization_() override;
    // Removes the player's view and drops the player.
    void dropMoviePlayer_();
    JXKMediaAssetKind lastKind_ = JXKMediaAssetKindNone;

private:
    std::shared_ptr<svc::MoviePlayerController> moviePlayer_;
    bool detectsTaps_ = false;
    std::optional<ns::Date> touchesBeganDate_;
    bool touchesMoved_ = false;
    bool touchesCancelled_ = false;
};

class JXKMediaCarouselYouTubeCellView_ : public JXKMediaCarouselPlayerCellView_ {
public:
    NS_CLASS_NAME(JXKMediaCarouselYouTubeCellView_)
    using JXKMediaCarouselPlayerCellView_::JXKMediaCarouselPlayerCellView_;

    const std::shared_ptr<ui::WebView>& webView() const { return webView_; }
    bool usingWebView() const { return usingWebView_; }

    // NO: the stream address in the player; YES: the page's embed in the web view (reloaded only
    // for a new address). A nil address does nothing.
    void setMediaURL(const std::optional<ns::URL>& url, bool inWebView);
    cg::Rect youTubeFrame_() const;
    // The embed page of an address for a frame; the address is escaped for the attribute.
    static std::string embedHTML_(const ns::URL& url, cg::Rect frame);

    bool detectsTaps() const override { return JXKMediaCarouselPlayerCellView_::detectsTaps() && !usingWebView_; }
    void cleanup() override;
    void setInsets(cg::EdgeInsets insets) override;
    void layoutSubviews() override;
    // The embed reads as the page it shows (the web view's printout knows no embeds).
    void describe(ui::ScreenDescription& out) const override;

protected:
    void commonInitialization_() override;

private:
    std::shared_ptr<ui::WebView> webView_;
    bool usingWebView_ = false;
    cg::Rect lastYouTubeFrame_;
    std::optional<ns::URL> lastURL_;
};
