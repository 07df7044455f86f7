// The 4Wnet ad feed as it arrives: an HTML fragment read as XML into ads, each copied as the banner
// keeps them.
#include "advertising/ad-network-client/E4WXML4WParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::optional<ns::Error> error;
    auto ads = E4WXML4WParser::parsedAdsWithData(ns::Data(data, data + size), &error);
    if (ads) {
        std::vector<E4WAdvertise> kept(ads->begin(), ads->end());
        for (const auto& ad : kept) {
            (void)(ad.title().value_or("").size() + ad.description().value_or("").size() +
                   ad.imageUrl().value_or("").size() + ad.clickUrl().value_or("").size());
        }
    }
    return 0;
}
