#pragma once
// svc::AdMobAdSize: the size of an ad slot of the ad mediation SDK: width and height in points and
// a flags word. The standard banner is 320 x 50; the invalid size is -1 x -1 and converts to the
// zero size.
#include <cstdint>

#include "platform/graphics/Geometry.h"

namespace svc {

struct AdMobAdSize {
    float width = -1;
    float height = -1;
    std::uint32_t flags = 0;
    bool operator==(const AdMobAdSize&) const = default;
};

inline constexpr AdMobAdSize kAdMobAdSizeBanner{320, 50, 0};
inline constexpr AdMobAdSize kAdMobAdSizeInvalid{-1, -1, 0};

inline bool isAdMobAdSizeValid(const AdMobAdSize& size) { return size.width > 0 && size.height > 0; }
// The size as a CGSize; an invalid size gives the zero size.
inline cg::Size sizeFromAdMobAdSize(const AdMobAdSize& size) {
    return isAdMobAdSizeValid(size) ? cg::Size{size.width, size.height} : cg::Size{0, 0};
}

}  // namespace svc
