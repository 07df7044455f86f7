// JPEG reading with libjpeg. libjpeg reports errors by calling error_exit, which must not return:
// it longjmps back into decodeJPEG, where only plain data (no C++ objects with destructors) is
// live between the setjmp and the jump.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>
#include <jerror.h>

#include "platform/graphics/ImageInternal.h"

namespace cg::detail {

namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool truncated;
};

[[noreturn]] void errorExit(j_common_ptr info) {
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->jump, 1);
}

// Warnings are not printed; data that ends early counts as truncated.
void emitMessage(j_common_ptr info, int level) {
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    if (level < 0) {
        if (info->err->msg_code == JWRN_JPEG_EOF) manager->truncated = true;
        info->err->num_warnings++;
    }
}

void convertRow(const std::uint8_t* in, std::uint8_t* out, JDIMENSION width, J_COLOR_SPACE space, bool invertedCMYK) {
    for (JDIMENSION x = 0; x < width; ++x) {
        std::uint8_t* px = out + 4 * x;
        if (space == JCS_GRAYSCALE) {
            px[0] = px[1] = px[2] = in[x];
        } else if (space == JCS_CMYK) {
            int c = in[4 * x], m = in[4 * x + 1], y = in[4 * x + 2], k = in[4 * x + 3];
            if (!invertedCMYK) {
                c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
            }
            // Stored as inverted CMYK: the values are already 255 - ink.
            px[0] = static_cast<std::uint8_t>(c * k / 255);
            px[1] = static_cast<std::uint8_t>(m * k / 255);
            px[2] = static_cast<std::uint8_t>(y * k / 255);
        } else {
            std::memcpy(px, in + 3 * x, 3);
        }
        px[3] = 255;
    }
}

}  // namespace

ns::Result<Bitmap> decodeJPEG(const ns::Data& data) {
    // Everything touched after setjmp lives in plain storage that outlives the jump.
    jpeg_decompress_struct info;
    ErrorManager manager;
    std::memset(&info, 0, sizeof info);
    std::memset(&manager, 0, sizeof manager);
    info.err = jpeg_std_error(&manager.base);
    manager.base.error_exit = errorExit;
    manager.base.emit_message = emitMessage;
    // Volatile: they change after setjmp and are read after a jump.
    JSAMPLE* volatile row = nullptr;
    std::uint8_t* volatile pixels = nullptr;
    std::size_t width = 0, height = 0;
    std::int64_t failure = 0;  // an ImageErrorCode once something went wrong

    if (setjmp(manager.jump)) {
        jpeg_destroy_decompress(&info);
        std::free(row);
        std::free(pixels);
        return imageError(kImageErrorCorrupt, std::string("Unreadable JPEG: ") + manager.message);
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    width = info.image_width;
    height = info.image_height;
    if (!checkPixelCount(width, height)) {
        failure = width && height ? kImageErrorTooLarge : kImageErrorCorrupt;
    } else {
        J_COLOR_SPACE space = info.jpeg_color_space;
        if (space == JCS_GRAYSCALE) info.out_color_space = JCS_GRAYSCALE;
        else if (space == JCS_CMYK || space == JCS_YCCK) info.out_color_space = JCS_CMYK;
        else info.out_color_space = JCS_RGB;
        jpeg_start_decompress(&info);
        std::size_t rowBytes = static_cast<std::size_t>(info.output_width) * static_cast<std::size_t>(info.output_components);
        row = static_cast<JSAMPLE*>(std::malloc(rowBytes));
        pixels = static_cast<std::uint8_t*>(std::malloc(width * height * 4));
        if (!row || !pixels) {
            failure = kImageErrorTooLarge;
        } else {
            bool inverted = info.saw_Adobe_marker;
            while (info.output_scanline < info.output_height && !manager.truncated) {
                JSAMPROW rows[1] = {static_cast<JSAMPROW>(row)};
                JDIMENSION y = info.output_scanline;
                if (jpeg_read_scanlines(&info, rows, 1) != 1) break;
                convertRow(static_cast<const std::uint8_t*>(row), pixels + static_cast<std::size_t>(y) * width * 4, info.output_width, info.out_color_space, inverted);
            }
            if (manager.truncated || info.output_scanline < info.output_height) {
                failure = kImageErrorCorrupt;
                std::snprintf(manager.message, sizeof manager.message, "the data ends before the image");
            } else {
                // Every row arrived; a missing end marker after them does not matter.
                jpeg_finish_decompress(&info);
            }
        }
    }
    jpeg_destroy_decompress(&info);
    std::free(row);
    if (failure) {
        std::free(pixels);
        if (failure == kImageErrorTooLarge) return imageError(failure, "The JPEG image is larger than allowed.");
        return imageError(failure, std::string("Unreadable JPEG: ") + manager.message);
    }
    Bitmap bitmap;
    bitmap.width = static_cast<int>(width);
    bitmap.height = static_cast<int>(height);
    std::uint8_t* decoded = pixels;
    bitmap.rgba.assign(decoded, decoded + width * height * 4);
    std::free(pixels);
    return bitmap;
}

}  // namespace cg::detail
