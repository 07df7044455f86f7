// Reducing an image to the box it is shown in, row by row as the decoders deliver them.
#include <algorithm>
#include <cmath>

#include "platform/graphics/ImageInternal.h"

namespace cg {

// The other limits carry over from this object; only the box is replaced.
ImageDecodingLimits ImageDecodingLimits::boxedTo(Size size, float scale) const {
    ImageDecodingLimits limits = *this;
    const auto pixels = [scale](Float points) {
        const double value = std::ceil(static_cast<double>(points) * static_cast<double>(scale));
        // Rounds up so the box is never short of a pixel: 33.5 points at scale 3 is 100.5, kept as
        // 101. A zero, negative or non-finite side becomes 0, which reducedSize takes as no box,
        // and the cap keeps the cast within int.
        return std::isfinite(value) && value >= 1 ? static_cast<int>(std::min(value, 1e6)) : 0;
    };
    limits.boxPixelWidth = pixels(size.width);
    limits.boxPixelHeight = pixels(size.height);
    return limits;
}

namespace detail {

// Without the cap on area, a 4000 x 3000 image in a 400 x 400 box has ratios 0.1 and 0.133; the
// larger wins and gives 533 x 400.
std::optional<PixelSize> reducedSize(std::uint64_t width, std::uint64_t height, const ImageDecodingLimits& limits) {
    if (limits.boxPixelWidth <= 0 || limits.boxPixelHeight <= 0 || width == 0 || height == 0) return std::nullopt;
    const double boxWidth = limits.boxPixelWidth, boxHeight = limits.boxPixelHeight;
    const double w = static_cast<double>(width), h = static_cast<double>(height);
    // The least that still fills the box: the larger of the two ratios.
    double ratio = std::max(boxWidth / w, boxHeight / h);
    const double most = static_cast<double>(ImageDecodingLimits::kMaxBoxMultiple) * boxWidth * boxHeight;
    // Area goes with the square of the ratio, hence the square root.
    if (w * h * ratio * ratio > most) ratio = std::sqrt(most / (w * h));
    // Never below one pixel on the shorter side: the two sides keep one ratio, so the size in
    // points stays whatever the image's shape.
    ratio = std::max(ratio, 1 / std::min(w, h));
    if (ratio >= 1) return std::nullopt;
    PixelSize size{std::max(1, static_cast<int>(std::lround(w * ratio))), std::max(1, static_cast<int>(std::lround(h * ratio)))};
    // Rounding can undo a slight reduction: 3 x 3 at 0.9 rounds back to 3 x 3, so the image is
    // kept whole.
    if (static_cast<std::uint64_t>(size.width) >= width && static_cast<std::uint64_t>(size.height) >= height) return std::nullopt;
    size.width = std::min(size.width, static_cast<int>(width));
    size.height = std::min(size.height, static_cast<int>(height));
    return size;
}

// For 5000 x 3000 within 4,000,000 pixels, 1 leaves 15,000,000 and 2 leaves 2500 x 1500 =
// 3,750,000, so the answer is 2.
unsigned reductionWithin(std::uint64_t width, std::uint64_t height, std::uint64_t limit) {
    for (unsigned reduction : {1u, 2u, 4u, 8u}) {
        const std::uint64_t w = (width + reduction - 1) / reduction, h = (height + reduction - 1) / reduction;
        if (w * h <= limit) return reduction;
    }
    return 0;
}

RowReducer::RowReducer(PixelSize source, PixelSize target)
    : source_(source), target_(target), column_(static_cast<std::size_t>(source.width)),
      sums_(static_cast<std::size_t>(target.width) * 5, 0) {
    for (int x = 0; x < source.width; ++x) {
        // Ten columns reduced to four map to 0,0,0,1,1,2,2,2,3,3. The target must not be wider
        // than the source, or some target columns would get no pixels and stay clear.
        column_[static_cast<std::size_t>(x)] =
            static_cast<int>(static_cast<std::int64_t>(x) * target.width / source.width);
    }
    result_.width = target.width;
    result_.height = target.height;
    result_.sourceWidth = source.width;
    result_.sourceHeight = source.height;
    result_.rgba.assign(static_cast<std::size_t>(target.width) * static_cast<std::size_t>(target.height) * 4, 0);
}

bool RowReducer::addRow(const std::uint8_t* rgba) {
    // Surplus rows are dropped, as they would map past the result's last row.
    if (sourceRow_ >= source_.height) return true;
    const int row = static_cast<int>(static_cast<std::int64_t>(sourceRow_) * target_.height / source_.height);
    // Rows come in order, so a new target row means the previous one is complete; it must be
    // flushed before this row's pixels join the sums.
    if (row != targetRow_) {
        flushRow();
        targetRow_ = row;
    }
    for (int x = 0; x < source_.width; ++x) {
        const std::uint8_t* pixel = rgba + static_cast<std::size_t>(x) * 4;
        std::uint64_t* sum = sums_.data() + static_cast<std::size_t>(column_[static_cast<std::size_t>(x)]) * 5;
        const std::uint64_t alpha = pixel[3];
        sum[0] += pixel[0] * alpha;
        sum[1] += pixel[1] * alpha;
        sum[2] += pixel[2] * alpha;
        sum[3] += alpha;
        sum[4] += 1;
    }
    ++sourceRow_;
    return true;
}

void RowReducer::flushRow() {
    std::uint8_t* out = result_.rgba.data() + static_cast<std::size_t>(targetRow_) * static_cast<std::size_t>(target_.width) * 4;
    for (int x = 0; x < target_.width; ++x) {
        std::uint64_t* sum = sums_.data() + static_cast<std::size_t>(x) * 5;
        // With no alpha there is nothing to divide by, and the pixel keeps its initial zeros.
        if (sum[4] > 0 && sum[3] > 0) {
            // Adding half the divisor rounds to nearest. One opaque red and one clear pixel give
            // red 255 and alpha (255 + 1) / 2 = 128.
            for (int c = 0; c < 3; ++c) out[4 * x + c] = static_cast<std::uint8_t>((sum[c] + sum[3] / 2) / sum[3]);
            out[4 * x + 3] = static_cast<std::uint8_t>((sum[3] + sum[4] / 2) / sum[4]);
        }
        std::fill(sum, sum + 5, 0);
    }
}

// The last target row has no successor to trigger its flush in addRow, so it is written here. The
// result is moved out, so this is called once.
Bitmap RowReducer::take() {
    flushRow();
    return std::move(result_);
}

Bitmap reduceBitmap(const Bitmap& bitmap, PixelSize target) {
    RowReducer reducer({bitmap.width, bitmap.height}, target);
    const std::size_t stride = static_cast<std::size_t>(bitmap.width) * 4;
    for (int y = 0; y < bitmap.height; ++y) reducer.addRow(bitmap.rgba.data() + static_cast<std::size_t>(y) * stride);
    return reducer.take();
}

}  // namespace detail
}  // namespace cg
