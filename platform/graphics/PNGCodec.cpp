// PNG reading and writing with libpng's simplified API, which keeps its error longjmps inside libpng
// and answers failure as a return value.
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/graphics/ImageInternal.h"
#include "platform/graphics/PNGTranscoding.h"

namespace cg::detail {

namespace {

// Reads the PNG's header into `image`; on failure the image is freed and the error answered.
ns::Result<void> beginRead(png_image& image, const ns::Data& data) {
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) {
        std::string message = image.message;
        png_image_free(&image);
        return imageError(kImageErrorCorrupt, "Unreadable PNG: " + message);
    }
    return {};
}

// The reduced read goes through libpng's row API, which reports errors by longjmp: each call that
// may fail runs below a setjmp in a helper where only plain data is live, as in the JPEG decoder.
struct RowSource {
    const std::uint8_t* bytes;
    std::size_t size;
    std::size_t offset;
    char message[256];
};

void readRowData(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<RowSource*>(png_get_io_ptr(png));
    if (length > source->size - source->offset) png_error(png, "the data ends before the image");
    std::memcpy(out, source->bytes + source->offset, length);
    source->offset += length;
}

[[noreturn]] void rowError(png_structp png, png_const_charp message) {
    auto* source = static_cast<RowSource*>(png_get_error_ptr(png));
    std::snprintf(source->message, sizeof source->message, "%s", message);
    png_longjmp(png, 1);
}

void rowWarning(png_structp, png_const_charp) {}

enum class RowRead { Done, Failed, Interlaced };

// Reads the header and sets the transforms to 8-bit RGBA, then hands each row to the sink.
RowRead readRowsInto(png_structp png, png_infop info, RowSource* source, std::uint8_t* row, std::size_t rowBytes,
                     RowSink* sink, png_uint_32 height, bool* stopped) {
    if (setjmp(png_jmpbuf(png))) return RowRead::Failed;
    png_read_info(png, info);
    if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) return RowRead::Interlaced;
    // The transforms of the whole decode (libpng's simplified reader, 8-bit RGBA), so that a reduced
    // image has the same colours: the file's gamma (when it names none, that of the screen, or
    // linear for 16-bit samples) is converted to the screen's (sRGB), and 16-bit samples are scaled.
    const bool sixteenBits = png_get_bit_depth(png, info) == 16;
    png_set_alpha_mode_fixed(png, PNG_ALPHA_PNG, sixteenBits ? PNG_GAMMA_LINEAR : PNG_DEFAULT_sRGB);
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_alpha_mode_fixed(png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != rowBytes || png_get_image_height(png, info) != height) {
        std::snprintf(source->message, sizeof source->message, "unexpected row layout");
        return RowRead::Failed;
    }
    if (!sink->begin({static_cast<int>(png_get_image_width(png, info)), static_cast<int>(height)})) {
        *stopped = true;
        return RowRead::Failed;
    }
    for (png_uint_32 y = 0; y < height; ++y) {
        png_read_row(png, row, nullptr);
        if (!sink->addRow(row)) {
            *stopped = true;
            return RowRead::Failed;
        }
    }
    return RowRead::Done;
}

// The PNG's rows, read one by one into the sink: no more than one row is held. An interlaced PNG
// is answered as such before the sink hears of it.
ns::Result<void> readPNGRows(const ns::Data& data, PixelSize source, RowSink& sink, bool& interlaced) {
    RowSource input{data.data(), data.size(), 0, {}};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &input, rowError, rowWarning);
    if (!png) return imageError(kImageErrorCorrupt, "Unreadable PNG: out of memory");
    png_infop info = png_create_info_struct(png);
    struct Destroy {
        png_structp* png;
        png_infop* info;
        ~Destroy() { png_destroy_read_struct(png, info, nullptr); }
    } destroy{&png, &info};
    if (!info) return imageError(kImageErrorCorrupt, "Unreadable PNG: out of memory");
    png_set_read_fn(png, &input, readRowData);
    const std::size_t rowBytes = static_cast<std::size_t>(source.width) * 4;
    std::vector<std::uint8_t> row(rowBytes);
    bool stopped = false;
    switch (readRowsInto(png, info, &input, row.data(), rowBytes, &sink, static_cast<png_uint_32>(source.height), &stopped)) {
        case RowRead::Done: return {};
        case RowRead::Interlaced: interlaced = true; return imageError(kImageErrorCorrupt, "interlaced");
        case RowRead::Failed: break;
    }
    if (stopped) return imageError(kImageErrorCancelled, "The decode of the PNG image was stopped.");
    return imageError(kImageErrorCorrupt, std::string("Unreadable PNG: ") + input.message);
}

