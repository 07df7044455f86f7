// Images as thumbnails, icons and banners arrive: PNG, JPEG or GIF by their signature, and every
// frame of a GIF; a decoded image is encoded again as PNG, as the file cache does.
#include "platform/graphics/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ns::Data bytes(data, data + size);
    auto image = cg::Image::decode(bytes);
    if (image && *image) (void)(*image)->PNGRepresentation();
    if (size >= 3 && data[0] == 'G' && data[1] == 'I' && data[2] == 'F') (void)cg::Image::framesWithGIFData(bytes);
    return 0;
}
