#pragma once
// cg::transcodeToPNG: a picture's PNG, JPEG or GIF bytes written out again as a PNG's bytes (8-bit
// RGBA, at the picture's whole size) without its whole bitmap: the rows are decoded and encoded one
// at a time, and the encoded bytes handed on in pieces as they come. What a decode must hold whole (a
// progressive JPEG's coefficients, an interlaced PNG's or a GIF's bitmap) comes out of the decoding
// budget, as for any decode (see Image.h). A JPEG larger than the limits' pixel count comes at 1/2,
// 1/4 or 1/8 of its size, as Image::decode makes it; the limits' box is not looked at.
// Threads: any; all the work is done on the calling thread, which it holds for as long as it takes.
#include <functional>

#include "platform/foundation/Result.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"

namespace cg {

// Where the encoded bytes go, a piece at a time, in order. An error stops the transcode and is
// answered as it is.
using PNGBytesWriter = std::function<ns::Result<void>(const ns::Data& piece)>;

// The size in pixels of the picture written, or why it was not written whole: the picture's error
// (cg::kImageErrorDomain, as Image::decode answers it: not a picture, damaged or cut short, too
// large), the encoder's (kImageErrorEncoding), or the writer's own. On failure, part of the bytes
// may have gone to the writer already.
struct PixelDimensions {
    int width = 0;
    int height = 0;
};
ns::Result<PixelDimensions> transcodeToPNG(const ns::Data& picture, const PNGBytesWriter& write, ImageDecodingLimits limits = {});

}  // namespace cg
