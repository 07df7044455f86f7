// Images decoded within a box (the pixels of the place they are shown at): kept no larger than
// needed to fill it, their colours and size in points kept, and a PNG or JPEG never decoded whole.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <functional>
#include <string>

#include "platform/graphics/Image.h"
#include "tests/platform/graphics/ImageFixtures.h"
#include "testing/LargestAllocation.h"

namespace image_reduction_tests {
namespace {

constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

using fixtures::png;
using fixtures::pngWriterInto;

// With an odd width the middle column belongs to the right half, as the division rounds down. The
// colour has no alpha byte, so PNG callers add 0xFF000000 themselves.
std::uint32_t halves(int x, int width, std::uint32_t left, std::uint32_t right) { return x < width / 2 ? left : right; }

TEST(ImageReduction, AnImageLargerThanItsBoxKeepsOnlyWhatFillsIt) {
    constexpr int W = 2000, H = 1500;
    auto opaqueHalves = [](int x, int) { return 0xFF000000 | halves(x, W, kRed, kGreen); };
    struct Case {
        const char* name;
        ns::Data data;
        std::uint32_t left, right;  // the colours expected at the left and right edges (0: clear)
    };
    const Case cases[] = {
        {"PNG", png(W, H, false, false, opaqueHalves), kRed, kGreen},
        {"interlaced PNG", png(W, H, true, false, opaqueHalves), kRed, kGreen},
        {"palette PNG with a clear half", png(W, H, false, true, [](int x, int) { return x < W / 2 ? 0u : 0xFF0000FF; }), 0, kBlue},
        {"JPEG", fixtures::jpeg(W, H, [](int x, int) { return halves(x, W, kRed, kGreen); }), kRed, kGreen},
    };
    // 68 points at scale 2: the image must fill 136 x 136 pixels, so it keeps 181 x 136.
    const auto limits = cg::ImageDecodingLimits{4'000'000}.boxedTo(cg::Size{68, 68}, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop and before the decode, so each format is measured by its own
        // object and the test data built above is not part of the reading.
        testing::LargestAllocation largest;
        // The image's own scale is 1 while the box was made at scale 2. The two are separate, so
        // the size in points below must come out as the source's 2000 x 1500.
        auto decoded = cg::Image::decode(c.data, 1, limits);
        ASSERT_TRUE(decoded.ok()) << decoded.error().localizedDescription();
        const auto& image = *decoded.value();
        EXPECT_EQ(image.pixelWidth(), 181);
        EXPECT_EQ(image.pixelHeight(), 136);
        EXPECT_NEAR(image.size().width, W, 1);
        // One kept row stands for 1500 / 136 = 11 source rows, so 12 allows for about one row of
        // rounding.
        EXPECT_NEAR(image.size().height, H, 12);
        // An expected 0 asks only for transparency, so this check cannot be used for opaque black.
        // The 0.1 of slack per component leaves room for JPEG losses.
        const auto edge = [](const cg::Color& color, std::uint32_t expected) {
            if (expected == 0) return color.alpha < 0.01;
            return color.alpha > 0.99 && std::abs(color.red - ((expected >> 16) & 0xFF) / 255.0) < 0.1 &&
                   std::abs(color.green - ((expected >> 8) & 0xFF) / 255.0) < 0.1 && std::abs(color.blue - (expected & 0xFF) / 255.0) < 0.1;
        };
        // Columns 0 and 180 are the outermost of the 181 kept and row 70 is near the middle of
        // 136, far from the seam where reduction blends the two halves.
        EXPECT_TRUE(edge(image.pixelAt(0, 70), c.left));
        EXPECT_TRUE(edge(image.pixelAt(180, 70), c.right));
        // Row by row: nothing near the full bitmap's 12 MB was taken (interlaced rows come in passes
        // over the whole image, which is decoded whole).
        if (std::string(c.name) != "interlaced PNG") {
            // The kept pixels need 181 x 136 x 4 = 98,464 bytes, so 1 MiB leaves room for row
            // buffers and decoder state but not for the whole bitmap.
            EXPECT_LT(largest.bytes(), 1u << 20);
        }
    }
}

TEST(ImageReduction, TheBoxBoundsEveryShapeAndLeavesSmallImagesWhole) {
    struct Case {
        const char* name;
        int width, height;
        cg::Size box;
        float scale;
        int keptWidth, keptHeight;
    };
    // The larger of the two side ratios decides. For 600 x 1200 in 78 x 104 pixels, 78 / 600 =
    // 0.13 beats 104 / 1200 = 0.087, giving 78 x 156. The strip may keep 4 x 100 = 400 pixels,
    // which is 4000 / 10 by 10 / 10. An empty box sets no bound.
    const Case cases[] = {
        {"smaller than the box", 100, 80, {68, 68}, 2, 100, 80},
        {"as large as the box", 136, 136, {68, 68}, 2, 136, 136},
        {"taller than wide", 600, 1200, {39, 52}, 2, 78, 156},
        // Filling 10 x 10 would keep it whole: it keeps four times the box's pixels at most.
        {"a long strip", 4000, 10, {10, 10}, 1, 400, 1},
        {"no box", 900, 900, {0, 0}, 2, 900, 900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto limits = cg::ImageDecodingLimits{}.boxedTo(c.box, c.scale);
        // Both formats must keep the same dimensions, so the expected numbers are written once per
        // shape. The GIF's pixels are all index 1 of its two colours.
        for (const auto& data : {png(c.width, c.height, false, false, [](int, int) { return 0xFF336699u; }),
                                 fixtures::gif(c.width, c.height, {kRed, kGreen}, {{0, 0, c.width, c.height,
                                               std::vector<std::uint8_t>(static_cast<std::size_t>(c.width * c.height), 1)}})}) {
            auto image = cg::Image::decode(data, 2, limits);
            ASSERT_TRUE(image.ok()) << image.error().localizedDescription();
            EXPECT_EQ(image.value()->pixelWidth(), c.keptWidth);
            EXPECT_EQ(image.value()->pixelHeight(), c.keptHeight);
            // Points come from the source width, not from the kept one: 600 pixels at scale 2 are
            // 300 points although only 78 columns remain.
            EXPECT_NEAR(image.value()->size().width, c.width / 2.0, 0.5);
        }
    }
}

// A flat PNG of any layout libpng writes, with a gAMA or sRGB chunk or neither.
struct FlatPNG {
    // The cases fill this aggregate by position (type, depth, gamma, sRGB, sample), so reordering
    // the fields would silently change what they test.
    int colorType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    double gamma = 0;  // the gAMA chunk's value; 0: none
    bool sRGB = false;
    std::uint16_t sample = 128;  // every sample of every pixel (alpha too), at the bit depth
};

// Builds the file in libpng's required order: header, then the optional chunks, then the rows,
// then the end. The writer appends to the local buffer, which must therefore outlive it.
ns::Data flatPNG(int width, int height, const FlatPNG& layout) {
    ns::Data out;
    png_structp write = pngWriterInto(out);
    png_infop info = png_create_info_struct(write);
    png_set_IHDR(write, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), layout.bitDepth, layout.colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (layout.colorType == PNG_COLOR_TYPE_PALETTE) {
        // The palette holds one colour, with the sample as both its red and its alpha. The default
        // 128 makes it half clear, while green and blue stay fixed so that the channels can be
        // told apart.
        png_color colors[1] = {{static_cast<png_byte>(layout.sample), 200, 30}};
        png_set_PLTE(write, info, colors, 1);
        png_byte alpha[1] = {static_cast<png_byte>(layout.sample)};
        png_set_tRNS(write, info, alpha, 1, nullptr);
    }
    // The chunks describing colour have to be set before png_write_info, which writes out what
    // precedes the pixel data.
    if (layout.gamma > 0) png_set_gAMA(write, info, layout.gamma);
    if (layout.sRGB) png_set_sRGB(write, info, PNG_sRGB_INTENT_PERCEPTUAL);
    png_write_info(write, info);
    if (layout.bitDepth == 16) png_set_swap(write);
    const int channels = png_get_channels(write, info);
    // The depth must be 8 or 16: a smaller one would give 0 bytes per sample and an empty row.
    const std::size_t bytes = static_cast<std::size_t>(layout.bitDepth / 8);
    std::vector<png_byte> row(static_cast<std::size_t>(width) * static_cast<std::size_t>(channels) * bytes);
    // In a palette image the row holds indexes rather than samples, and index 0 is the single
    // entry defined above.
    const std::uint16_t sample = layout.colorType == PNG_COLOR_TYPE_PALETTE ? 0 : layout.sample;
    for (std::size_t i = 0; i < row.size(); i += bytes) {
        // At 8 bits only the low byte is copied. At 16 bits 40000 (0x9C40) lies in memory as 40 9C
        // and reaches the file as 9C 40.
        std::memcpy(&row[i], &sample, bytes);  // little-endian, swapped by libpng for 16 bits
    }
    for (int y = 0; y < height; ++y) png_write_row(write, row.data());
    png_write_end(write, nullptr);
    png_destroy_write_struct(&write, &info);
    return out;
}

// The whole decode serves as the reference, so the test demands that both ways of decoding treat
// gamma, palette and depth alike. The images are flat, so averaging neighbours cannot account for
// a difference.
TEST(ImageReduction, AReducedPNGHasTheColoursOfTheWholeImage) {
    struct Case {
        const char* name;
        FlatPNG layout;
    };
    const Case cases[] = {
        {"grey of linear gamma", {PNG_COLOR_TYPE_GRAY, 8, 1.0}},
        {"RGB of gamma 1/1.8", {PNG_COLOR_TYPE_RGB, 8, 1 / 1.8}},
        {"grey and alpha of linear gamma", {PNG_COLOR_TYPE_GRAY_ALPHA, 8, 1.0}},
        {"a palette with a half-clear colour, linear gamma", {PNG_COLOR_TYPE_PALETTE, 8, 1.0}},
        {"RGBA marked sRGB", {PNG_COLOR_TYPE_RGB_ALPHA, 8, 0, true}},
        {"16-bit RGB without gamma", {PNG_COLOR_TYPE_RGB, 16, 0, false, 40000}},
        {"16-bit RGBA of gamma 1/2.2", {PNG_COLOR_TYPE_RGB_ALPHA, 16, 1 / 2.2, false, 40000}},
        {"plain 8-bit RGB", {PNG_COLOR_TYPE_RGB, 8}},
    };
    const auto limits = cg::ImageDecodingLimits{}.boxedTo(cg::Size{10, 10}, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ns::Data data = flatPNG(200, 200, c.layout);
        auto whole = cg::Image::decode(data);
        auto reduced = cg::Image::decode(data, 1, limits);
        ASSERT_TRUE(whole.ok()) << whole.error().localizedDescription();
        ASSERT_TRUE(reduced.ok()) << reduced.error().localizedDescription();
        ASSERT_EQ(reduced.value()->pixelWidth(), 10);
        const auto& expected = whole.value()->pixels();
        const auto& got = reduced.value()->pixels();
        // The first pixel's four RGBA bytes stand for the flat image. A difference of 1 is allowed
        // for rounding.
        for (std::size_t channel = 0; channel < 4; ++channel) {
            EXPECT_NEAR(got[channel], expected[channel], 1) << "channel " << channel;
        }
    }
    // The measure of the fault: a grey 128 of linear gamma reads 186 once encoded as the screen's.
    EXPECT_EQ(cg::Image::decode(flatPNG(200, 200, {PNG_COLOR_TYPE_GRAY, 8, 1.0}), 1, limits).value()->pixels()[0], 186);
}

TEST(ImageReduction, AReducedImageKeepsItsSizeInPointsWhateverItsShape) {
    struct Case {
        const char* name;
        int width, height;
    };
    const Case cases[] = {
        {"a strip one pixel wide", 1, 4000},
        {"a strip one pixel high", 4000, 1},
        {"a strip three pixels wide", 3, 4000},
        {"taller than wide", 1200, 3001},
        {"wider than tall", 2999, 1000},
    };
    // The scale serves both the box and the image: 10 points are 10 pixels at scale 1 and 20 at
    // scale 2.
    for (const float scale : {1.0f, 2.0f}) {
        const auto limits = cg::ImageDecodingLimits{}.boxedTo(cg::Size{10, 10}, scale);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(scale));
            const auto grey = [](int, int) { return 0x808080u; };
            const std::pair<const char*, ns::Data> formats[] = {
                {"PNG", png(c.width, c.height, false, false, [](int, int) { return 0xFF808080u; })},
                {"JPEG", fixtures::jpeg(c.width, c.height, grey)},
                {"GIF", fixtures::gif(c.width, c.height, {0x808080}, {{0, 0, c.width, c.height,
                                      std::vector<std::uint8_t>(static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height), 0)}})},
            };
            for (const auto& [format, data] : formats) {
                SCOPED_TRACE(format);
                auto image = cg::Image::decode(data, scale, limits);
                ASSERT_TRUE(image.ok()) << image.error().localizedDescription();
                // The cap is four times the box's pixels: 400 at scale 1, 1600 at scale 2. A thin
                // strip may exceed it because its short side cannot go below one pixel: 3 x 4000
                // shrunk evenly to 400 pixels would be 0.55 x 730, hence 1 x 730. The longer side
                // is the bound then.
                EXPECT_LE(static_cast<std::uint64_t>(image.value()->pixelWidth()) * static_cast<std::uint64_t>(image.value()->pixelHeight()),
                          std::max<std::uint64_t>(static_cast<std::uint64_t>(4 * 100 * scale * scale), static_cast<std::uint64_t>(std::max(c.width, c.height))));
                // Within the rounding of the shorter side to whole pixels.
                EXPECT_NEAR(image.value()->size().width, c.width / static_cast<double>(scale), std::max(1.0, c.width / static_cast<double>(scale) / 100));
                // The slack is one point or a hundredth of the side, whichever is larger: 20
                // points for 4000 pixels at scale 2, but 1 point for a side one pixel long.
                EXPECT_NEAR(image.value()->size().height, c.height / static_cast<double>(scale), std::max(1.0, c.height / static_cast<double>(scale) / 100));
            }
        }
    }
}

