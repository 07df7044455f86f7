#pragma once
// Private glue of cg::Image: one decoder per format, sharing the error helpers and the pixel limit.
#include <cstdint>
#include <optional>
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

// Decoded pixels before they become an Image; the source size is the image's before any reduction
// (its scale shrinks by as much as its longer side).
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    int sourceWidth = 0;
    int sourceHeight = 0;
    // The working memory of a bitmap decoded whole to be reduced, given back once it is.
    DecodingMemoryBudget::Reservation working;
};

struct PixelSize {
    int width = 0;
    int height = 0;
};
// The size an image of width x height is kept at under the limits' box (see ImageDecodingLimits);
// nullopt when it is kept whole.
std::optional<PixelSize> reducedSize(std::uint64_t width, std::uint64_t height, const ImageDecodingLimits& limits);

// Reduces an image fed to it row by row, top to bottom, to a smaller size: each pixel of the result
// is the average of the source pixels that fall in it, their colour weighted by their alpha (a
// clear pixel lends no colour). Holds one row of sums, never the source.
class RowReducer {
public:
    RowReducer(PixelSize source, PixelSize target);
    // The next source row: source.width RGBA pixels.
    void addRow(const std::uint8_t* rgba);
    // The result, once every source row came.
    Bitmap take();

private:
    void flushRow();
    PixelSize source_;
    PixelSize target_;
    int sourceRow_ = 0;
    int targetRow_ = 0;
    std::vector<int> column_;             // the target column of each source column
    std::vector<std::uint64_t> sums_;     // per target pixel: red, green and blue times alpha, alpha, count
    Bitmap result_;
};
// A whole decoded bitmap reduced to `target`.
Bitmap reduceBitmap(const Bitmap& bitmap, PixelSize target);

ns::Error imageError(std::int64_t code, std::string description);
// An error unless width x height is positive and within Image::kMaxPixelCount.
ns::Result<void> checkPixelCount(std::uint64_t width, std::uint64_t height);
// An error unless width x height is positive, within Image::kMaxPixelCount and `limit`, and no
// more than `dataLength` bytes can hold (see Image).
ns::Result<void> checkDeclaredSize(std::uint64_t width, std::uint64_t height, std::uint64_t limit, std::size_t dataLength);
// The `bytes` a decode of the width x height image holds beside its result, reserved from the
// shared DecodingMemoryBudget (waiting for other decodes to give theirs back) until the reservation
// goes; an error when no budget can hold them, or as the budget refuses (cancelled through the
// limits). `what` names the image ("interlaced PNG image").
ns::Result<DecodingMemoryBudget::Reservation> reserveWorkingMemory(std::uint64_t bytes, std::uint64_t width, std::uint64_t height,
                                                                   const std::string& what, const ImageDecodingLimits& limits);

bool looksLikePNG(const ns::Data& data);
bool looksLikeJPEG(const ns::Data& data);
bool looksLikeGIF(const ns::Data& data);

ns::Result<Bitmap> decodePNG(const ns::Data& data, const ImageDecodingLimits& limits);
// The PNG's size from its header, checked as decodePNG checks it; `rgba` stays empty.
ns::Result<Bitmap> readPNGHeader(const ns::Data& data, const ImageDecodingLimits& limits);
// A JPEG too large for the limit's pixel count comes at 1/2, 1/4 or 1/8 of its size; one larger than
// its box, reduced to it.
ns::Result<Bitmap> decodeJPEG(const ns::Data& data, const ImageDecodingLimits& limits);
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
