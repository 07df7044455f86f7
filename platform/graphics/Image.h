#pragma once
// cg::Image: an immutable bitmap with a size in points and a scale (pixels per point), decoded from
// PNG (libpng), JPEG (libjpeg) or GIF (giflib) bytes, or made from RGBA pixels; encodes to PNG.
//
// Keeps of the original: decoding from data and from a file (a file name ending in "@2x" gives
// scale 2), size in points, scale, the PNG representation, nil for data that is not an image.
// Differs: pixels are always 8-bit RGBA, not premultiplied, rows top to bottom; decoding failures
// can also be had as an ns::Error (decode). A GIF gives its first frame; all frames with their
// delays come from framesWithGIFData. Left out: orientation, resizable caps, template rendering,
// other formats.
//
// Safety: the size a header declares is checked before any pixel memory is allocated: against
// kMaxPixelCount, against the caller's limit (ImageDecodingLimits: a thumbnail never needs more than
// a few megapixels), and against the data's length (more pixels than kMaxPixelsPerByte per byte of
// data, beyond kPixelsFreeOfDataLength, cannot be packed by any of the three formats: such a header
// lies). A refused image is an error (kImageErrorTooLarge), decoded in one buffer at most; truncated
// or corrupt data (including a JPEG cut short) is an error, never a crash. What a decoder holds
// for the whole image beside the bitmap it makes (a progressive JPEG keeps every coefficient of the
// whole image, whatever the size it is decoded at; an image reduced after a whole decode holds its
// whole bitmap) comes out of one budget shared by every decode of the process
// (DecodingMemoryBudget): the trade-off is time for memory - a large decode waits for another to end
// rather than both holding their working memory at once, so that photos of up to 24 megapixels show
// while the pictures' whole-image working memory never exceeds one budget's worth; only a decode that
// no budget can hold is refused (kImageErrorTooLarge), before anything that large is allocated.
// Outside the budget, each decode under way holds, besides the bitmap it makes: its rows - one row
// of the image in RGBA, plus, for a JPEG, libjpeg's strips of a few rows and its tables, at most
// 16 MiB (the bound the library is given beyond the budget's bytes; a few rows of a photo take far
// less) - and, for a reduced image, one row of sums of the reduced width.
// Threads: decoding and reading may happen on any thread; an Image never changes after creation.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/DecodingMemoryBudget.h"
#include "platform/graphics/Geometry.h"

namespace cg {

inline constexpr const char* kImageErrorDomain = "KPLImageErrorDomain";
enum ImageErrorCode : std::int64_t {
    kImageErrorUnknownFormat = 1,  // no PNG, JPEG or GIF signature (an HTML page, zero bytes)
    kImageErrorCorrupt = 2,        // the signature is right but the data is broken or cut short
    kImageErrorTooLarge = 3,       // more pixels, or more memory to decode, than allowed
    kImageErrorEncoding = 4,       // the PNG encoder failed
    kImageErrorFile = 5,           // the file could not be read
    kImageErrorCancelled = 6,      // the decode was cancelled while it waited for working memory
};

class Image;

// What one decode may make. A JPEG larger than maxPixelCount is decoded at 1/2, 1/4 or 1/8 of its
// size when that brings it within, and a PNG is made at that same size, reduced row by row (its
// size in points stays: the scale shrinks by as much); any other image above it (a GIF, or a PNG
// or JPEG not within at 1/8) is refused.
//
// With a box (boxPixelWidth and boxPixelHeight both positive: the pixels of the place the image is
// shown at), an image larger than needed to fill the box with its aspect kept is reduced while it
// is decoded to the least size that still fills it, and at most to kMaxBoxMultiple times the box's
// pixels (a very long image), but never by more than its shorter side allows (a strip one pixel
// thick is kept whole). Only the number of pixels changes: the colours are those of the whole
// decode, and the size in points stays (the scale shrinks by as much as the longer side). A JPEG is
// decoded at the nearest eighth above, a PNG row by row, so neither needs its full bitmap; a GIF
// and an interlaced PNG are decoded whole and then reduced.
struct ImageDecodingLimits {
    std::uint64_t maxPixelCount = 40'000'000;
    int boxPixelWidth = 0;
    int boxPixelHeight = 0;