TEST(ImageReduction, DamagedDataInABoxIsStillAnError) {
    const auto limits = cg::ImageDecodingLimits{}.boxedTo(cg::Size{20, 20}, 2);
    // The sum reaches at most 399 x 20 = 7980, so it changes only green and blue and the pixels
    // stay opaque.
    ns::Data whole = png(400, 400, false, false, [](int x, int y) { return 0xFF000000u | static_cast<std::uint32_t>(x * 7 + y * 13); });
    // Cutting 20 bytes removes the 12-byte IEND chunk and the 8 bytes before it. Nearly all the
    // pixel data is still there, yet a reduced image must not be returned.
    for (std::size_t length : {whole.size() / 2, whole.size() - 20}) {
        ns::Data cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        auto image = cg::Image::decode(cut, 1, limits);
        ASSERT_FALSE(image.ok()) << length;
        EXPECT_EQ(image.error().code(), cg::kImageErrorCorrupt) << length;
    }
    ns::Data flipped = whole;
    // The length is unchanged here, so only the contents can reveal the damage. The test asks for
    // a failure without fixing its code.
    flipped[flipped.size() / 2] ^= 0xFF;
    EXPECT_FALSE(cg::Image::decode(flipped, 1, limits).ok());
    ns::Data jpeg = fixtures::jpeg(400, 400, [](int x, int) { return halves(x, 400, kRed, kGreen); });
    jpeg.resize(jpeg.size() / 2);
    EXPECT_FALSE(cg::Image::decode(jpeg, 1, limits).ok());
}

}  // namespace
}  // namespace image_reduction_tests
