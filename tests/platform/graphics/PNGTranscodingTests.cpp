// A picture's bytes written out again as a PNG row by row: the whole picture with the pixels a
// whole decode gives, without its whole bitmap held, and a clear error for bytes that are no
// picture, a damaged one, or a writer that fails.
#include "platform/graphics/PNGTranscoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "testing/LargestAllocation.h"
#include "tests/platform/graphics/ImageFixtures.h"

namespace png_transcoding_tests {
namespace {

using fixtures::JPEGLayout;

std::uint32_t pattern(int x, int y) {
    return (static_cast<std::uint32_t>(x * 7 % 256) << 16) | (static_cast<std::uint32_t>(y * 5 % 256) << 8) |
           static_cast<std::uint32_t>((x + y) % 256);
}

// The PNG written and how many pieces it came in.
struct Written {
    ns::Data png;
    int pieces = 0;
};

ns::Result<cg::PixelDimensions> transcode(const ns::Data& picture, Written& written) {
    return cg::transcodeToPNG(picture, [&written](const ns::Data& piece) -> ns::Result<void> {
        written.png.insert(written.png.end(), piece.begin(), piece.end());
        ++written.pieces;
        return {};
    });
}

TEST(PNGTranscoding, TheWholePictureIsWrittenWithThePixelsOfAWholeDecode) {
    constexpr int W = 301, H = 203;
    const auto opaque = [](int x, int y) { return 0xFF000000u | pattern(x, y); };
    const auto clearCorner = [](int x, int y) { return x < 20 && y < 20 ? 0u : 0xFF000000u | pattern(x, y); };
    std::vector<std::uint8_t> checks;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) checks.push_back(static_cast<std::uint8_t>((x / 3 + y / 5) % 2));
    }
    struct Case {
        const char* name;
        ns::Data picture;
    };
    const std::vector<Case> cases = {
        {"baseline JPEG", fixtures::jpeg(W, H, pattern, JPEGLayout{false, JPEGLayout::Components::RGB, false})},
        {"progressive JPEG 4:2:0", fixtures::jpeg(W, H, pattern, JPEGLayout{true, JPEGLayout::Components::RGB, true})},
        {"grey JPEG", fixtures::jpeg(W, H, pattern, true)},
        {"CMYK JPEG", fixtures::jpeg(W, H, pattern, JPEGLayout{false, JPEGLayout::Components::CMYK, false})},
        {"PNG", fixtures::png(W, H, false, false, opaque)},
        {"PNG with clear pixels", fixtures::png(W, H, false, false, clearCorner)},
        {"interlaced PNG", fixtures::png(W, H, true, false, opaque)},
        {"palette PNG", fixtures::png(W, H, false, true, clearCorner)},
        {"GIF", fixtures::gif(W, H, {0xFF0000, 0x00FF00}, {{0, 0, W, H, checks}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Written written;
        auto size = transcode(c.picture, written);
        ASSERT_TRUE(size) << size.error().localizedDescription();
        EXPECT_EQ(size->width, W);
        EXPECT_EQ(size->height, H);
        auto saved = cg::Image::decode(written.png);
        ASSERT_TRUE(saved) << saved.error().localizedDescription();
        auto whole = cg::Image::decode(c.picture);
        ASSERT_TRUE(whole);
        EXPECT_EQ(saved.value()->pixelWidth(), W);
        EXPECT_EQ(saved.value()->pixelHeight(), H);
        EXPECT_TRUE(saved.value()->pixels() == whole.value()->pixels()) << "pixels differ";
    }
}

// A photo of 2400 x 1600 (15 MB as a bitmap) goes out in pieces, and nothing near its bitmap is
// ever allocated at once (tracked under the address sanitizer).
TEST(PNGTranscoding, ALargePhotoIsNeverHeldWhole) {
    constexpr int W = 2400, H = 1600;
    const ns::Data photo = fixtures::jpeg(W, H, pattern, JPEGLayout{false, JPEGLayout::Components::RGB, false});
    Written written;
    written.png.reserve(static_cast<std::size_t>(W) * H * 4);  // what is written is not what is held
    testing::LargestAllocation largest;
    auto size = transcode(photo, written);
    const std::size_t largestBytes = largest.bytes();
    ASSERT_TRUE(size) << size.error().localizedDescription();
    EXPECT_GT(written.pieces, 1);
    EXPECT_LT(largestBytes, std::size_t{2} << 20) << "the bitmap is " << W * H * 4 << " bytes";
    auto saved = cg::Image::decode(written.png);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved.value()->pixelWidth(), W);
    EXPECT_EQ(saved.value()->pixelHeight(), H);
}

TEST(PNGTranscoding, BytesThatAreNoWholePictureOrAFailingWriterAreAClearError) {
    const ns::Data photo = fixtures::jpeg(400, 300, pattern);
    const ns::Data png = fixtures::png(400, 300, false, false, [](int x, int y) { return 0xFF000000u | pattern(x, y); });
    struct Case {
        const char* name;
        ns::Data picture;
        std::int64_t code;
    };
    const std::vector<Case> cases = {
        {"no bytes", {}, cg::kImageErrorUnknownFormat},
        {"an HTML page", {'<', 'h', 't', 'm', 'l', '>'}, cg::kImageErrorUnknownFormat},
        {"a JPEG cut short", ns::Data(photo.begin(), photo.begin() + static_cast<long>(photo.size() / 2)), cg::kImageErrorCorrupt},
        {"a PNG cut short", ns::Data(png.begin(), png.begin() + static_cast<long>(png.size() / 2)), cg::kImageErrorCorrupt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Written written;
        auto size = transcode(c.picture, written);
        ASSERT_FALSE(size);
        EXPECT_EQ(size.error().domain(), cg::kImageErrorDomain);
        EXPECT_EQ(size.error().code(), c.code) << size.error().localizedDescription();
    }

    // The writer's error ends the transcode at once and is the one answered.
    const ns::Data large = fixtures::jpeg(1600, 1200, pattern);
    int calls = 0;
    auto failed = cg::transcodeToPNG(large, [&calls](const ns::Data&) -> ns::Result<void> {
        ++calls;
        return ns::Error::withDescription("TestDomain", 28, "No space left on device");
    });
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().domain(), "TestDomain");
    EXPECT_EQ(failed.error().code(), 28);
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace png_transcoding_tests
