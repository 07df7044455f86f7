/*
 * Turns text and files into the bytes that parsers and downloaders take, and keeps what a
 * downloader tells its delegate, so that a test can run the loop first and compare afterwards.
 */
#pragma once
// Helpers of the ad client's tests: a recording downloader delegate, data from text, fixtures.
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "advertising/ad-network-client/FWNAdsDownloader.h"
#include "platform/foundation/Value.h"
#include "testing/SourcePaths.h"

namespace adtest {

inline ns::Data dataOf(const std::string& text) { return ns::Data(text.begin(), text.end()); }

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives empty data
// and no error.
inline ns::Data fixture(const std::string& name) {
    std::ifstream in(::testing::fixturesDir() + "/ads/" + name, std::ios::binary);
    return ns::Data(std::istreambuf_iterator<char>(in), {});
}

// What a downloader reported, in order.
struct RecordingDownloaderDelegate : FWNAdsDownloaderDelegate {
    std::vector<std::vector<E4WAdvertise>> loads;
    std::vector<std::optional<ns::Error>> failures;
    void adsDownloaderDidLoadAds(FWNAdsDownloader&, const std::vector<E4WAdvertise>& ads) override { loads.push_back(ads); }
    void adsDownloaderDidFailLoadingAdsWithError(FWNAdsDownloader&, const std::optional<ns::Error>& error) override {
        failures.push_back(error);
    }
    // Counts both kinds together, so a check for exactly one outcome also catches a second report
    // of the other kind.
    int outcomes() const { return static_cast<int>(loads.size() + failures.size()); }
};

inline E4WAdvertise ad(std::string title) {
    E4WAdvertise a;
    a.setTitle(std::move(title));
    return a;
}

}  // namespace adtest
