#pragma once
// The addresses of the ad networks the 4Wnet client talks to, and the most taken from each. Only
// the hosts are ours to choose; the paths belong to the networks' interfaces.
#include <cstdint>

#include "toolkit/cache/JXKImageFetcher.h"

namespace FWNConfiguration {

// The 4Wnet ad feed: "http://" + host + "/feed.html.ashx?...".
inline constexpr const char* k4WnetFeedHost = "feed.4wnet.example";
// The InMobi ad API, live and test endpoints.
inline constexpr const char* kInMobiAPIURL = "http://api.inmobi.example/showad.asm";
inline constexpr const char* kInMobiSandboxAPIURL = "http://sandbox.inmobi.example/showad.asm";
// The 4Wnet click-tracking page that landing pages pass through.
inline constexpr const char* k4WnetClickTrackingURL = "http://marketplace.4wnet.example/applanding/click.php";
// The 4Wnet install-tracking page of the conversion tracker.
inline constexpr const char* k4WnetInstallTrackingURL = "http://marketplace.4wnet.example/applanding/install.php";

// The longest answers taken: the ad feed and the InMobi reply list a few ads in some kilobytes,
// a banner image is a strip a few dozen kilobytes long even when animated. A longer answer fails
// its download (the loading system's data-length error) and nothing of it is kept.
inline constexpr std::int64_t k4WnetFeedMaximumBodyLength = 1024 * 1024;
inline constexpr std::int64_t kInMobiReplyMaximumBodyLength = 256 * 1024;
inline constexpr std::int64_t kBannerImageMaximumBodyLength = 1024 * 1024;
// A picture a landing page asks to save into the album is a photo, a camera's file as often as
// not: it takes what an album photo's download takes.
inline constexpr std::int64_t kSavedImageMaximumBodyLength = JXKImageFetcher::kMaximumImageDownloadLength;

}  // namespace FWNConfiguration
