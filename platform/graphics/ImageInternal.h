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

bool looksLikePNG(const ns::Data& data);
bool looksLikeJPEG(const ns::Data& data);
bool looksLikeGIF(const ns::Data& data);

ns::Result<Bitmap> decodePNG(const ns::Data& data);
ns::Result<Bitmap> decodeJPEG(const ns::Data& data);
// The first frame on its logical screen.
ns::Result<Bitmap> decodeGIF(const ns::Data& data);
struct GIFFrameBitmap {
    Bitmap bitmap;
    double delay = 0;
};
ns::Result<std::vector<GIFFrameBitmap>> decodeGIFFrames(const ns::Data& data, bool firstOnly);

ns::Result<ns::Data> encodePNG(int width, int height, const std::vector<std::uint8_t>& rgba);

}  // namespace detail
}  // namespace cg
