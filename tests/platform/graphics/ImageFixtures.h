#pragma once
// Small images made in code for the graphics tests: JPEG written with libjpeg, GIF with giflib,
// PNG with libpng's row API.
#include <cstdio>
#include <cstddef>
// jpeglib.h needs size_t and FILE declared before it.
#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/foundation/Value.h"

namespace fixtures {

// How a JPEG is coded: in one pass or progressively; its colour components (grey, RGB, CMYK);
// with every component at full resolution, or the two of colour at half in both directions (4:2:0).
struct JPEGLayout {
    bool progressive = false;
    enum class Components { Grey, RGB, CMYK } components = Components::RGB;
    bool subsampled = true;
};

// A JPEG of `width` x `height` whose pixels come from `color(x, y)` as RGB (or grey when `grey`).
inline ns::Data jpeg(int width, int height, std::function<std::uint32_t(int, int)> color, JPEGLayout layout) {
    const bool grey = layout.components == JPEGLayout::Components::Grey;
    const bool cmyk = layout.components == JPEGLayout::Components::CMYK;
    const int components = grey ? 1 : cmyk ? 4 : 3;
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    info.in_color_space = grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    if (!layout.subsampled) {
        for (int c = 0; c < info.num_components; ++c) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    }
    if (layout.progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * static_cast<std::size_t>(components));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint32_t c = color(x, y);
            if (grey) {
                row[static_cast<std::size_t>(x)] = static_cast<unsigned char>(c & 0xFF);
            } else if (cmyk) {
                // Inverted, as Adobe's files store it: 255 - ink, so that white is no ink.
                unsigned char* px = &row[static_cast<std::size_t>(x) * 4];
                px[0] = static_cast<unsigned char>(c >> 16), px[1] = static_cast<unsigned char>(c >> 8);
                px[2] = static_cast<unsigned char>(c), px[3] = 255;
            } else {
                row[static_cast<std::size_t>(x) * 3] = static_cast<unsigned char>(c >> 16);
                row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<unsigned char>(c >> 8);
                row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<unsigned char>(c);
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    ns::Data data(out, out + size);
    std::free(out);
    return data;
}

inline ns::Data jpeg(int width, int height, std::function<std::uint32_t(int, int)> color, bool grey = false) {
    return jpeg(width, height, std::move(color), JPEGLayout{false, grey ? JPEGLayout::Components::Grey : JPEGLayout::Components::RGB});
}

struct GIFFrameLayout {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<std::uint8_t> indexes;  // width x height colour indexes
    int delay = -1;                     // hundredths; -1: no graphic control extension
    int transparent = -1;
    bool interlaced = false;
};

// A GIF with a global palette of `palette` (RGB triples), a logical screen of `width` x `height` and
// the given frames; "GIF87a" when `version87`.
inline ns::Data gif(int width, int height, const std::vector<std::uint32_t>& palette, const std::vector<GIFFrameLayout>& frames,
                    bool version87 = false) {
    ns::Data out;
    int error = 0;
    GifFileType* file = EGifOpen(&out, [](GifFileType* g, const GifByteType* bytes, int n) {
        auto* sink = static_cast<ns::Data*>(g->UserData);
        sink->insert(sink->end(), bytes, bytes + n);
        return n;
    }, &error);
    std::vector<GifColorType> colors;
    for (std::uint32_t c : palette) {
        colors.push_back({static_cast<GifByteType>(c >> 16), static_cast<GifByteType>(c >> 8), static_cast<GifByteType>(c)});
    }
    while (colors.size() < 2 || (colors.size() & (colors.size() - 1)) != 0) colors.push_back({0, 0, 0});  // giflib wants 2^n
    ColorMapObject* map = GifMakeMapObject(static_cast<int>(colors.size()), colors.data());
    EGifSetGifVersion(file, !version87);
    EGifPutScreenDesc(file, width, height, 8, 0, map);
    for (const auto& f : frames) {
        if (f.delay >= 0) {
            GraphicsControlBlock gcb{};
            gcb.DelayTime = f.delay;
            gcb.TransparentColor = f.transparent;
            gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
            GifByteType ext[4];
            EGifGCBToExtension(&gcb, ext);
            EGifPutExtension(file, GRAPHICS_EXT_FUNC_CODE, 4, ext);
        }
        EGifPutImageDesc(file, f.left, f.top, f.width, f.height, f.interlaced, nullptr);
        std::vector<GifPixelType> line(static_cast<std::size_t>(f.width));
        auto putRow = [&](int y) {
            for (int x = 0; x < f.width; ++x) line[static_cast<std::size_t>(x)] = f.indexes[static_cast<std::size_t>(y * f.width + x)];
            EGifPutLine(file, line.data(), f.width);
        };
        if (f.interlaced) {
            const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = start[pass]; y < f.height; y += step[pass]) putRow(y);
        } else {
            for (int y = 0; y < f.height; ++y) putRow(y);
        }
    }
    EGifCloseFile(file, &error);
    GifFreeMapObject(map);
    return out;
}

// A libpng writer that adds what it writes to `out`.
inline png_structp pngWriterInto(ns::Data& out) {
    png_structp write = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_set_write_fn(
        write, &out,
        [](png_structp p, png_bytep bytes, png_size_t length) {
            auto* data = static_cast<ns::Data*>(png_get_io_ptr(p));
            data->insert(data->end(), bytes, bytes + length);
        },
        nullptr);
    return write;
}

// A PNG written with libpng's row API: RGBA, or a palette whose first entry is clear, optionally
// interlaced. `color` answers 0xAARRGGBB.
inline ns::Data png(int width, int height, bool interlaced, bool palette, const std::function<std::uint32_t(int, int)>& color) {
    ns::Data out;
    png_structp write = pngWriterInto(out);
    png_infop info = png_create_info_struct(write);
    png_set_IHDR(write, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGBA, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (palette) {
        png_color colors[3] = {{0, 0, 0}, {0, 0, 255}, {255, 0, 0}};
        png_set_PLTE(write, info, colors, 3);
        png_byte alpha[1] = {0};
        png_set_tRNS(write, info, alpha, 1, nullptr);
    }
    png_write_info(write, info);
    const int passes = png_set_interlace_handling(write);
    std::vector<png_byte> row(static_cast<std::size_t>(width) * (palette ? 1 : 4));
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const std::uint32_t c = color(x, y);
                if (palette) {
                    row[static_cast<std::size_t>(x)] = (c >> 24) == 0 ? 0 : (c & 0xFF) ? 1 : 2;
                } else {
                    png_byte* px = &row[static_cast<std::size_t>(x) * 4];
                    px[0] = static_cast<png_byte>(c >> 16), px[1] = static_cast<png_byte>(c >> 8), px[2] = static_cast<png_byte>(c);
                    px[3] = static_cast<png_byte>(c >> 24);
                }
            }
            png_write_row(write, row.data());
        }
    }
    png_write_end(write, nullptr);
    png_destroy_write_struct(&write, &info);
    return out;
}

}  // namespace fixtures