// The PNG reduced to `target` row by row: no more than one source row is held.
ns::Result<Bitmap> decodePNGReduced(const ns::Data& data, PixelSize source, PixelSize target, bool& interlaced) {
    RowReducer reducer(source, target);
    if (auto read = readPNGRows(data, source, reducer, interlaced); !read) return read.error();
    return reducer.take();
}

// Encodes rows as they come into PNG bytes handed to a writer in pieces of kPieceBytes. libpng's
// write calls report errors by longjmp: each runs below a setjmp in a helper where only plain data
// is live, and the writer's failure is kept here before libpng is told.
class PNGRowWriter final : public RowSink {
public:
    static constexpr std::size_t kPieceBytes = 256 * 1024;

    explicit PNGRowWriter(const PNGBytesWriter& write) : write_(write) {}
    ~PNGRowWriter() override {
        if (png_) png_destroy_write_struct(&png_, &info_);
    }
    PNGRowWriter(const PNGRowWriter&) = delete;
    PNGRowWriter& operator=(const PNGRowWriter&) = delete;

    bool begin(PixelSize size) override {
        png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, this, encoderError, encoderWarning);
        if (png_) info_ = png_create_info_struct(png_);
        if (!png_ || !info_) return fail(imageError(kImageErrorEncoding, "PNG encoding failed: out of memory"));
        png_set_write_fn(png_, this, writeBytes, flushBytes);
        size_ = size;
        return startWrite(png_, info_, static_cast<png_uint_32>(size.width), static_cast<png_uint_32>(size.height)) || failed();
    }
    bool addRow(const std::uint8_t* rgba) override { return writeRow(png_, rgba) || failed(); }
    // The end of the PNG written, and the last piece handed on.
    ns::Result<PixelDimensions> finish() {
        if (!endWrite(png_, info_)) failed();
        if (!error_ && !buffer_.empty()) {
            if (auto written = write_(buffer_); !written) error_ = written.error();
        }
        if (error_) return *error_;
        return PixelDimensions{size_.width, size_.height};
    }
    // Why the rows stopped, when the writer or the encoder stopped them.
    const std::optional<ns::Error>& error() const { return error_; }

private:
    static bool startWrite(png_structp png, png_infop info, png_uint_32 width, png_uint_32 height) {
        if (setjmp(png_jmpbuf(png))) return false;
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        // The fastest deflate: a 24-megapixel photo is written in about a second rather than five,
        // for a file about a tenth larger.
        png_set_compression_level(png, 1);
        png_write_info(png, info);
        return true;
    }
    static bool writeRow(png_structp png, const std::uint8_t* rgba) {
        if (setjmp(png_jmpbuf(png))) return false;
        png_write_row(png, rgba);
        return true;
    }
    static bool endWrite(png_structp png, png_infop info) {
        if (setjmp(png_jmpbuf(png))) return false;
        png_write_end(png, info);
        return true;
    }
    static void writeBytes(png_structp png, png_bytep bytes, png_size_t length) {
        if (!static_cast<PNGRowWriter*>(png_get_io_ptr(png))->append(bytes, length)) png_error(png, "the write failed");
    }
    static void flushBytes(png_structp) {}
    [[noreturn]] static void encoderError(png_structp png, png_const_charp message) {
        static_cast<PNGRowWriter*>(png_get_error_ptr(png))->noteEncoderError(message);
        png_longjmp(png, 1);
    }
    static void encoderWarning(png_structp, png_const_charp) {}

    bool append(const std::uint8_t* bytes, std::size_t length) {
        buffer_.insert(buffer_.end(), bytes, bytes + length);
        if (buffer_.size() < kPieceBytes) return true;
        auto written = write_(buffer_);
        buffer_.clear();
        if (!written) error_ = written.error();
        return written.ok();
    }
    void noteEncoderError(const char* message) {
        if (!error_) error_ = imageError(kImageErrorEncoding, std::string("PNG encoding failed: ") + message);
    }
    bool fail(ns::Error error) {
        if (!error_) error_ = std::move(error);
        return false;
    }
    bool failed() { return fail(imageError(kImageErrorEncoding, "PNG encoding failed")); }

    const PNGBytesWriter& write_;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    PixelSize size_;
    ns::Data buffer_;
    std::optional<ns::Error> error_;
};

}  // namespace

