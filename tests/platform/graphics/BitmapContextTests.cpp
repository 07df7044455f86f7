/*
 * Checks drawing by its pixels: a small source image is drawn into a fresh context, and the
 * picture from makeImage is compared with the expected colours. Sources come from filled, for a
 * single colour, or painted, for a pattern of letters; letters turns a canvas back into such text,
 * with a bar after each row. Blended results are compared with a tolerance, since channels are
 * stored as bytes.
 */
#include "platform/graphics/BitmapContext.h"

#include <gtest/gtest.h>

#include <string>

namespace bitmap_context_tests {
namespace {

std::shared_ptr<cg::Image> filled(int w, int h, cg::Color c) {
    std::vector<std::uint8_t> px;
    for (int i = 0; i < w * h; ++i) {
        // Adding 0.5 before the cast rounds to the nearest byte: 0.5 becomes 128, where a bare
        // cast would give 127. Channels must lie in 0 to 1 to fit, and colour is not multiplied by
        // alpha.
        for (float v : {c.red, c.green, c.blue, c.alpha}) px.push_back(static_cast<std::uint8_t>(v * 255 + 0.5f));
    }
    return cg::Image::withPixels(w, h, std::move(px));
}

TEST(BitmapContext, DrawsImagesOverEachOther) {
    cg::BitmapContext context(cg::Size{4, 4});
    context.drawImage(*filled(4, 4, cg::Color(1, 0, 0)));
    context.drawImage(*filled(2, 2, cg::Color(0, 0, 1, 0.5f)), cg::Point{2, 2});
    // Drawing clear pixels must leave the red beneath them, which the checks at (1, 0) and (1, 1)
    // confirm.
    context.drawImage(*filled(2, 2, cg::Color::clear()), cg::Point{0, 0});
    context.drawImage(*filled(3, 3, cg::Color(0, 1, 0)), cg::Point{-2, -2});  // clipped to one pixel
    auto image = context.makeImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelAt(0, 0), cg::Color(0, 1, 0));
    EXPECT_EQ(image->pixelAt(1, 0), cg::Color(1, 0, 0));
    EXPECT_EQ(image->pixelAt(1, 1), cg::Color(1, 0, 0));
    EXPECT_TRUE(image->pixelAt(3, 3).isApproximatelyEqual(cg::Color(0.5f, 0, 0.5f), 0.01f));
}

TEST(BitmapContext, BlendsOverTransparency) {
    cg::BitmapContext context(cg::Size{1, 1});
    context.drawImage(*filled(1, 1, cg::Color(0, 0, 1, 0.5f)));
    context.drawImage(*filled(1, 1, cg::Color(1, 0, 0, 0.5f)));
    auto px = context.makeImage()->pixelAt(0, 0);
    // Alpha is 0.5 + 0.5 * 0.5 = 0.75. Red contributes 0.5 and blue 0.25; divided by 0.75 they
    // give 2/3 and 1/3, because colours are read back without alpha multiplied in.
    EXPECT_TRUE(px.isApproximatelyEqual(cg::Color(2.0f / 3, 0, 1.0f / 3, 0.75f), 0.01f)) << px.red << " " << px.blue << " " << px.alpha;
}

// An image of pixels given as letters: r red, g green, b blue, . clear.
std::shared_ptr<cg::Image> painted(int w, int h, const std::string& letters, float scale = 1) {
    std::vector<std::uint8_t> px;
    // Each letter adds one pixel, row after row, so the text needs w * h letters.
    for (char letter : letters) {
        switch (letter) {
            case 'r': px.insert(px.end(), {255, 0, 0, 255}); break;
            case 'g': px.insert(px.end(), {0, 255, 0, 255}); break;
            case 'b': px.insert(px.end(), {0, 0, 255, 255}); break;
            default: px.insert(px.end(), {0, 0, 0, 0}); break;
        }
    }
    return cg::Image::withPixels(w, h, std::move(px), scale);
}

// The canvas read back as letters, '?' for a colour that is none of them.
std::string letters(const cg::Image& image) {
    std::string out;
    for (int y = 0; y < image.pixelHeight(); ++y) {
        for (int x = 0; x < image.pixelWidth(); ++x) {
            cg::Color c = image.pixelAt(x, y);
            // Zero alpha counts as clear whatever the other channels hold.
            if (c == cg::Color::clear() || c.alpha == 0) out += '.';
            else if (c == cg::Color(1, 0, 0)) out += 'r';
            else if (c == cg::Color(0, 1, 0)) out += 'g';
            else if (c == cg::Color(0, 0, 1)) out += 'b';
            else out += '?';
        }
        out += '|';
    }
    return out;
}

TEST(BitmapContext, DrawsAnImageScaledIntoARectangle) {
    struct Case {
        const char* name;
        cg::Size canvas;
        float scale;
        std::shared_ptr<cg::Image> image;
        cg::Rect rect;
        const char* expected;  // rows of the canvas, as letters
    };
    // In the scaled case the 3 by 2 canvas has 6 by 4 pixels, and the rectangle at (1, 0.5) covers
    // columns 2 and 3 of rows 1 and 2.
    const Case cases[] = {
        {"halved", {2, 1}, 1, painted(4, 2, "rrbbrrbb"), cg::Rect(0, 0, 2, 1), "rb|"},
        {"doubled", {4, 2}, 1, painted(2, 1, "rb"), cg::Rect(0, 0, 4, 2), "rrbb|rrbb|"},
        {"into a part, at the canvas's scale", {3, 2}, 2, painted(1, 1, "g"), cg::Rect(1, 0.5f, 1, 1), "......|..gg..|..gg..|......|"},
        {"wider than the canvas, cut at its edge", {2, 1}, 1, painted(4, 1, "rgbb"), cg::Rect(0, 0, 4, 1), "rg|"},
        {"an empty rectangle draws nothing", {2, 1}, 1, painted(1, 1, "r"), cg::Rect(0, 0, 0, 1), "..|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cg::BitmapContext context(c.canvas, c.scale);
        context.drawImage(*c.image, c.rect);
        EXPECT_EQ(letters(*context.makeImage()), c.expected);
    }
}

TEST(BitmapContext, AShrunkImageAveragesItsPixelsWithoutDarkeningByClearOnes) {
    cg::BitmapContext context(cg::Size{1, 1});
    context.drawImage(*painted(2, 2, "r.b."), cg::Rect(0, 0, 1, 1));
    // Half covered, half red and half blue; the clear pixels lend no black.
    auto px = context.makeImage()->pixelAt(0, 0);
    // Two of four pixels are opaque, so alpha is 0.5. Colour is weighted by alpha, giving red and
    // blue 0.5 each; a plain average would give 0.25.
    EXPECT_TRUE(px.isApproximatelyEqual(cg::Color(0.5f, 0, 0.5f, 0.5f), 0.01f)) << px.red << " " << px.blue << " " << px.alpha;
}

TEST(BitmapContext, HasTheScaleItWasMadeWith) {
    cg::BitmapContext context(cg::Size{3, 2}, 2);
    EXPECT_EQ(context.pixelWidth(), 6);
    auto image = context.makeImage();
    EXPECT_EQ(image->size(), (cg::Size{3, 2}));
    EXPECT_EQ(image->scale(), 2.0f);
    // A size with no pixels, or one too large, gives a null image, so callers must test the result
    // before using it.
    EXPECT_FALSE(cg::BitmapContext(cg::Size{0, 5}).makeImage());
    EXPECT_FALSE(cg::BitmapContext(cg::Size{100000, 100000}).makeImage());
}

TEST(Color, ClampsAndComparesWithTolerance) {
    EXPECT_EQ(cg::Color::rgba(1.5f, -1, 0.5f, 2), cg::Color(1, 0, 0.5f, 1));
    EXPECT_EQ(cg::Color::white(0.45f), cg::Color(0.45f, 0.45f, 0.45f, 1));
    // Byte 128 is about 0.502, inside the default tolerance, while a gap of 0.02 is outside it.
    EXPECT_TRUE(cg::Color::fromBytes(128, 0, 0).isApproximatelyEqual(cg::Color(0.5f, 0, 0)));
    EXPECT_FALSE(cg::Color(0.5f, 0, 0).isApproximatelyEqual(cg::Color(0.52f, 0, 0)));
    EXPECT_NE(cg::Color::clear(), cg::Color::black());
}

}  // namespace
}  // namespace bitmap_context_tests
