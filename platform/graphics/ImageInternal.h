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

struct PixelSize {
    int width = 0;
    int height = 0;
};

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

// The size an image of width x height is kept at under the limits' box (see ImageDecodingLimits);
// nullopt when it is kept whole.
std::optional<PixelSize> reducedSize(std::uint64_t width, std::uint64_t height, const ImageDecodingLimits& limits);
// The smallest of 1, 2, 4 and 8 (the reductions libjpeg offers) that divides width x height,
// rounded up, within `limit` pixels; 0 when none does.
unsigned reductionWithin(std::uint64_t width, std::uint64_t height, std::uint64_t limit);

// Where a decoder hands an image's rows, top to bottom, as they come, instead of making its bitmap.
class RowSink {
public:
    virtual ~RowSink() = default;
    // Before the first row: the size of the rows to come. False stops the decode.
    virtual bool begin(PixelSize) { return true; }
    // The next row: the image's width in RGBA pixels. False stops the decode (the sink says why).
    virtual bool addRow(const std::uint8_t* rgba) = 0;
};

// Reduces an image fed to it row by row, top to bottom, to a smaller size: each pixel of the result
// is the average of the source pixels that fall in it, their colour weighted by their alpha (a
// clear pixel lends no colour). Holds one row of sums, never the source.
class RowReducer final : public RowSink {
public:
    RowReducer(PixelSize source, PixelSize target);
    // The next source row: source.width RGBA pixels.
    bool addRow(const std::uint8_t* rgba) override;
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
// The error of data that is no PNG, JPEG or GIF.
ns::Error unknownFormatError(const ns::Data& data);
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
// its box, reduced to it. With a sink (and limits without a box), the rows go to the sink as they
// come, and the bitmap answered has the size they had and no pixels.
ns::Result<Bitmap> decodeJPEG(const ns::Data& data, const ImageDecodingLimits& limits, RowSink* sink = nullptr);
// The first frame on its logical screen. With `canvasIsWorkingMemory`, its whole canvas is reserved
// from the budget, as for a frame that is reduced (the caller holds it only for a while).
ns::Result<Bitmap> decodeGIF(const ns::Data& data, const ImageDecodingLimits& limits, bool canvasIsWorkingMemory = false);
struct GIFFrameBitmap {
    Bitmap bitmap;
    double delay = 0;
};
ns::Result<std::vector<GIFFrameBitmap>> decodeGIFFrames(const ns::Data& data, bool firstOnly, const ImageDecodingLimits& limits,
                                                        bool canvasIsWorkingMemory = false);
// The PNG's rows (see decodeRows).
ns::Result<PixelSize> decodePNGRows(const ns::Data& data, const ImageDecodingLimits& limits, RowSink& sink);
// A whole bitmap's rows handed to the sink (begin included); cancelled when it stops.
ns::Result<void> feedRows(const Bitmap& bitmap, RowSink& sink);
// The picture of PNG, JPEG or GIF bytes at its whole size (a JPEG above the limit's pixel count at
// 1/2 to 1/8), its rows handed to the sink top to bottom; the box of the limits is not looked at.
// What a decode must hold whole (a progressive JPEG's coefficients, an interlaced PNG's or a GIF's
// bitmap) is reserved from the budget. Answers the size of the rows, or why there are none or not
// all (kImageErrorCancelled when the sink stopped it).
ns::Result<PixelSize> decodeRows(const ns::Data& data, const ImageDecodingLimits& limits, RowSink& sink);

ns::Result<ns::Data> encodePNG(int width, int height, const std::vector<std::uint8_t>& rgba);

}  // namespace detail
}  // namespace cg
