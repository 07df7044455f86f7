#pragma once
// KPLPhotogalleryDownloadDelegate: told when the screens that save an album to the photo library are
// done (aborted or finished); the delegate removes them. Main thread.
#include <cstdint>

// Which image of each photo is saved: low the thumbnail, medium the medium size, high the full size.
using KPLPhotoQuality = std::int64_t;
inline constexpr KPLPhotoQuality KPLPhotoQualityLow = 0;
inline constexpr KPLPhotoQuality KPLPhotoQualityMedium = 1;
inline constexpr KPLPhotoQuality KPLPhotoQualityHigh = 2;

class KPLPhotogalleryDownloadDelegate {
public:
    virtual ~KPLPhotogalleryDownloadDelegate() = default;
    virtual void photogalleryDownloadControllerDidFinish() {}
};
