#pragma once
// cg::BitmapContext: an offscreen RGBA canvas to draw images into and take an image from, as the
// platform's bitmap image context does (begin a context of a size and scale, draw, get the image).
//
// Keeps: a canvas that starts clear, images drawn at a point or scaled into a rectangle with
// source-over blending, the image of the context at its scale. Differs: drawing is at whole pixels;
// an image drawn at a point keeps its own pixel size, and one drawn into a rectangle is resampled by
// averaging the source pixels each canvas pixel covers (no smoothing beyond that). Left out: paths,
// text, transforms, clipping.
// Threads: one context is used by one thread at a time.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace cg {

class BitmapContext {
public:
    // A clear canvas of `size` points at `scale` pixels per point (at most Image::kMaxPixelCount
    // pixels; an empty or larger size gives a context whose makeImage() is nil).
    BitmapContext(Size size, float scale = 1);

    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }

    // Draws `image` with its top-left corner at `origin` (in points of this context), pixel for
    // pixel, over what the canvas holds (source-over).
    void drawImage(const Image& image, Point origin = {});
    // Draws `image` scaled to fill `rect` (in points of this context; its edges rounded to whole
    // pixels), over what the canvas holds (source-over). An empty rectangle draws nothing.
    void drawImage(const Image& image, Rect rect);

    // The canvas as an image of this context's scale; nil for an empty context.
    std::shared_ptr<Image> makeImage() const;

private:
    int width_ = 0;
    int height_ = 0;
    float scale_ = 1;
    std::vector<std::uint8_t> rgba_;
};

}  // namespace cg
