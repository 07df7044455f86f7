#pragma once
// JXKMediaAsset and its refinements JXKMediaImageAsset, JXKMediaVideoAsset and JXKMediaAudioAsset:
// what an item of the media gallery (thumbnails grid, carousel) provides. These are protocols:
// abstract interfaces that a class adopts next to its ns::Object base
// (`class KPLNewsPhoto : public ns::Object, public JXKMediaImageAsset`); the refinements inherit
// JXKMediaAsset virtually, so one class may adopt several of them.
//
// Optional methods have defaults that behave as "not implemented":
// - `mediaThumbnail` and `mediaFullImage` answer std::nullopt when not implemented; an implementation
//   answers a (possibly null) image, and the gallery then takes that answer, even null, instead of
//   loading `mediaThumbnailURL` / `mediaURL`.
// - `mediaThumbnailURL`, `mediaURL` and `mediaCaption` answer nil (nothing is loaded or shown).
// - `isEqualToMediaAsset` answers true for the same object only.
// - `mediaDuration` answers -1, the value for a missing duration.
//
// Threads: the gallery reads assets on the main thread; an asset answers from its own state.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/URL.h"

namespace cg {
class Image;
}

// What an asset is, and so how the gallery shows it.
enum JXKMediaAssetKind : std::int64_t {
    JXKMediaAssetKindNone = 0,          // no badge, plain carousel cell; counted as nothing
    JXKMediaAssetKindImage = 1,         // zoomable image; `mediaURL` is the full image
    JXKMediaAssetKindVideo = 2,         // video badge; `mediaURL` is a playable movie
    JXKMediaAssetKindYouTubeVideo = 3,  // video badge; `mediaURL` is a video page whose stream is extracted
    JXKMediaAssetKindAudio = 4,         // audio badge; `mediaURL` is a playable audio
};

class JXKMediaAsset {
public:
    virtual ~JXKMediaAsset() = default;

    virtual JXKMediaAssetKind mediaKind() const = 0;

    // Not implemented: std::nullopt. Implemented: the thumbnail itself (null: none), and no
    // thumbnail URL is loaded.
    virtual std::optional<std::shared_ptr<cg::Image>> mediaThumbnail() const { return std::nullopt; }
    // The thumbnail's address (remote or a file URL), used when `mediaThumbnail` is not implemented.
    virtual std::optional<ns::URL> mediaThumbnailURL() const { return std::nullopt; }
    // The full image of an image asset, the movie or audio of kinds 2 and 4, the page of kind 3.
    virtual std::optional<ns::URL> mediaURL() const { return std::nullopt; }
    // Identity when the gallery looks an asset up in its list.
    virtual bool isEqualToMediaAsset(const JXKMediaAsset& other) const { return this == &other; }
    // The caption shown over the carousel page.
    virtual std::optional<std::string> mediaCaption() const { return std::nullopt; }

protected:
    JXKMediaAsset() = default;
    JXKMediaAsset(const JXKMediaAsset&) = default;
    JXKMediaAsset& operator=(const JXKMediaAsset&) = default;
};

class JXKMediaImageAsset : public virtual JXKMediaAsset {
public:
    // Not implemented: std::nullopt. Implemented: the full image itself (null: none), and
    // `mediaURL` is not loaded.
    virtual std::optional<std::shared_ptr<cg::Image>> mediaFullImage() const { return std::nullopt; }
};

class JXKMediaVideoAsset : public virtual JXKMediaAsset {
public:
    // Seconds; shown as a clock text when above -0.00001. -1: no duration.
    virtual double mediaDuration() const { return -1; }
};

class JXKMediaAudioAsset : public virtual JXKMediaAsset {
public:
    // Seconds; shown as a clock text when above -0.00001. -1: no duration.
    virtual double mediaDuration() const { return -1; }
};

// The assets a gallery shows, in display order; a page's or thumbnail's index is the asset's index.
using JXKMediaAssetList = std::vector<std::shared_ptr<JXKMediaAsset>>;

// The index the gallery answers for "no such asset" (the platform's not-found value).
inline constexpr long JXKMediaAssetIndexNotFound = 0x7fffffff;

// Whether a duration is shown on the thumbnail (a missing one is -1).
inline bool JXKMediaDurationIsShown(double seconds) { return seconds > -0.00001; }
