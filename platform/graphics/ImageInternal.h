#pragma once
// Private glue of cg::Image: one decoder per format, sharing the error helpers and the pixel limit.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/foundation/Result.h"
#include "platform/graphics/Image.h"

namespace cg {

struct ImageAccess {
    static void setFormat(Image& image, Image::Format format) { image.format_ = format; }
    // Makes `image` (of the PNG's size, no pixels yet) decode `png` when its pixels are first read.
    static void decodeOnFirstUse(Image& image, ns::Data png) {
        image.decodesOnFirstUse_ = true;
        image.undecoded_ = std::make_shared<const ns::Data>(std::move(png));
    }
};

namespace detail {

// Decoded pixels before they become an Image.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

ns::Error imageError(std::int64_t code, std::string description);
// An error unless width x height is positive and within Image::kMaxPixelCount.
ns::Result<void> checkPixelCount(std::uint64_t width, std::uint64_t height);
// An error unless width x height is positive, within Image::kMaxPixelCount and `limit`, and no
// more than `dataLength` bytes can hold (see Image).
ns::Result<void> checkDeclaredSize(std::uint64_t width, std::uint64_t height, std::uint64_t limit, std::size_t dataLength);

bool looksLikePNG(const ns::Data& data);
bool looksLikeJPEG(const ns::Data& data);
bool looksLikeGIF(const ns::Data& data);

ns::Result<Bitmap> decodePNG(const ns::Data& data, const ImageDecodingLimits& limits);
// The PNG's size from its header, checked as decodePNG checks it; `rgba` stays empty.
ns::Result<Bitmap> readPNGHeader(const ns::Data& data, const ImageDecodingLimits& limits);
// A JPEG too large for the limit comes at a reduced size: `reduction` is then 2, 4 or 8.
ns::Result<Bitmap> decodeJPEG(const ns::Data& data, const ImageDecodingLimits& limits, int& reduction);
// The first frame on its logical screen.
ns::Result<Bitmap> decodeGIF(const ns::Data& data, const ImageDecodingLimits& limits);
struct GIFFrameBitmap {
    Bitmap bitmap;
    double delay = 0;
};
ns::Result<std::vector<GIFFrameBitmap>> decodeGIFFrames(const ns::Data& data, bool firstOnly, const ImageDecodingLimits& limits);

ns::Result<ns::Data> encodePNG(int width, int height, const std::vector<std::uint8_t>& rgba);

}  // namespace detail
}  // namespace cg
