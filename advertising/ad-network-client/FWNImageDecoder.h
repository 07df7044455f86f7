#pragma once
// FWNImageDecoder: turns the bytes of a banner image into an FWNImage. A GIF89a file is split into
// its frames, each rebuilt as a one-frame GIF89a document (the file's screen descriptor, the colour
// table that applies to the frame in the place of the global one, the file's first graphic control
// extension, the frame) and decoded by the platform's image decoder; the delays of all graphic
// control extensions add up to the duration. Every other kind of data is decoded as one still image.
//
// Hostile input: every read is checked against the end of the data. A file cut short ends the
// splitting with the frames read so far (a frame cut short is dropped when it does not decode); a
// frame whose screen or image is larger than kMaxFramePixelCount pixels is dropped; no more than
// kMaxFrameCount frames are kept, and frames stop once their pixels together would pass
// cg::Image::kMaxPixelCount. A delay of 0 is kept as 0.
//
// One decoding at a time per decoder; any thread.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "advertising/ad-network-client/FWNImage.h"
#include "platform/foundation/Value.h"

class FWNImageDecoder {
public:
    static constexpr std::uint64_t kMaxFramePixelCount = 4'000'000;
    static constexpr std::size_t kMaxFrameCount = 1000;

    // Never nil. With `compressed`, each frame after the first is drawn over the frame before it.
    std::shared_ptr<FWNImage> imageWithData(const ns::Data& data, bool compressed);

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
    ns::Data frameHeader_;
    std::vector<std::uint16_t> delays_;
    std::vector<ns::Data> frames_;
};