    static constexpr std::uint64_t kMaxBoxMultiple = 4;
    // Raised by the loader that wants the decode stopped while it waits for working memory (see
    // DecodingMemoryBudget); not owned: it outlives the decode. Null: never cancelled.
    const DecodingCancellation* cancellation = nullptr;
    // The limits with the box that `size` points take at `scale` pixels a point.
    ImageDecodingLimits boxedTo(Size size, float scale) const;
};

// One frame of an animated GIF: the frame drawn alone at its place on a clear canvas of the
// animation's logical screen size, and its delay in seconds (the file's hundredths / 100; 0 when
// the frame has none).
struct ImageFrame {
    std::shared_ptr<Image> image;
    double delay = 0;
};

class Image : public ns::Object {
public:
    NS_CLASS_NAME(UIImage)

    static constexpr std::uint64_t kMaxPixelCount = ImageDecodingLimits{}.maxPixelCount;
    // The most pixels a byte of data may declare, and the pixels any data may declare whatever its
    // length (deflate, LZW and Huffman coding of a flat image stay below about 8000 pixels a byte).
    static constexpr std::uint64_t kMaxPixelsPerByte = 8192;
    static constexpr std::uint64_t kPixelsFreeOfDataLength = 262'144;

    enum class Format { PNG, JPEG, GIF };

    // Decoded image or nil.
    static std::shared_ptr<Image> imageWithData(const ns::Data& data, float scale = 1, ImageDecodingLimits limits = {});
    // Decoded image or the reason it is none.
    static ns::Result<std::shared_ptr<Image>> decode(const ns::Data& data, float scale = 1, ImageDecodingLimits limits = {});
    // When an image's pixels are decoded.
    enum class Decoding {
        Now,
        // A PNG's header is read and checked now, its pixels the first time something reads them
        // (a picture that is only shown by name is never decoded), as the device decodes a named
        // image when it is first drawn. For the program's own resources: a PNG whose body turns
        // out unreadable then reads as clear pixels instead of having been nil. Other formats are
        // decoded now.
        OnFirstUse,
    };
    // The file's image; scale 2 when the name without extension ends in "@2x". Nil when the file is
    // missing or not an image, or longer than ns::FileManager::kMaximumContentsLength.
    static std::shared_ptr<Image> imageWithContentsOfFile(const std::string& path, Decoding decoding = Decoding::Now);
    // The same for a file the program keeps, which it never writes longer than `maximumLength`: a
    // longer one is not read, and below the home goes aside (ns::FileManager::contentsOfFileAtPath).
    static std::shared_ptr<Image> imageWithContentsOfFile(const std::string& path, std::uint64_t maximumLength,
                                                          Decoding decoding = Decoding::Now);
    // The file's image decoded now within the limits (a box reduces it).
    static std::shared_ptr<Image> imageWithContentsOfFile(const std::string& path, const ImageDecodingLimits& limits);
    // Every frame of a GIF (first to last), each as described at ImageFrame. Frames after a read
    // error are left out; an error when not even the first frame can be read, or when all frames
    // together hold more than the limit's pixels.
    static ns::Result<std::vector<ImageFrame>> framesWithGIFData(const ns::Data& data, ImageDecodingLimits limits = {});
    // From RGBA pixels (4 bytes per pixel, rows top to bottom); nil when the buffer does not match
    // the dimensions or they exceed kMaxPixelCount.
    static std::shared_ptr<Image> withPixels(int pixelWidth, int pixelHeight, std::vector<std::uint8_t> rgba, float scale = 1);

    Image(int pixelWidth, int pixelHeight, std::vector<std::uint8_t> rgba, float scale);

    // Size in points (pixels / scale).
    Size size() const { return Size{static_cast<Float>(width_) / scale_, static_cast<Float>(height_) / scale_}; }
    float scale() const { return scale_; }
    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }
    const std::vector<std::uint8_t>& pixels() const;
    // The pixel's colour; clear outside the bitmap.
    Color pixelAt(int x, int y) const;

    // The format the image was decoded from (PNG for images made from pixels).
    Format sourceFormat() const { return format_; }

    // The image as PNG bytes (8-bit RGBA).
    ns::Result<ns::Data> PNGRepresentation() const;

private:
    friend struct ImageAccess;
    // The image of a file's bytes, named by the file's path (for its scale).
    static std::shared_ptr<Image> imageWithFileData(const std::string& path, ns::Data data, Decoding decoding,
                                                    const ImageDecodingLimits& limits = {});
    int width_ = 0;
    int height_ = 0;
    float scale_ = 1;
    Format format_ = Format::PNG;
    // Set when the pixels wait for their first reader (Decoding::OnFirstUse); the bytes go once
    // decoded. Decoding happens once, whichever thread reads first.
    bool decodesOnFirstUse_ = false;
    mutable std::once_flag decoded_;
    mutable std::shared_ptr<const ns::Data> undecoded_;
    mutable std::vector<std::uint8_t> pixels_;
};

}  // namespace cg
