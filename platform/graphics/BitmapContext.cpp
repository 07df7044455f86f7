#include "platform/graphics/BitmapContext.h"

#include <cmath>

#include "platform/graphics/ImageInternal.h"

namespace cg {

BitmapContext::BitmapContext(Size size, float scale) : scale_(scale > 0 && std::isfinite(scale) ? scale : 1.0f) {
    double w = std::ceil(static_cast<double>(size.width) * scale_);
    double h = std::ceil(static_cast<double>(size.height) * scale_);
    if (!(w >= 1 && h >= 1) || w * h > static_cast<double>(Image::kMaxPixelCount)) return;
    width_ = static_cast<int>(w);
    height_ = static_cast<int>(h);
    rgba_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 0);
}

void BitmapContext::drawImage(const Image& image, Point origin) {
    if (rgba_.empty()) return;
    int ox = static_cast<int>(std::lround(origin.x * scale_));
    int oy = static_cast<int>(std::lround(origin.y * scale_));
    const auto& src = image.pixels();
    for (int y = std::max(0, -oy); y < image.pixelHeight() && y + oy < height_; ++y) {
        for (int x = std::max(0, -ox); x < image.pixelWidth() && x + ox < width_; ++x) {
            const std::uint8_t* s = &src[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image.pixelWidth()) +
                                          static_cast<std::size_t>(x)) * 4];
            std::uint8_t* d = &rgba_[(static_cast<std::size_t>(y + oy) * static_cast<std::size_t>(width_) +
                                      static_cast<std::size_t>(x + ox)) * 4];
            unsigned sa = s[3];
            if (sa == 0) continue;
            if (sa == 255) {
                std::copy(s, s + 4, d);
                continue;
            }
            // Straight (not premultiplied) alpha: out = src * sa + dst * da * (1 - sa), over out alpha.
            unsigned da = d[3];
            unsigned outA255 = sa * 255 + da * (255 - sa);  // alpha scaled by 255 * 255
            if (outA255 == 0) continue;
            for (int c = 0; c < 3; ++c) {
                unsigned value = (s[c] * sa * 255 + d[c] * da * (255 - sa) + outA255 / 2) / outA255;
                d[c] = static_cast<std::uint8_t>(std::min(value, 255u));
            }
            d[3] = static_cast<std::uint8_t>((outA255 + 127) / 255);
        }
    }
}

std::shared_ptr<Image> BitmapContext::makeImage() const {
    if (rgba_.empty()) return nullptr;
    return Image::withPixels(width_, height_, rgba_, scale_);
}

}  // namespace cg
