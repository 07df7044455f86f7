// PNG reading and writing with libpng's simplified API, which keeps its error longjmps inside libpng
// and answers failure as a return value.
#include <png.h>

#include <cstdio>
#include <cstring>

#include "platform/graphics/ImageInternal.h"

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

// Reads the header and sets the transforms to 8-bit RGBA, then hands each row to the reducer.
RowRead readRowsInto(png_structp png, png_infop info, RowSource* source, std::uint8_t* row, std::size_t rowBytes,
                     RowReducer* reducer, png_uint_32 height) {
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
    for (png_uint_32 y = 0; y < height; ++y) {
        png_read_row(png, row, nullptr);
        reducer->addRow(row);
    }
    return RowRead::Done;
}

// The PNG reduced to `target` row by row: no more than one source row is held.
ns::Result<Bitmap> decodePNGReduced(const ns::Data& data, PixelSize source, PixelSize target, bool& interlaced) {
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
    RowReducer reducer(source, target);
    switch (readRowsInto(png, info, &input, row.data(), rowBytes, &reducer, static_cast<png_uint_32>(source.height))) {
        case RowRead::Done: return reducer.take();
        case RowRead::Interlaced: interlaced = true; return imageError(kImageErrorCorrupt, "interlaced");
        case RowRead::Failed: break;
    }
    return imageError(kImageErrorCorrupt, std::string("Unreadable PNG: ") + input.message);
}

}  // namespace

ns::Result<Bitmap> decodePNG(const ns::Data& data, const ImageDecodingLimits& limits) {
    png_image image;
    if (auto header = beginRead(image, data); !header) return header.error();
    if (auto ok = checkDeclaredSize(image.width, image.height, limits.maxPixelCount, data.size()); !ok) {
        png_image_free(&image);
        return ok.error();
    }
    const auto target = reducedSize(image.width, image.height, limits);
    DecodingMemoryBudget::Reservation working;
    if (target) {
        const PixelSize source{static_cast<int>(image.width), static_cast<int>(image.height)};
        bool interlaced = false;
        auto reduced = decodePNGReduced(data, source, *target, interlaced);
        if (reduced || !interlaced) {
            png_image_free(&image);
            return reduced;
        }
        // Interlaced rows come in passes over the whole image: it is decoded whole, then reduced.
        const std::uint64_t whole = static_cast<std::uint64_t>(image.width) * image.height * 4;
        auto reserved = reserveWorkingMemory(whole, image.width, image.height, "interlaced PNG image", limits);
        if (!reserved) {
            png_image_free(&image);
            return reserved.error();
        }
        working = std::move(reserved.value());
    }
    image.format = PNG_FORMAT_RGBA;
    Bitmap bitmap;
    bitmap.width = static_cast<int>(image.width);
    bitmap.height = static_cast<int>(image.height);
    bitmap.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bitmap.rgba.data(), 0, nullptr)) {
        std::string message = image.message;
        png_image_free(&image);
        return imageError(kImageErrorCorrupt, "Unreadable PNG: " + message);
    }
    png_image_free(&image);
    if (target) return reduceBitmap(bitmap, *target);
    return bitmap;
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
