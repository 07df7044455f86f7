// Images whose header declares more than their data or their use allows: refused quickly, without
// allocating the declared size; legitimate images near the limits still decode.
#include "platform/graphics/Image.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/platform/graphics/ImageFixtures.h"
#include "testing/LargestAllocation.h"
#include "testing/SourcePaths.h"

namespace image_limits_tests {
namespace {

constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00;

using testing::LargestAllocation;

ns::Data readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return ns::Data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A single-colour PNG: it compresses about as well as any image can.
ns::Data flatPNG(int width, int height) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0x80);
    return cg::Image::withPixels(width, height, std::move(pixels))->PNGRepresentation().value();
}

TEST(ImageLimits, BombsAreRefusedQuicklyWithoutAllocatingTheirDeclaredSize) {
    const auto folder = std::filesystem::path(::testing::sourceDir()) / "tests/fuzz/reproducers/image";
    std::vector<std::filesystem::path> files(std::filesystem::directory_iterator(folder), {});
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) {
        const ns::Data data = readFile(file);
        LargestAllocation largest;
        const auto start = std::chrono::steady_clock::now();
        auto decoded = cg::Image::decode(data);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        if (decoded.ok()) {
            // What does decode is no bigger than its data could describe.
            const auto& image = *decoded.value();
            EXPECT_LE(static_cast<std::uint64_t>(image.pixelWidth()) * static_cast<std::uint64_t>(image.pixelHeight()),
                      cg::Image::kPixelsFreeOfDataLength + cg::Image::kMaxPixelsPerByte * data.size())
                << file.filename();
        } else {
            EXPECT_TRUE(decoded.error().code() == cg::kImageErrorTooLarge || decoded.error().code() == cg::kImageErrorCorrupt)
                << file.filename() << ": " << decoded.error().localizedDescription();
        }
        if (data.size() >= 3 && data[0] == 'G') (void)cg::Image::framesWithGIFData(data);
        EXPECT_LT(elapsed, std::chrono::seconds(1)) << file.filename();
        EXPECT_LT(largest.bytes(), 4u << 20) << file.filename();
    }
}

TEST(ImageLimits, TheDeclaredSizeMustFitTheData) {
    // The 69-byte PNG and the 678-byte JPEG declare 6000 x 6000 pixels, the 86-byte GIF a
    // 16648 x 1536 screen: each is refused for what its bytes cannot hold.
    const auto folder = std::filesystem::path(::testing::sourceDir()) / "tests/fuzz/reproducers/image";
    for (const char* name : {"png-6000x6000-no-data-69B.png", "jpeg-6000x6000-truncated-678B.jpg", "gif-screen16648x1536-86B.gif"}) {
        auto decoded = cg::Image::decode(readFile(folder / name));
        ASSERT_FALSE(decoded.ok()) << name;
        EXPECT_EQ(decoded.error().code(), cg::kImageErrorTooLarge) << name;
        EXPECT_NE(decoded.error().localizedDescription().find("bytes can hold"), std::string::npos) << name;
    }
    // A flat image packs far better than any photograph and still decodes.
    auto flat = cg::Image::decode(flatPNG(2000, 1500));
    ASSERT_TRUE(flat.ok()) << flat.error().localizedDescription();
    EXPECT_EQ(flat.value()->pixelWidth(), 2000);
}