ns::Result<Bitmap> decodePNG(const ns::Data& data, const ImageDecodingLimits& limits) {
    png_image image;
    if (auto header = beginRead(image, data); !header) return header.error();
    // libpng's reader goes on every way out (freeing it twice is harmless).
    struct Free {
        png_image* image;
        ~Free() { png_image_free(image); }
    } free{&image};
    const std::uint64_t width = image.width, height = image.height;
    // As for a JPEG, the data must hold the whole image, and the caller's limit is met by making it
    // smaller: at the size libjpeg would decode a JPEG of as many pixels at, and within its box.
    if (auto ok = checkDeclaredSize(width, height, Image::kMaxPixelCount, data.size()); !ok) return ok.error();
    const unsigned reduction = reductionWithin(width, height, limits.maxPixelCount);
    if (reduction == 0) {
        return imageError(kImageErrorTooLarge, "The PNG image has " + std::to_string(width) + " x " + std::to_string(height) +
                                                   " pixels, more than allowed here.");
    }
    std::optional<PixelSize> target;
    if (reduction > 1) {
        target = PixelSize{static_cast<int>((width + reduction - 1) / reduction), static_cast<int>((height + reduction - 1) / reduction)};
    }
    if (auto boxed = reducedSize(width, height, limits)) {
        target = target ? PixelSize{std::min(boxed->width, target->width), std::min(boxed->height, target->height)} : *boxed;
    }
    DecodingMemoryBudget::Reservation working;
    if (target) {
        const PixelSize source{static_cast<int>(width), static_cast<int>(height)};
        bool interlaced = false;
        auto reduced = decodePNGReduced(data, source, *target, interlaced);
        if (reduced || !interlaced) return reduced;
        // Interlaced rows come in passes over the whole image: it is decoded whole, then reduced,
        // its whole bitmap the decode's working memory (refused when no budget can hold it).
        auto reserved = reserveWorkingMemory(width * height * 4, width, height, "interlaced PNG image", limits);
        if (!reserved) return reserved.error();
        working = std::move(reserved.value());
    }
    image.format = PNG_FORMAT_RGBA;
    Bitmap bitmap;
    bitmap.width = static_cast<int>(width);
    bitmap.height = static_cast<int>(height);
    bitmap.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bitmap.rgba.data(), 0, nullptr)) {
        return imageError(kImageErrorCorrupt, std::string("Unreadable PNG: ") + image.message);
    }
    if (target) return reduceBitmap(bitmap, *target);
    return bitmap;
}

ns::Result<PixelSize> decodePNGRows(const ns::Data& data, const ImageDecodingLimits& limits, RowSink& sink) {
    auto header = readPNGHeader(data, limits);
    if (!header) return header.error();
    const PixelSize size{header->width, header->height};
    bool interlaced = false;
    auto read = readPNGRows(data, size, sink, interlaced);
    if (read) return size;
    if (!interlaced) return read.error();
    // Interlaced rows come in passes over the whole image: it is decoded whole, its bitmap the
    // decode's working memory.
    const auto width = static_cast<std::uint64_t>(size.width), height = static_cast<std::uint64_t>(size.height);
    auto working = reserveWorkingMemory(width * height * 4, width, height, "interlaced PNG image", limits);
    if (!working) return working.error();
    ImageDecodingLimits whole = limits;
    whole.boxPixelWidth = whole.boxPixelHeight = 0;
    auto bitmap = decodePNG(data, whole);
    if (!bitmap) return bitmap.error();
    if (auto fed = feedRows(*bitmap, sink); !fed) return fed.error();
    return size;
}

ns::Result<Bitmap> readPNGHeader(const ns::Data& data, const ImageDecodingLimits& limits) {
    png_image image;
    if (auto header = beginRead(image, data); !header) return header.error();
    png_image_free(&image);
    if (auto ok = checkDeclaredSize(image.width, image.height, limits.maxPixelCount, data.size()); !ok) return ok.error();
    Bitmap bitmap;
    bitmap.width = static_cast<int>(image.width);
    bitmap.height = static_cast<int>(image.height);
    return bitmap;
}

ns::Result<ns::Data> encodePNG(int width, int height, const std::vector<std::uint8_t>& rgba) {
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        return imageError(kImageErrorEncoding, "The image has no pixels to encode.");
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // The first call measures, the second writes.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr)) {
        std::string message = image.message;
        png_image_free(&image);
        return imageError(kImageErrorEncoding, "PNG encoding failed: " + message);
    }
    ns::Data out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr)) {
        std::string message = image.message;
        png_image_free(&image);
        return imageError(kImageErrorEncoding, "PNG encoding failed: " + message);
    }
    out.resize(size);
    png_image_free(&image);
    return out;
}

}  // namespace cg::detail

namespace cg {

ns::Result<PixelDimensions> transcodeToPNG(const ns::Data& picture, const PNGBytesWriter& write, ImageDecodingLimits limits) {
    detail::PNGRowWriter writer(write);
    auto rows = detail::decodeRows(picture, limits, writer);
    // The writer's error, when it stopped the rows, says more than the decode's "stopped".
    if (writer.error()) return *writer.error();
    if (!rows) return rows.error();
    return writer.finish();
}

}  // namespace cg
