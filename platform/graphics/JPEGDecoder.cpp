// JPEG reading with libjpeg. libjpeg reports errors by calling error_exit, which must not return:
// it longjmps back into the helper that made the call, where only plain data is live between the
// setjmp and the jump.
#include <algorithm>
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
    // The library ran out of the memory it was allowed: the picture is too large, not damaged.
    bool outOfMemory;
};

[[noreturn]] void errorExit(j_common_ptr info) {
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, manager->message);
    const int code = info->err->msg_code;
    manager->outOfMemory = code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE;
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

// The libjpeg calls that may fail, each behind its own setjmp, so that a jump never crosses a C++
// frame: it lands in the helper, whose caller owns the buffers and cleans up.
bool readHeader(jpeg_decompress_struct& info, ErrorManager& manager, const ns::Data& data) {
    if (setjmp(manager.jump)) return false;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    return true;
}

// What libjpeg may hold beside the coefficients of the whole image: its row and table buffers,
// counted against max_memory_to_use before the whole-image buffers are made.
constexpr std::uint64_t kLibraryRowBytes = 16ull << 20;

// Decodes at scale_num / scale_denom of the image's size, holding the image's `workingBytes` of
// coefficients at most.
bool startDecompress(jpeg_decompress_struct& info, ErrorManager& manager, unsigned numerator, unsigned denominator,
                     std::uint64_t workingBytes) {
    if (setjmp(manager.jump)) return false;
    J_COLOR_SPACE space = info.jpeg_color_space;
    if (space == JCS_GRAYSCALE) info.out_color_space = JCS_GRAYSCALE;
    else if (space == JCS_CMYK || space == JCS_YCCK) info.out_color_space = JCS_CMYK;
    else info.out_color_space = JCS_RGB;
    info.scale_num = numerator;
    info.scale_denom = denominator;
    // libjpeg's own bound on what it holds: its whole-image buffers (the coefficients reserved from
    // the budget) and its row buffers (a few rows of the image, within kLibraryRowBytes). Above it,
    // it would need a backing store, which this build of the library refuses.
    info.mem->max_memory_to_use = static_cast<long>(workingBytes + kLibraryRowBytes);
    jpeg_start_decompress(&info);
    return true;
}

// Converts each row as it arrives, into `pixels` or, with a sink, into `converted` and on to the
// sink; false on an error, when the data ends early or when the sink stops (`stopped`).
bool readScanlines(jpeg_decompress_struct& info, ErrorManager& manager, JSAMPLE* row, std::uint8_t* pixels,
                   std::uint8_t* converted, RowSink* sink, bool* stopped) {
    if (setjmp(manager.jump)) return false;
    const bool inverted = info.saw_Adobe_marker;
    const std::size_t rowStride = static_cast<std::size_t>(info.output_width) * 4;
    while (info.output_scanline < info.output_height && !manager.truncated) {
        JSAMPROW rows[1] = {row};
        JDIMENSION y = info.output_scanline;
        if (jpeg_read_scanlines(&info, rows, 1) != 1) break;
        if (sink) {
            convertRow(row, converted, info.output_width, info.out_color_space, inverted);
            if (!sink->addRow(converted)) {
                *stopped = true;
                return false;
            }
        } else {
            convertRow(row, pixels + static_cast<std::size_t>(y) * rowStride, info.output_width, info.out_color_space, inverted);
        }
    }
    if (manager.truncated || info.output_scanline < info.output_height) {
        std::snprintf(manager.message, sizeof manager.message, "the data ends before the image");
        return false;
    }
    // Every row arrived; a missing end marker after them does not matter.
    jpeg_finish_decompress(&info);
    return true;
}

// The bytes libjpeg holds for the coefficients of the whole image when it cannot decode it in one
// pass (a progressive JPEG, or one whose components come in separate scans), whatever the size it
// is decoded at: 64 coefficients of 2 bytes per block of each component; 0 for one pass.
std::uint64_t wholeImageCoefficientBytes(const jpeg_decompress_struct& info) {
    const bool onePass = !info.progressive_mode && info.comps_in_scan == info.num_components;
    if (onePass) return 0;
    std::uint64_t bytes = 0;
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& component = info.comp_info[c];
        const auto roundUp = [](std::uint64_t value, int multiple) {
            const auto m = static_cast<std::uint64_t>(std::max(multiple, 1));
            return (value + m - 1) / m * m;
        };
        bytes += roundUp(component.width_in_blocks, component.h_samp_factor) *
                 roundUp(component.height_in_blocks, component.v_samp_factor) * sizeof(JBLOCK);
    }
    return bytes;
}

}  // namespace

