#pragma once
// The addresses of the ad networks the 4Wnet client talks to. Only the hosts are ours to choose;
// the paths belong to the networks' interfaces.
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

}  // namespace FWNConfiguration
