/*
 * Keeps a canvas of straight-alpha RGBA bytes, row by row from the top, and composites images into
 * it. Both drawImage forms convert points to canvas pixels with the scale, clip to the canvas and
 * pass each pixel to blendOver; the point form copies source pixels one to one, while the
 * rectangle form first averages the source area behind each canvas pixel. A context whose size was
 * refused keeps an empty buffer, which the drawing methods and makeImage test first.
 */
#include "platform/graphics/BitmapContext.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/ImageInternal.h"

namespace cg {

BitmapContext::BitmapContext(Size size, float scale) : scale_(scale > 0 && std::isfinite(scale) ? scale : 1.0f) {
    double w = std::ceil(static_cast<double>(size.width) * scale_);
    double h = std::ceil(static_cast<double>(size.height) * scale_);
    // The negated test also rejects NaN, and the limit is checked in double before the casts to
    // int, so neither can overflow. Returning here leaves the buffer empty.
    if (!(w >= 1 && h >= 1) || w * h > static_cast<double>(Image::kMaxPixelCount)) return;
    width_ = static_cast<int>(w);
    height_ = static_cast<int>(h);
    rgba_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 0);
}

namespace {

// Puts the straight (not premultiplied) RGBA `s` over `d`: out = src * sa + dst * da * (1 - sa), over
// out alpha.
void blendOver(const std::uint8_t* s, std::uint8_t* d) {
    unsigned sa = s[3];
    if (sa == 0) return;
    if (sa == 255) {
        std::copy(s, s + 4, d);
        return;
    }
    unsigned da = d[3];
    unsigned outA255 = sa * 255 + da * (255 - sa);  // alpha scaled by 255 * 255
    if (outA255 == 0) return;
    for (int c = 0; c < 3; ++c) {
        // Adding half the divisor rounds to nearest. White at alpha 128 over opaque black: outA255
        // is 128 * 255 + 255 * 127 = 65025, so each colour becomes 128 and the alpha 255.
        unsigned value = (s[c] * sa * 255 + d[c] * da * (255 - sa) + outA255 / 2) / outA255;
        d[c] = static_cast<std::uint8_t>(std::min(value, 255u));
    }
    d[3] = static_cast<std::uint8_t>((outA255 + 127) / 255);
}

// How much of the source pixel [i, i + 1) lies in [from, to).
double overlap(int i, double from, double to) { return std::max(0.0, std::min(to, i + 1.0) - std::max(from, static_cast<double>(i))); }

}  // namespace

void BitmapContext::drawImage(const Image& image, Point origin) {
    if (rgba_.empty()) return;
    int ox = static_cast<int>(std::lround(origin.x * scale_));
    int oy = static_cast<int>(std::lround(origin.y * scale_));
    const auto& src = image.pixels();
    // Starts at the first source row that lands on the canvas: with oy = -3, source row 3 goes to
    // canvas row 0. Columns are clipped the same way.
    for (int y = std::max(0, -oy); y < image.pixelHeight() && y + oy < height_; ++y) {
        for (int x = std::max(0, -ox); x < image.pixelWidth() && x + ox < width_; ++x) {
            blendOver(&src[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image.pixelWidth()) + static_cast<std::size_t>(x)) * 4],
                      &rgba_[(static_cast<std::size_t>(y + oy) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x + ox)) * 4]);
        }
    }
}

void BitmapContext::drawImage(const Image& image, Rect rect) {
    const int sw = image.pixelWidth(), sh = image.pixelHeight();
    if (rgba_.empty() || sw <= 0 || sh <= 0) return;
    const double rx = static_cast<double>(rect.x()) * scale_, ry = static_cast<double>(rect.y()) * scale_;
    const double rw = static_cast<double>(rect.width()) * scale_, rh = static_cast<double>(rect.height()) * scale_;
    if (!(rw > 0 && rh > 0) || !std::isfinite(rx + rw) || !std::isfinite(ry + rh)) return;
    // Clamping to the canvas before the int casts keeps a huge rectangle in range and the loops
    // inside the buffer.
    const double fromX = std::clamp(std::round(rx), 0.0, static_cast<double>(width_));
    const double toX = std::clamp(std::round(rx + rw), 0.0, static_cast<double>(width_));
    const double fromY = std::clamp(std::round(ry), 0.0, static_cast<double>(height_));
    const double toY = std::clamp(std::round(ry + rh), 0.0, static_cast<double>(height_));
    const auto& src = image.pixels();
    for (int dy = static_cast<int>(fromY); dy < static_cast<int>(toY); ++dy) {
        // The source rows this pixel covers, and the columns below.
        const double v0 = std::clamp((dy - ry) / rh * sh, 0.0, static_cast<double>(sh));
        const double v1 = std::clamp((dy + 1 - ry) / rh * sh, 0.0, static_cast<double>(sh));
        for (int dx = static_cast<int>(fromX); dx < static_cast<int>(toX); ++dx) {
            // Maps the canvas pixel's edges back to source columns, using the unrounded rectangle.
            // Four columns drawn 2 pixels wide from 0: dx = 1 covers 2 to 4, so columns 2 and 3
            // weigh 1 each.
            const double u0 = std::clamp((dx - rx) / rw * sw, 0.0, static_cast<double>(sw));
            const double u1 = std::clamp((dx + 1 - rx) / rw * sw, 0.0, static_cast<double>(sw));
            // The covered source pixels averaged by area, with premultiplied colours so that clear
            // pixels lend no colour.
            double weight = 0, alpha = 0, colour[3] = {0, 0, 0};
            for (int sy = static_cast<int>(v0); sy < sh && sy < v1; ++sy) {
                const double wy = overlap(sy, v0, v1);
                for (int sx = static_cast<int>(u0); sx < sw && sx < u1; ++sx) {
                    const double w = wy * overlap(sx, u0, u1);
                    if (w <= 0) continue;
                    const std::uint8_t* s = &src[(static_cast<std::size_t>(sy) * static_cast<std::size_t>(sw) + static_cast<std::size_t>(sx)) * 4];
                    weight += w;
                    alpha += w * s[3];
                    for (int c = 0; c < 3; ++c) colour[c] += w * s[c] * s[3];
                }
            }
            // Nothing visible is covered, so the canvas pixel stays as it is; this also keeps the
            // divisions below from dividing by zero.
            if (weight <= 0 || alpha <= 0) continue;
            std::uint8_t pixel[4];
            // Dividing by the summed alpha makes the colour straight again, as blendOver expects.
            // An opaque red and a clear pixel of equal weight give red 255 at alpha 128, not a
            // darkened red.
            for (int c = 0; c < 3; ++c) pixel[c] = static_cast<std::uint8_t>(std::clamp(std::lround(colour[c] / alpha), 0L, 255L));
            pixel[3] = static_cast<std::uint8_t>(std::clamp(std::lround(alpha / weight), 0L, 255L));
            blendOver(pixel, &rgba_[(static_cast<std::size_t>(dy) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(dx)) * 4]);
        }
    }
}

std::shared_ptr<Image> BitmapContext::makeImage() const {
    if (rgba_.empty()) return nullptr;
    return Image::withPixels(width_, height_, rgba_, scale_);
}

}  // namespace cg
