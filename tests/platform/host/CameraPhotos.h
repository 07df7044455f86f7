#pragma once
// Photos as a camera's files are, for the end-to-end tests of large pictures: made at test time by
// libjpeg, of a camera's sizes in pixels and in bytes.
#include <cstdint>
#include <memory>
#include <string>

#include "tests/platform/graphics/ImageFixtures.h"

namespace camera_photos {

// A photo of gentle colour bands under a camera sensor's grain, of `grain` levels: the more grain,
// the longer the file, as a camera's files are for the same pixels.
inline std::shared_ptr<const std::string> cameraPhoto(int width, int height, fixtures::JPEGLayout layout, std::uint32_t grain) {
    const ns::Data data = fixtures::jpeg(
        width, height,
        [grain](int x, int y) {
            std::uint32_t n = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u;
            n ^= n >> 13;
            n *= 0x5bd1e995u;
            n ^= n >> 15;
            const auto channel = [&](int band, int shift) { return static_cast<std::uint32_t>(band) + (n >> shift) % grain; };
            return channel((x / 7 + y / 11) % 160, 0) << 16 | channel(x / 13 % 160, 8) << 8 | channel(y / 5 % 160, 16);
        },
        layout);
    return std::make_shared<const std::string>(data.begin(), data.end());
}

}  // namespace camera_photos