TEST(ImageLimits, TheCallersLimitRefusesGIFAndReducesJPEGAndPNGAlike) {
    const cg::ImageDecodingLimits small{1000};
    auto gif = cg::Image::decode(fixtures::gif(40, 30, {kRed, kGreen}, {{0, 0, 40, 30, std::vector<std::uint8_t>(1200, 1)}}), 1, small);
    ASSERT_FALSE(gif.ok());
    EXPECT_EQ(gif.error().code(), cg::kImageErrorTooLarge);
    auto frames = cg::Image::framesWithGIFData(
        fixtures::gif(20, 20, {kRed, kGreen}, {{0, 0, 20, 20, std::vector<std::uint8_t>(400, 1), 5}, {0, 0, 20, 20, std::vector<std::uint8_t>(400, 0), 5},
                                               {0, 0, 20, 20, std::vector<std::uint8_t>(400, 1), 5}}),
        small);
    EXPECT_FALSE(frames.ok()) << "three 400-pixel frames exceed 1000 pixels together";

    // A JPEG is decoded at the first of 1/2, 1/4, 1/8 that fits, keeping its size in points; a PNG,
    // row by row or interlaced, is made at the same size.
    const auto halves = [](int x, int) { return x < 32 ? kRed : kGreen; };
    const auto opaque = [&](int x, int y) { return 0xFF000000u | halves(x, y); };
    const std::pair<const char*, ns::Data> pictures[] = {
        {"JPEG", fixtures::jpeg(64, 48, halves)},
        {"PNG", fixtures::png(64, 48, false, false, opaque)},
        {"interlaced PNG", fixtures::png(64, 48, true, false, opaque)},
    };
    struct Case {
        std::uint64_t limit;
        int width, height;
    };
    for (const auto& [name, picture] : pictures) {
        for (const Case& c : {Case{5000, 64, 48}, Case{3072, 64, 48}, Case{3071, 32, 24}, Case{768, 32, 24}, Case{767, 16, 12}, Case{48, 8, 6}}) {
            SCOPED_TRACE(std::string(name) + " within " + std::to_string(c.limit));
            auto image = cg::Image::decode(picture, 2, cg::ImageDecodingLimits{c.limit});
            ASSERT_TRUE(image.ok()) << image.error().localizedDescription();
            EXPECT_EQ(image.value()->pixelWidth(), c.width);
            EXPECT_EQ(image.value()->pixelHeight(), c.height);
            EXPECT_EQ(image.value()->size(), (cg::Size{32, 24}));
            // The colours survive the reduction: red on the left, green on the right.
            EXPECT_GT(image.value()->pixelAt(0, 0).red, 0.8);
            EXPECT_GT(image.value()->pixelAt(c.width - 1, 0).green, 0.8);
        }
        auto tooLarge = cg::Image::decode(picture, 1, cg::ImageDecodingLimits{47});
        ASSERT_FALSE(tooLarge.ok()) << name;
        EXPECT_EQ(tooLarge.error().code(), cg::kImageErrorTooLarge) << name;
    }
    EXPECT_EQ(cg::DecodingMemoryBudget::shared().reservedBytes(), 0u);
}

