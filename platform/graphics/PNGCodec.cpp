// PNG reading and writing with libpng's simplified API, which keeps its error longjmps inside libpng
// and answers failure as a return value.
#include <png.h>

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

}  // namespace

ns::Result<Bitmap> decodePNG(const ns::Data& data, const ImageDecodingLimits& limits) {
    png_image image;
    if (auto header = beginRead(image, data); !header) return header.error();
    if (auto ok = checkDeclaredSize(image.width, image.height, limits.maxPixelCount, data.size()); !ok) {
        png_image_free(&image);
        return ok.error();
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
