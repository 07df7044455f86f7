// A banner image as the 4Wnet banner decodes it: a GIF89a split into one-frame documents, each
// decoded and composed over the one before; anything else as one still image.
#include "advertising/ad-network-client/FWNImageDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FWNImageDecoder decoder;
    if (auto image = decoder.imageWithData(ns::Data(data, data + size), true)) {
        for (const auto& frame : image->frames()) (void)frame->pixelAt(0, 0);
    }
    return 0;
}