// A progressive JPEG keeps the coefficients of its whole image however small it is decoded, and
// an image reduced after a whole decode holds its whole bitmap. Every photo of up to 24 megapixels
// in 4:2:0 or 12 in 4:4:4 decodes, whether in a box or whole; beyond the working budget (72 MB) an
// image is refused as too large before anything that large is allocated, whatever the box.
TEST(ImageLimits, ADecodeThatWouldHoldMoreThanTheWorkingBudgetIsRefusedBeforeDecoding) {
    using Components = fixtures::JPEGLayout::Components;
    const auto flat = [](int, int) { return 0x336699u; };
    const auto opaqueFlat = [](int, int) { return 0xFF336699u; };
    // A thumbnail: within the fetchers' 4 million pixels (larger JPEGs come at 1/2 to 1/8), in a box.
    const auto thumbnail = cg::ImageDecodingLimits{4'000'000}.boxedTo(cg::Size{68, 68}, 2);
    const cg::ImageDecodingLimits whole;
    // A picture of a carousel's page: any size, in a box (a GIF of more than 4 million pixels is
    // refused as a thumbnail whatever its working memory).
    const auto page = cg::ImageDecodingLimits{}.boxedTo(cg::Size{68, 68}, 2);
    struct Case {
        const char* name;
        ns::Data data;
        cg::ImageDecodingLimits limits;
        int width;  // 0: refused
    };
    const Case cases[] = {
        {"progressive 2000 x 2000, CMYK (31 MB)", fixtures::jpeg(2000, 2000, flat, {true, Components::CMYK, false}), thumbnail, 136},
        {"baseline 4000 x 4000, RGB 4:4:4", fixtures::jpeg(4000, 4000, flat, {false, Components::RGB, false}), thumbnail, 136},
        {"progressive 4032 x 3024, RGB 4:4:4 (70 MB)", fixtures::jpeg(4032, 3024, flat, {true, Components::RGB, false}), thumbnail, 181},
        {"progressive 6000 x 4000, RGB 4:2:0 (69 MB)", fixtures::jpeg(6000, 4000, flat, {true, Components::RGB, true}), thumbnail, 204},
        // libjpeg's own bound once refused it whole as a damaged picture ("Backing store not supported").
        {"progressive 4720 x 3552, RGB 4:2:0 (48 MB), whole", fixtures::jpeg(4720, 3552, flat, {true, Components::RGB, true}), whole, 4720},
        {"progressive 4200 x 4200, RGB 4:4:4 (81 MB)", fixtures::jpeg(4200, 4200, flat, {true, Components::RGB, false}), thumbnail, 0},
        {"progressive 6320 x 6320, RGB 4:2:0 (114 MB)", fixtures::jpeg(6320, 6320, flat, {true, Components::RGB, true}), thumbnail, 0},
        {"GIF of 4000 x 4000 reduced after a whole decode (61 MB)",
         fixtures::gif(4000, 4000, {kRed, 0x336699}, {{0, 0, 4000, 4000, std::vector<std::uint8_t>(4000u * 4000u, 1)}}), page, 136},
        {"GIF of 4400 x 4400 reduced after a whole decode (74 MB)",
         fixtures::gif(4400, 4400, {kRed, 0x336699}, {{0, 0, 4400, 4400, std::vector<std::uint8_t>(4400u * 4400u, 1)}}), page, 0},
        {"interlaced PNG of 4000 x 4000 reduced after a whole decode (61 MB)", fixtures::png(4000, 4000, true, false, opaqueFlat),
         thumbnail, 136},
        {"interlaced PNG of 4400 x 4400 reduced after a whole decode (74 MB)", fixtures::png(4400, 4400, true, false, opaqueFlat),
         thumbnail, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LargestAllocation largest;
        auto image = cg::Image::decode(c.data, 1, c.limits);
        if (c.width > 0) {
            ASSERT_TRUE(image.ok()) << image.error().localizedDescription();
            EXPECT_EQ(image.value()->pixelWidth(), c.width);
            EXPECT_NEAR(image.value()->pixelAt(60, 60).blue, 0x99 / 255.0, 0.05);
        } else {
            ASSERT_FALSE(image.ok());
            EXPECT_EQ(image.error().code(), cg::kImageErrorTooLarge);
            EXPECT_NE(image.error().localizedDescription().find("too large"), std::string::npos) << image.error().localizedDescription();
            EXPECT_LT(largest.bytes(), 4u << 20);
        }
        // Every decode gives its working memory back.
        EXPECT_EQ(cg::DecodingMemoryBudget::shared().reservedBytes(), 0u);
    }
}

// A PNG photo larger than the fetchers' 4 million pixels is reduced as its rows come: it never
// holds its bitmap, whatever its size within the pixel limit.
TEST(ImageLimits, ALargePNGIsReducedRowByRowWithoutHoldingItsBitmap) {
    const ns::Data photo = fixtures::png(7000, 5000, false, false, [](int x, int) { return 0xFF000000u | (x < 3500 ? kRed : kGreen); });
    struct Case {
        const char* name;
        cg::ImageDecodingLimits limits;
        int width, height;
    };
    const Case cases[] = {
        {"a box of 400 x 300 points", cg::ImageDecodingLimits{4'000'000}.boxedTo(cg::Size{400, 300}, 2), 840, 600},
        {"no box: at a quarter, as a JPEG", cg::ImageDecodingLimits{4'000'000}, 1750, 1250},
        {"a thumbnail", cg::ImageDecodingLimits{4'000'000}.boxedTo(cg::Size{68, 68}, 2), 190, 136},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LargestAllocation largest;
        auto image = cg::Image::decode(photo, 1, c.limits);
        ASSERT_TRUE(image.ok()) << image.error().localizedDescription();
        EXPECT_EQ(image.value()->pixelWidth(), c.width);
        EXPECT_EQ(image.value()->pixelHeight(), c.height);
        EXPECT_GT(image.value()->pixelAt(0, 0).red, 0.9);
        EXPECT_GT(image.value()->pixelAt(c.width - 1, c.height - 1).green, 0.9);
        // The result, and rows: nothing near the 140 MB of the whole bitmap.
        EXPECT_LE(largest.bytes(), std::max<std::uint64_t>(static_cast<std::uint64_t>(c.width) * c.height * 4, 1u << 20));
    }
}

TEST(ImageLimits, TheGIFCanvasIsTheLogicalScreenWhateverTheFrameOffsets) {
    struct Case {
        const char* name;
        int screenWidth, screenHeight;
        fixtures::GIFFrameLayout frame;
        int width, height;
    };
    const Case cases[] = {
        {"frame far outside the screen", 4, 3, {5000, 5000, 2, 2, {1, 1, 1, 1}}, 4, 3},
        {"frame running past the screen", 4, 3, {3, 2, 3, 3, std::vector<std::uint8_t>(9, 1)}, 4, 3},
        {"no screen: the frame's own size", 0, 0, {700, 900, 3, 2, std::vector<std::uint8_t>(6, 1)}, 3, 2},
    };
    for (const auto& c : cases) {
        auto image = cg::Image::decode(fixtures::gif(c.screenWidth, c.screenHeight, {kRed, kGreen}, {c.frame}));
        ASSERT_TRUE(image.ok()) << c.name << ": " << image.error().localizedDescription();
        EXPECT_EQ(image.value()->pixelWidth(), c.width) << c.name;
        EXPECT_EQ(image.value()->pixelHeight(), c.height) << c.name;
    }
}

}  // namespace
}  // namespace image_limits_tests