ns::Result<Bitmap> decodeJPEG(const ns::Data& data, const ImageDecodingLimits& limits, RowSink* sink) {
    jpeg_decompress_struct info;
    ErrorManager manager;
    std::memset(&info, 0, sizeof info);
    std::memset(&manager, 0, sizeof manager);
    info.err = jpeg_std_error(&manager.base);
    manager.base.error_exit = errorExit;
    manager.base.emit_message = emitMessage;
    // The working memory goes back to the budget once libjpeg has freed it.
    struct Destroy {
        jpeg_decompress_struct* info;
        DecodingMemoryBudget::Reservation working;
        ~Destroy() { jpeg_destroy_decompress(info); }
    } destroy{&info, {}};
    auto unreadable = [&] {
        if (manager.outOfMemory) {
            return imageError(kImageErrorTooLarge, "The JPEG image of " + std::to_string(info.image_width) + " x " +
                                                       std::to_string(info.image_height) +
                                                       " pixels is too large: it needs more memory to decode than allowed.");
        }
        return imageError(kImageErrorCorrupt, std::string("Unreadable JPEG: ") + manager.message);
    };

    if (!readHeader(info, manager, data)) return unreadable();
    const std::uint64_t width = info.image_width, height = info.image_height;
    // The data must hold the whole image whatever the reduction; only the caller's limit may be
    // met by decoding smaller.
    if (auto ok = checkDeclaredSize(width, height, Image::kMaxPixelCount, data.size()); !ok) return ok.error();
    const std::uint64_t coefficientBytes = wholeImageCoefficientBytes(info);
    const unsigned chosen = reductionWithin(width, height, limits.maxPixelCount);
    if (chosen == 0) {
        return imageError(kImageErrorTooLarge, "The JPEG image has " + std::to_string(width) + " x " + std::to_string(height) +
                                                   " pixels, more than allowed here.");
    }
    // Within a box, libjpeg decodes at the least eighth that still covers the box's size, and the
    // rows are reduced the rest of the way as they come.
    unsigned numerator = 1, denominator = chosen;
    auto target = reducedSize(width, height, limits);
    if (target && (width + chosen - 1) / chosen > static_cast<std::uint64_t>(target->width)) {
        numerator = 8;
        denominator = 8;
        while (numerator > 1 && (width * (numerator - 1) + 7) / 8 >= static_cast<std::uint64_t>(target->width) &&
               (height * (numerator - 1) + 7) / 8 >= static_cast<std::uint64_t>(target->height)) {
            --numerator;
        }
    }
    // The coefficients are the decode's working memory, from the budget every decode shares:
    // reserved (waiting for other decodes to end) just before libjpeg allocates them, given back
    // when the decode ends.
    auto working = reserveWorkingMemory(coefficientBytes, width, height, "JPEG image in several scans", limits);
    if (!working) return working.error();
    destroy.working = std::move(working.value());
    if (!startDecompress(info, manager, numerator, denominator, coefficientBytes)) return unreadable();

    const int outputWidth = static_cast<int>(info.output_width), outputHeight = static_cast<int>(info.output_height);
    if (outputWidth <= 0 || outputHeight <= 0) return imageError(kImageErrorCorrupt, "Unreadable JPEG: the image has no pixels");
    std::vector<JSAMPLE> row(static_cast<std::size_t>(info.output_width) * static_cast<std::size_t>(info.output_components));
    bool stopped = false;
    if (sink) {
        if (!sink->begin({outputWidth, outputHeight})) return imageError(kImageErrorCancelled, "The decode of the JPEG image was stopped.");
        std::vector<std::uint8_t> converted(static_cast<std::size_t>(outputWidth) * 4);
        if (!readScanlines(info, manager, row.data(), nullptr, converted.data(), sink, &stopped)) {
            if (stopped) return imageError(kImageErrorCancelled, "The decode of the JPEG image was stopped.");
            return unreadable();
        }
        Bitmap bitmap;
        bitmap.width = outputWidth;
        bitmap.height = outputHeight;
        bitmap.sourceWidth = static_cast<int>(width);
        bitmap.sourceHeight = static_cast<int>(height);
        return bitmap;
    }
    if (target && (outputWidth > target->width || outputHeight > target->height)) {
        RowReducer reducer({outputWidth, outputHeight}, {std::min(target->width, outputWidth), std::min(target->height, outputHeight)});
        std::vector<std::uint8_t> converted(static_cast<std::size_t>(outputWidth) * 4);
        if (!readScanlines(info, manager, row.data(), nullptr, converted.data(), &reducer, &stopped)) return unreadable();
        Bitmap bitmap = reducer.take();
        bitmap.sourceWidth = static_cast<int>(width);
        bitmap.sourceHeight = static_cast<int>(height);
        return bitmap;
    }
    Bitmap bitmap;
    bitmap.width = outputWidth;
    bitmap.height = outputHeight;
    bitmap.sourceWidth = static_cast<int>(width);
    bitmap.sourceHeight = static_cast<int>(height);
    // The one buffer of the image, filled row by row.
    bitmap.rgba.assign(static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height) * 4, 0);
    if (!readScanlines(info, manager, row.data(), bitmap.rgba.data(), nullptr, nullptr, &stopped)) return unreadable();
    return bitmap;
}

}  // namespace cg::detail
