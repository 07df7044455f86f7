#pragma once
// FWNImageDecoder: turns the bytes of a banner image into an FWNImage. A GIF89a file is split into
// its frames, each rebuilt as a one-frame GIF89a document (the file's screen descriptor, the colour
// table that applies to the frame in the place of the global one, the graphic control extension
// that precedes the frame in the file, the frame) and decoded by the platform's image decoder; the
// delays of all graphic control extensions add up to the duration (of a file the decoding limits
// cut, the delays of the frames kept). Every other kind of data is decoded as one still image.
//
// Hostile input: every read is checked against the end of the data. A file cut short ends the
// splitting with the frames read so far (a frame cut short is dropped when it does not decode); a
// frame whose screen or image is larger than kMaxFramePixelCount pixels is dropped; no more than
// kMaxFrameCount frames are kept. The decoding limits bound the pixels of the still image, or of
// all frames together, and so the work of decoding and composing them: a banner's image never
// needs more than kBannerDecodingLimits; frames also stop once their pixels together pass what the
// file's bytes could pack into one image. A delay of 0 is kept as 0.
//
// One decoding at a time per decoder; any thread.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "advertising/ad-network-client/FWNImage.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"

class FWNImageDecoder {
public:
    static constexpr std::uint64_t kMaxFramePixelCount = 4'000'000;
    static constexpr std::size_t kMaxFrameCount = 1000;
    // A banner is a few hundred points wide and some tens high, drawn at scale 1: a million pixels
    // holds sixty frames of a 320 x 50 banner.
    static constexpr cg::ImageDecodingLimits kBannerDecodingLimits{1'000'000};

    // Never nil. With `compressed`, each frame after the first is drawn over the frame before it.
    std::shared_ptr<FWNImage> imageWithData(const ns::Data& data, bool compressed,
                                            cg::ImageDecodingLimits limits = kBannerDecodingLimits);

    static bool isAnimatedGIFData_(const ns::Data& data);
    // Splits the GIF89a data into frame documents and delays (kept until the next decoding).
    void decodeGIF(const ns::Data& data);
    std::size_t frameCount() const { return frames_.size(); }
    const std::vector<std::uint16_t>& delays() const { return delays_; }
    // A copy of one frame document; nil past the end.
    std::optional<ns::Data> getFrameAsDataAtIndex(std::size_t index) const;
    // That document decoded, or nil.
    std::shared_ptr<cg::Image> getFrameAsImageAtIndex(std::size_t index) const;
    // `image` drawn over `previous`, at the size of `image`.
    static std::shared_ptr<cg::Image> overlapImage(const cg::Image& image, const cg::Image& previous);

private:
    bool GIFGetBytes(std::size_t length);
    bool GIFSkipBytes(std::size_t length);
    // Each returns false when the data ended inside what it read.
    bool GIFReadExtensions();
    bool GIFReadDescriptor();

    const ns::Data* data_ = nullptr;
    std::size_t position_ = 0;
    ns::Data buffer_;
    ns::Data screen_;
    ns::Data globalColorTable_;
    bool globalColorTableFlag_ = false;
    int globalSizeCode_ = 0;
    bool globalSortFlag_ = false;
    // The graphic control extension read since the last image, for the next one.
    ns::Data pendingGraphicControl_;
    std::vector<std::uint16_t> delays_;
    std::vector<ns::Data> frames_;
    // The delay of each frame document's own graphic control extension (0 without one).
    std::vector<std::uint16_t> frameDelays_;
};
