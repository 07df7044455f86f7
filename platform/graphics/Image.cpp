/*
 * Picks a decoder by the signature of the bytes, never by a file name, and wraps the resulting
 * bitmap in an Image whose scale makes up for any reduction. The size checks are shared by the
 * decoders and come before they allocate. Pixels may also be left undecoded until pixels() is
 * first called, so the other readers here go through that method and not the field. Failures
 * travel as ns::Error up to decode; the calls that return a pointer turn them into null.
 */
#include "platform/graphics/Image.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/foundation/FileManager.h"
#include "platform/graphics/ImageInternal.h"

namespace cg {
namespace detail {

ns::Error imageError(std::int64_t code, std::string description) {
    return ns::Error::withDescription(kImageErrorDomain, code, std::move(description));
}

ns::Result<void> checkPixelCount(std::uint64_t width, std::uint64_t height) {
    if (width == 0 || height == 0) return imageError(kImageErrorCorrupt, "The image has no pixels.");
    // Dividing instead of multiplying keeps huge sides from overflowing. A width of 10,000 allows
    // 40,000,000 / 10,000 = 4,000 rows. The zero test above must come first, as width is the
    // divisor.
    if (width > Image::kMaxPixelCount || height > Image::kMaxPixelCount / width) {
        return imageError(kImageErrorTooLarge, "The image has " + std::to_string(width) + " x " +
                                                   std::to_string(height) + " pixels, more than allowed.");
    }
    return ns::Result<void>::success();
}

ns::Result<void> checkDeclaredSize(std::uint64_t width, std::uint64_t height, std::uint64_t limit, std::size_t dataLength) {
    // Has to precede the multiplication below, which is then known to fit.
    if (auto ok = checkPixelCount(width, height); !ok) return ok;
    const std::uint64_t pixels = width * height;
    // For 100 bytes this is 262,144 + 819,200 = 1,081,344 pixels: a header of 1000 x 1000 passes
    // and one of 1100 x 1000 is refused.
    const std::uint64_t packable = Image::kPixelsFreeOfDataLength + Image::kMaxPixelsPerByte * static_cast<std::uint64_t>(dataLength);
    if (pixels > packable) {
        return imageError(kImageErrorTooLarge, "The image declares " + std::to_string(width) + " x " + std::to_string(height) +
                                                   " pixels, more than its " + std::to_string(dataLength) + " bytes can hold.");
    }
    // The limit is the caller's own, and for a GIF with several frames it is what the earlier
    // frames left over.
    if (pixels > limit) {
        return imageError(kImageErrorTooLarge, "The image has " + std::to_string(width) + " x " + std::to_string(height) +
                                                   " pixels, more than allowed here.");
    }
    return ns::Result<void>::success();
}

ns::Result<DecodingMemoryBudget::Reservation> reserveWorkingMemory(std::uint64_t bytes, std::uint64_t width, std::uint64_t height,
                                                                   const std::string& what, const ImageDecodingLimits& limits) {
    return DecodingMemoryBudget::shared().reserve(
        bytes, what + " of " + std::to_string(width) + " x " + std::to_string(height) + " pixels", limits.cancellation);
}

bool looksLikePNG(const ns::Data& d) {
    static const std::uint8_t sig[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The length is tested first so that the comparison never reads past short data.
    return d.size() >= sizeof sig && std::equal(std::begin(sig), std::end(sig), d.begin());
}

bool looksLikeJPEG(const ns::Data& d) { return d.size() >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF; }

bool looksLikeGIF(const ns::Data& d) {
    return d.size() >= 6 && d[0] == 'G' && d[1] == 'I' && d[2] == 'F' && d[3] == '8' && (d[4] == '7' || d[4] == '9') &&
           d[5] == 'a';
}

// Hands an already decoded bitmap to the sink from top to bottom. A false from begin or addRow
// stops it and is reported as a cancelled decode.
ns::Result<void> feedRows(const Bitmap& bitmap, RowSink& sink) {
    const auto stopped = [] { return imageError(kImageErrorCancelled, "The decode of the image was stopped."); };
    if (!sink.begin({bitmap.width, bitmap.height})) return stopped();
    const std::size_t stride = static_cast<std::size_t>(bitmap.width) * 4;
    for (int y = 0; y < bitmap.height; ++y) {
        if (!sink.addRow(bitmap.rgba.data() + static_cast<std::size_t>(y) * stride)) return stopped();
    }
    return {};
}

ns::Result<PixelSize> decodeRows(const ns::Data& data, const ImageDecodingLimits& limits, RowSink& sink) {
    ImageDecodingLimits whole = limits;
    // Clearing the box keeps the rows from being reduced to fit a place on screen; the pixel limit
    // and the cancellation still apply.
    whole.boxPixelWidth = whole.boxPixelHeight = 0;
    if (looksLikePNG(data)) return decodePNGRows(data, whole, sink);
    if (looksLikeJPEG(data)) {
        // The decoder receives the sink itself, so the returned bitmap serves only for its
        // dimensions.
        auto bitmap = decodeJPEG(data, whole, &sink);
        if (!bitmap) return bitmap.error();
        return PixelSize{bitmap->width, bitmap->height};
    }
    if (looksLikeGIF(data)) {
        // The canvas is not the result here, just a step on the way to the sink, so `true` has it
        // counted as working memory even without a reduction.
        auto bitmap = decodeGIF(data, whole, true);
        if (!bitmap) return bitmap.error();
        if (auto fed = feedRows(*bitmap, sink); !fed) return fed.error();
        return PixelSize{bitmap->width, bitmap->height};
    }
    return unknownFormatError(data);
}

ns::Error unknownFormatError(const ns::Data& data) {
    return imageError(kImageErrorUnknownFormat, data.empty() ? "No image data." : "The data is not a PNG, JPEG or GIF image.");
}

}  // namespace detail

namespace {

// Zero, negative, infinite and NaN scales become 1, because size() divides by the scale. NaN fails
// the first comparison.
float sanitizedScale(float scale) { return scale > 0 && std::isfinite(scale) ? scale : 1.0f; }

// A reduced bitmap keeps the image's size in points: its scale shrinks by as much as its longer
// side, whose rounding to whole pixels changed its ratio least.
std::shared_ptr<Image> makeImage(detail::Bitmap bitmap, float scale, Image::Format format) {
    scale = sanitizedScale(scale);
    // A source size of zero means none was recorded, and the scale is then left alone.
    if (bitmap.sourceWidth > 0 && bitmap.sourceHeight > 0 &&
        (bitmap.sourceWidth != bitmap.width || bitmap.sourceHeight != bitmap.height)) {
        const bool wide = bitmap.sourceWidth >= bitmap.sourceHeight;
        // For 4000 x 3000 at scale 2 reduced to 1000 x 750, the ratio is 0.25 and the scale
        // becomes 0.5, so the size stays 2000 x 1500 points.
        const double ratio = wide ? static_cast<double>(bitmap.width) / bitmap.sourceWidth
                                  : static_cast<double>(bitmap.height) / bitmap.sourceHeight;
        scale = static_cast<float>(static_cast<double>(scale) * ratio);
    }
    auto image = std::make_shared<Image>(bitmap.width, bitmap.height, std::move(bitmap.rgba), scale);
    ImageAccess::setFormat(*image, format);
    return image;
}

}  // namespace

// Does not compare the buffer with the dimensions: withPixels does that for outside pixels, and a
// deferred image starts with an empty buffer on purpose.
Image::Image(int pixelWidth, int pixelHeight, std::vector<std::uint8_t> rgba, float scale)
    : width_(pixelWidth), height_(pixelHeight), scale_(sanitizedScale(scale)), pixels_(std::move(rgba)) {}

ns::Result<std::shared_ptr<Image>> Image::decode(const ns::Data& data, float scale, ImageDecodingLimits limits) {
    if (detail::looksLikePNG(data)) {
        auto bitmap = detail::decodePNG(data, limits);
        if (!bitmap) return bitmap.error();
        return makeImage(std::move(bitmap.value()), scale, Format::PNG);
    }
    if (detail::looksLikeJPEG(data)) {
        auto bitmap = detail::decodeJPEG(data, limits);
        if (!bitmap) return bitmap.error();
        return makeImage(std::move(bitmap.value()), scale, Format::JPEG);
    }
    if (detail::looksLikeGIF(data)) {
        auto bitmap = detail::decodeGIF(data, limits);
        if (!bitmap) return bitmap.error();
        // The limits go into the PNG and JPEG decoders, but a GIF comes back whole and is reduced
        // here. decodeGIFFrames asks reducedSize the same question to decide on its reservation,
        // so the two must stay in step.
        if (auto reduced = detail::reducedSize(bitmap->width, bitmap->height, limits)) {
            return makeImage(detail::reduceBitmap(*bitmap, *reduced), scale, Format::GIF);
        }
        return makeImage(std::move(bitmap.value()), scale, Format::GIF);
    }
    return detail::unknownFormatError(data);
}

std::shared_ptr<Image> Image::imageWithData(const ns::Data& data, float scale, ImageDecodingLimits limits) {
    auto image = decode(data, scale, limits);
    return image ? image.value() : nullptr;
}

std::shared_ptr<Image> Image::imageWithContentsOfFile(const std::string& path, Decoding decoding) {
    // A folder or an unreadable file in the image's place reads as a missing file.
    auto contents = ns::FileManager::defaultManager()->contentsAtPath(path);
    if (!contents) return nullptr;
    return imageWithFileData(path, std::move(*contents), decoding);
}

std::shared_ptr<Image> Image::imageWithContentsOfFile(const std::string& path, std::uint64_t maximumLength, Decoding decoding) {
    auto contents = ns::FileManager::defaultManager()->contentsOfFileAtPath(path, maximumLength);
    if (!contents) return nullptr;
    return imageWithFileData(path, std::move(*contents), decoding);
}

std::shared_ptr<Image> Image::imageWithContentsOfFile(const std::string& path, const ImageDecodingLimits& limits) {
    auto contents = ns::FileManager::defaultManager()->contentsAtPath(path);
    if (!contents) return nullptr;
    return imageWithFileData(path, std::move(*contents), Decoding::Now, limits);
}

std::shared_ptr<Image> Image::imageWithFileData(const std::string& path, ns::Data data, Decoding decoding,
                                                const ImageDecodingLimits& limits) {
    std::string name = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    if (auto dot = name.find_last_of('.'); dot != std::string::npos) name.resize(dot);
    bool retina = name.size() >= 3 && name.compare(name.size() - 3, 3, "@2x") == 0;
    const float scale = retina ? 2.0f : 1.0f;
    // `limits` plays no part on this path; the overload that takes limits always asks for
    // Decoding::Now.
    if (decoding == Decoding::OnFirstUse && detail::looksLikePNG(data)) {
        // Uses default limits, as pixels() does later, so that the size announced now is the one
        // the later decode is compared with.
        auto header = detail::readPNGHeader(data, {});
        if (!header) return nullptr;
        auto image = std::make_shared<Image>(header->width, header->height, std::vector<std::uint8_t>{}, scale);
        ImageAccess::decodeOnFirstUse(*image, std::move(data));
        return image;
    }
    return imageWithData(data, scale, limits);
}

const std::vector<std::uint8_t>& Image::pixels() const {
    if (decodesOnFirstUse_) {
        // call_once makes other readers wait until pixels_ is filled, and the flag tested outside
        // it is not changed here. After that the buffer stays put, so the returned reference
        // remains valid as long as the image.
        std::call_once(decoded_, [this] {
            auto bitmap = detail::decodePNG(*undecoded_, {});
            // A failed decode or a different size is replaced by a clear buffer of the announced
            // size, which keeps the index computed in pixelAt within range.
            const bool fits = bitmap && bitmap->width == width_ && bitmap->height == height_;
            pixels_ = fits ? std::move(bitmap->rgba)
                           : std::vector<std::uint8_t>(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 0);
            undecoded_.reset();
        });
    }
    return pixels_;
}

ns::Result<std::vector<ImageFrame>> Image::framesWithGIFData(const ns::Data& data, ImageDecodingLimits limits) {
    if (!detail::looksLikeGIF(data)) return detail::imageError(kImageErrorUnknownFormat, "The data is not a GIF image.");
    // The pixel limit covers all frames together. The box has no effect here, because frames are
    // neither reduced by the decoder nor afterwards.
    auto frames = detail::decodeGIFFrames(data, false, limits);
    if (!frames) return frames.error();
    std::vector<ImageFrame> result;
    result.reserve(frames->size());
    for (auto& f : *frames) result.push_back({makeImage(std::move(f.bitmap), 1, Format::GIF), f.delay});
    return result;
}

std::shared_ptr<Image> Image::withPixels(int pixelWidth, int pixelHeight, std::vector<std::uint8_t> rgba, float scale) {
    // Signs are tested before the casts to unsigned, and checkPixelCount bounds the product before
    // it is computed for the buffer comparison.
    if (pixelWidth <= 0 || pixelHeight <= 0) return nullptr;
    if (!detail::checkPixelCount(static_cast<std::uint64_t>(pixelWidth), static_cast<std::uint64_t>(pixelHeight))) return nullptr;
    if (rgba.size() != static_cast<std::size_t>(pixelWidth) * static_cast<std::size_t>(pixelHeight) * 4) return nullptr;
    return std::make_shared<Image>(pixelWidth, pixelHeight, std::move(rgba), scale);
}

Color Image::pixelAt(int x, int y) const {
    // Returning before pixels() is called means a point outside never sets off a deferred decode.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::clear();
    // Four bytes a pixel, row by row: at width 10, the point (3, 2) starts at (2 * 10 + 3) * 4 =
    // 92.
    std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 4;
    const auto& rgba = pixels();
    return Color::fromBytes(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]);
}

// Going through pixels() decodes a deferred image first; without it the encoder would get an empty
// buffer.
ns::Result<ns::Data> Image::PNGRepresentation() const { return detail::encodePNG(width_, height_, pixels()); }

}  // namespace cg
