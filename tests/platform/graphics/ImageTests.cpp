/*
 * Decodes, encodes and loads small images through cg::Image and checks their pixels, sizes,
 * scales, delays and error codes. Most inputs are built in memory: PNGs come from the library's
 * own encoder, so the round trip covers encoder and decoder together, while JPEGs and GIFs come
 * from the shared fixtures. Damaged inputs are made by cutting those bytes short or by patching
 * the dimensions in their headers. The file tests write such bytes to disk and load them by path,
 * both at once and on first use, since the name also decides the scale.
 */
#include "platform/graphics/Image.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "testing/TestEnvironment.h"
#include "tests/platform/graphics/ImageFixtures.h"

namespace image_tests {
namespace {

ns::Data bytes(std::string_view s) { return ns::Data(s.begin(), s.end()); }

constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

// A 3 x 2 image: opaque red, green, blue on the first row; white, half-transparent black, clear below.
std::vector<std::uint8_t> samplePixels() {
    // Four bytes per pixel in the order red, green, blue, alpha, so pixel (x, y) starts at 4 * (y
    // * 3 + x): the half-transparent one at (1, 1) starts at byte 16. The two pixels that are not
    // opaque are black, so scaling colour by alpha loses nothing and the round trip can be
    // compared exactly.
    return {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 0, 128, 0, 0, 0, 0};
}

ns::Data samplePNG() {
    auto image = cg::Image::withPixels(3, 2, samplePixels());
    return image->PNGRepresentation().value();
}

// The CRC-32 that PNG puts after each chunk, computed bit by bit: it starts from all ones and is
// inverted at the end.
std::uint32_t crc32(const std::uint8_t* p, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFF;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        // The subtraction turns the low bit into a mask of all ones or all zeros, so the
        // polynomial is applied only when the bit shifted out was 1.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// Overwrites four bytes in place, highest first as PNG stores its numbers: 8000 becomes 00 00 1F
// 40. The buffer must already reach at + 4.
void putBE32(ns::Data& d, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) d[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

TEST(Image, PNGRoundTripKeepsEveryPixel) {
    ns::Data png = samplePNG();
    auto decoded = cg::Image::decode(png, 2);
    ASSERT_TRUE(decoded.ok()) << decoded.error().localizedDescription();
    const auto& image = *decoded.value();
    EXPECT_EQ(image.sourceFormat(), cg::Image::Format::PNG);
    EXPECT_EQ(image.pixelWidth(), 3);
    EXPECT_EQ(image.pixelHeight(), 2);
    EXPECT_EQ(image.scale(), 2.0f);
    EXPECT_EQ(image.size(), (cg::Size{1.5f, 1.0f}));
    EXPECT_EQ(image.pixels(), samplePixels());
    EXPECT_EQ(image.pixelAt(2, 0), cg::Color::fromBytes(0, 0, 255));
    // Column 3 is one past the right edge; reading outside the image gives clear rather than an
    // error.
    EXPECT_EQ(image.pixelAt(3, 0), cg::Color::clear());
}

TEST(Image, DecodesJPEG) {
    // JPEG loses detail and can bleed colour across the seam at x = 8, so the samples below are
    // taken at least five columns from it and compared with a tolerance.
    auto colour = cg::Image::decode(fixtures::jpeg(16, 8, [](int x, int) { return x < 8 ? kRed : kBlue; }));
    ASSERT_TRUE(colour.ok()) << colour.error().localizedDescription();
    EXPECT_EQ(colour.value()->sourceFormat(), cg::Image::Format::JPEG);
    EXPECT_EQ(colour.value()->size(), (cg::Size{16, 8}));
    EXPECT_TRUE(colour.value()->pixelAt(2, 4).isApproximatelyEqual(cg::Color(1, 0, 0), 0.06f));
    EXPECT_TRUE(colour.value()->pixelAt(13, 4).isApproximatelyEqual(cg::Color(0, 0, 1), 0.06f));

    // Here 0x80 is a grey level and not a dark blue, so the pixel is expected at 128 / 255.
    auto grey = cg::Image::decode(fixtures::jpeg(8, 8, [](int, int) { return 0x80u; }, true));
    ASSERT_TRUE(grey.ok());
    EXPECT_TRUE(grey.value()->pixelAt(3, 3).isApproximatelyEqual(cg::Color::white(128.0f / 255), 0.02f));
}

TEST(Image, RejectsDataThatIsNoImage) {
    ns::Data png = samplePNG();
    // Both gradients end at 63 * 4 = 252, so neither spills into the neighbouring colour's byte.
    ns::Data jpeg = fixtures::jpeg(64, 64, [](int x, int y) { return static_cast<std::uint32_t>(x * 4 << 8 | y * 4); });
    ns::Data gif = fixtures::gif(4, 4, {kRed, kGreen}, {{0, 0, 4, 4, std::vector<std::uint8_t>(16, 1)}});
    struct Case {
        const char* name;
        ns::Data data;
        std::int64_t code;
    };
    // The code depends on whether the first bytes name a format: if they do, what follows is
    // corrupt, otherwise the format is unknown. The last GIF is cut after its 6-byte header,
    // 7-byte screen descriptor and two palette colours of 3 bytes, just where its first block
    // would start.
    const Case cases[] = {
        {"zero bytes", {}, cg::kImageErrorUnknownFormat},
        {"an HTML error page", bytes("<html><body>502 Bad Gateway</body></html>"), cg::kImageErrorUnknownFormat},
        {"a PNG signature only", ns::Data(png.begin(), png.begin() + 8), cg::kImageErrorCorrupt},
        {"a PNG cut in half", ns::Data(png.begin(), png.begin() + static_cast<long>(png.size() / 2)), cg::kImageErrorCorrupt},
        {"a JPEG start marker only", ns::Data{0xFF, 0xD8, 0xFF}, cg::kImageErrorCorrupt},
        {"a JPEG cut in half", ns::Data(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 2)), cg::kImageErrorCorrupt},
        {"a GIF header only", ns::Data(gif.begin(), gif.begin() + 6), cg::kImageErrorCorrupt},
        {"a GIF without its image", ns::Data(gif.begin(), gif.begin() + 13 + 6), cg::kImageErrorCorrupt},
    };
    for (const auto& c : cases) {
        auto r = cg::Image::decode(c.data);
        ASSERT_FALSE(r.ok()) << c.name;
        EXPECT_EQ(r.error().domain(), cg::kImageErrorDomain) << c.name;
        EXPECT_EQ(r.error().code(), c.code) << c.name;
        // The shorter call reports the same failure as an empty result, without the reason.
        EXPECT_FALSE(cg::Image::imageWithData(c.data)) << c.name;
    }
}

TEST(Image, EveryTruncationIsAnImageOrAnError) {
    const ns::Data sources[] = {samplePNG(), fixtures::jpeg(9, 7, [](int x, int y) { return static_cast<std::uint32_t>(x * 20 + y); }),
                                fixtures::gif(5, 3, {kRed, kGreen, kBlue}, {{0, 0, 5, 3, std::vector<std::uint8_t>(15, 2), 7, -1}})};
    for (const auto& whole : sources) {
        ASSERT_TRUE(cg::Image::imageWithData(whole));
        // The result is dropped on purpose: a prefix may decode or fail, but it must return. The
        // sources are tiny because the number of decodes grows with their length.
        for (std::size_t n = 0; n < whole.size(); ++n) (void)cg::Image::decode(ns::Data(whole.begin(), whole.begin() + static_cast<long>(n)));
    }
}

TEST(Image, ChecksThePixelCountBeforeAllocating) {
    // Each image is tiny but declares 8000 x 6000 pixels (48 million).
    ns::Data png = samplePNG();
    // In a PNG the 8-byte signature and the chunk's length come first, then the type at byte 12,
    // the width at 16 and the height at 20.
    putBE32(png, 16, 8000);
    putBE32(png, 20, 6000);
    // The checksum covers the 4-byte type and 13 bytes of header data, 17 in all, and lies right
    // behind them at 29. With the old one the file would count as corrupt, and the pixel count
    // would go untested.
    putBE32(png, 29, crc32(&png[12], 17));

    ns::Data jpeg = fixtures::jpeg(8, 8, [](int, int) { return kRed; });
    // The search starts behind the two-byte start marker, and its bound keeps i + 8 inside the
    // buffer. After the marker come two bytes of length and one of precision, which puts the
    // height at i + 5.
    for (std::size_t i = 2; i + 8 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {  // start of frame: height then width
            jpeg[i + 5] = 6000 >> 8, jpeg[i + 6] = 6000 & 0xFF, jpeg[i + 7] = 8000 >> 8, jpeg[i + 8] = 8000 & 0xFF;
            break;
        }
    }
    ns::Data gif = fixtures::gif(8, 8, {kRed, kGreen}, {{0, 0, 8, 8, std::vector<std::uint8_t>(64, 1)}});
    // GIF stores the logical screen's size low byte first, width then height. The frame itself
    // still says 8 x 8, so the limit has to be applied to the screen.
    gif[6] = 8000 & 0xFF, gif[7] = 8000 >> 8, gif[8] = 6000 & 0xFF, gif[9] = 6000 >> 8;

    for (const auto& data : {png, jpeg, gif}) {
        auto start = std::chrono::steady_clock::now();
        auto r = cg::Image::decode(data);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().code(), cg::kImageErrorTooLarge) << r.error().localizedDescription();
        // As RGBA the declared size would need 192 MB. The time limit is a coarse guard against
        // decoding first and refusing afterwards.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    }
    EXPECT_FALSE(cg::Image::withPixels(8000, 6000, {}));
    // A 2 x 2 image needs 16 bytes; one byte short gives no image.
    EXPECT_FALSE(cg::Image::withPixels(2, 2, std::vector<std::uint8_t>(15)));
}

TEST(Image, ReadsFilesWithTheirScale) {
    std::string dir = testing::TempDir();
    ns::Data png = cg::Image::withPixels(4, 2, std::vector<std::uint8_t>(32, 200))->PNGRepresentation().value();
    struct Case {
        std::string name;
        float scale;
    };
    // The mark counts only at the end of the name or right before its last extension, so the ".b"
    // in the last case leaves the scale at 1. With the mark, 4 pixels make 2 points.
    for (const Case& c : {Case{"kpl_logo.png", 1}, Case{"kpl_logo@2x.png", 2}, Case{"kpl_photo@2x", 2}, Case{"kpl_a@2x.b.png", 1}}) {
        // The stream is a temporary that closes at the end of this statement, so the bytes are on
        // file before the image is read.
        std::ofstream(dir + c.name, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<long>(png.size()));
        auto image = cg::Image::imageWithContentsOfFile(dir + c.name);
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(image->scale(), c.scale) << c.name;
        EXPECT_EQ(image->size().width, 4 / c.scale) << c.name;
    }
    EXPECT_FALSE(cg::Image::imageWithContentsOfFile(dir + "kpl_missing.png"));
}

TEST(Image, AFolderInPlaceOfTheFileIsAMissingImage) {
    const std::string folder = testing::TempDir() + "kpl_folder_image.png";
    // Creating the inner folder also creates the outer one, which is therefore a folder with
    // something in it.
    std::filesystem::create_directories(folder + "/inside");
    // Reading on first use must also notice the folder when it is asked for the image, not later
    // when pixels are needed.
    for (auto decoding : {cg::Image::Decoding::Now, cg::Image::Decoding::OnFirstUse}) {
        EXPECT_FALSE(cg::Image::imageWithContentsOfFile(folder, decoding));
    }
}

// A picture the program keeps is read up to its caller's maximum, whichever the decoding; a longer
// one is no image, and goes aside in the home.
TEST(Image, AFileLongerThanItsCallersMaximumIsNoImage) {
    // The home comes from this environment, so the file that is moved aside below stays in the
    // test's own folder.
    testing::TestEnvironment environment;
    const std::string file = environment.homeDirectory() + "/kpl_icon.png";
    const ns::Data png = samplePNG();
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<long>(png.size()));
    for (auto decoding : {cg::Image::Decoding::Now, cg::Image::Decoding::OnFirstUse}) {
        // The maximum is inclusive: a file of exactly that length is read. These readings come
        // first because the refusal below takes the file away from its path.
        auto image = cg::Image::imageWithContentsOfFile(file, png.size(), decoding);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixels(), samplePixels());
    }
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(cg::Image::imageWithContentsOfFile(file, png.size() - 1));
    EXPECT_NE(::testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(std::filesystem::exists(file));
    // The refused file is kept under its full name with ".file" added, so nothing is lost.
    EXPECT_TRUE(std::filesystem::is_regular_file(file + ".file"));
}

TEST(Image, AFileDecodedOnFirstUseReadsAsTheSameImage) {
    const std::string dir = testing::TempDir();
    std::vector<std::uint8_t> rgba(4 * 2 * 4);
    // The values stop at 31 * 7 = 217, so no two bytes are equal and a swapped channel or pixel
    // would show. Alpha varies too.
    for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(i * 7);
    const ns::Data png = cg::Image::withPixels(4, 2, rgba)->PNGRepresentation().value();
    ns::Data cut = png;
    cut.resize(png.size() - 20);  // header intact, pixel data cut short
    // Three letters without a PNG header, under a name ending in .png: the contents decide, not
    // the extension.
    const ns::Data notPNG = {'G', 'I', 'F'};
    struct Case {
        std::string name;
        ns::Data bytes;
        bool image;
        std::vector<std::uint8_t> pixels;
    };
    // The cut file still gives an image because its header can be read when it is opened. Its
    // damage comes out only when the pixels are asked for, too late for an empty result, so they
    // are zeros.
    const std::vector<Case> cases = {
        {"kpl_lazy@2x.png", png, true, rgba},
        {"kpl_lazy_cut.png", cut, true, std::vector<std::uint8_t>(rgba.size(), 0)},  // reads as clear
        {"kpl_lazy_none.png", notPNG, false, {}},
    };
    for (const auto& c : cases) {
        std::ofstream(dir + c.name, std::ios::binary).write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<long>(c.bytes.size()));
        auto image = cg::Image::imageWithContentsOfFile(dir + c.name, cg::Image::Decoding::OnFirstUse);
        ASSERT_EQ(static_cast<bool>(image), c.image) << c.name;
        if (!image) continue;
        // The dimensions are asked for before any pixels, so they must be known without a
        // successful decode; the cut file also answers 4 x 2.
        EXPECT_EQ(image->pixelWidth(), 4) << c.name;
        EXPECT_EQ(image->pixelHeight(), 2) << c.name;
        EXPECT_EQ(image->pixels(), c.pixels) << c.name;
        EXPECT_EQ(image->pixelAt(1, 0), cg::Image::withPixels(4, 2, c.pixels)->pixelAt(1, 0)) << c.name;
    }
    EXPECT_EQ(cg::Image::imageWithContentsOfFile(dir + "kpl_lazy@2x.png", cg::Image::Decoding::OnFirstUse)->scale(), 2);
}

TEST(Image, GIFGivesItsFirstFrameOnTheLogicalScreen) {
    // A 4 x 3 screen; the frame covers the right 2 x 2 corner below the first row, index 0 transparent.
    auto data = fixtures::gif(4, 3, {kRed, kGreen, kBlue, 0xFFFFFF},
                              {{2, 1, 2, 2, {0, 1, 2, 3}, 10, 0}, {0, 0, 4, 3, std::vector<std::uint8_t>(12, 1), 20, -1}});
    // Transparency and delays are set in a control extension, which belongs to the 89a version.
    ASSERT_EQ(std::string(data.begin(), data.begin() + 6), "GIF89a");
    auto image = cg::Image::decode(data);
    ASSERT_TRUE(image.ok()) << image.error().localizedDescription();
    const auto& first = *image.value();
    EXPECT_EQ(first.sourceFormat(), cg::Image::Format::GIF);
    EXPECT_EQ(first.size(), (cg::Size{4, 3}));
    // This point lies outside the first frame, so it stays clear. The second frame would have
    // painted it green, which shows that only the first is used.
    EXPECT_EQ(first.pixelAt(0, 0), cg::Color::clear());
    EXPECT_EQ(first.pixelAt(2, 1), cg::Color::clear());  // transparent index
    // The frame starts at (2, 1), so its indexes 0, 1, 2, 3 land on (2, 1), (3, 1), (2, 2) and (3,
    // 2).
    EXPECT_EQ(first.pixelAt(3, 1), cg::Color::fromBytes(0, 255, 0));
    EXPECT_EQ(first.pixelAt(2, 2), cg::Color::fromBytes(0, 0, 255));
    EXPECT_EQ(first.pixelAt(3, 2), cg::Color::white());
}

TEST(Image, GIFFramesCarryTheirDelays) {
    std::vector<std::uint8_t> full(6 * 4, 1);
    struct Case {
        const char* name;
        std::vector<fixtures::GIFFrameLayout> frames;
        std::vector<double> delays;
    };
    // GIF counts delays in hundredths of a second, so 35 becomes 0.35. A frame without a control
    // extension has delay 0, like one that states 0.
    const Case cases[] = {
        {"three frames", {{0, 0, 6, 4, full, 10}, {0, 0, 6, 4, full, 20}, {0, 0, 6, 4, full, 0}}, {0.1, 0.2, 0}},
        {"no control extension", {{0, 0, 6, 4, full}, {0, 0, 6, 4, full}}, {0, 0}},
        {"one frame", {{0, 0, 6, 4, full, 35}}, {0.35}},
    };
    for (const auto& c : cases) {
        auto frames = cg::Image::framesWithGIFData(fixtures::gif(6, 4, {kRed, kGreen}, c.frames));
        ASSERT_TRUE(frames.ok()) << c.name;
        std::vector<double> delays;
        for (const auto& f : *frames) {
            delays.push_back(f.delay);
            EXPECT_EQ(f.image->size(), (cg::Size{6, 4})) << c.name;
        }
        // The doubles are compared exactly. Dividing by 100.0 rounds to the same value as the
        // literals, while multiplying by 0.01 may differ in the last bit.
        EXPECT_EQ(delays, c.delays) << c.name;
    }
    EXPECT_FALSE(cg::Image::framesWithGIFData(samplePNG()).ok());
}

TEST(Image, GIFKeepsTheFramesReadBeforeItBreaksOff) {
    std::vector<std::uint8_t> pattern(8 * 8);
    for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<std::uint8_t>(i % 3);
    auto whole = fixtures::gif(8, 8, {kRed, kGreen, kBlue}, {{0, 0, 8, 8, pattern, 5}, {0, 0, 8, 8, pattern, 5}});
    auto oneFrame = fixtures::gif(8, 8, {kRed, kGreen, kBlue}, {{0, 0, 8, 8, pattern, 5}});
    // The six bytes take the file's trailer, the end of the last data block and some compressed
    // pixels, so the second frame is incomplete and only the first is returned.
    ns::Data cut(whole.begin(), whole.end() - 6);  // the second frame loses its end
    auto frames = cg::Image::framesWithGIFData(cut);
    ASSERT_TRUE(frames.ok());
    EXPECT_EQ(frames->size(), 1u);
    EXPECT_TRUE(cg::Image::imageWithData(cut));
    // With a single frame cut short there is no complete one to fall back on, so no image results.
    EXPECT_FALSE(cg::Image::imageWithData(ns::Data(oneFrame.begin(), oneFrame.end() - 8)));
}

TEST(Image, GIFReadsInterlacedAnd87aFiles) {
    std::vector<std::uint8_t> rows(5 * 9);
    // Rows repeat three colours, so a misplaced row usually shows. Nine interlaced rows are stored
    // in the order 0, 8, 4, 2, 6, 1, 3, 5, 7; read straight down, the second would put row 8's
    // blue where green belongs.
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 5; ++x) rows[static_cast<std::size_t>(y * 5 + x)] = static_cast<std::uint8_t>(y % 3);
    for (bool v87 : {false, true}) {
        fixtures::GIFFrameLayout frame{0, 0, 5, 9, rows};
        frame.interlaced = true;
        auto data = fixtures::gif(5, 9, {kRed, kGreen, kBlue}, {frame}, v87);
        // Byte 4 is the digit that tells "GIF87a" from "GIF89a", so this confirms that the fixture
        // wrote the version asked for.
        EXPECT_EQ(data[4], v87 ? '7' : '9');
        auto image = cg::Image::imageWithData(data);
        ASSERT_TRUE(image);
        for (int y = 0; y < 9; ++y) {
            const std::uint32_t expected[] = {kRed, kGreen, kBlue};
            std::uint32_t c = expected[y % 3];
            EXPECT_EQ(image->pixelAt(4, y), cg::Color::fromBytes(int(c >> 16), int(c >> 8 & 0xFF), int(c & 0xFF))) << y;
        }
    }
}

}  // namespace
}  // namespace image_tests
