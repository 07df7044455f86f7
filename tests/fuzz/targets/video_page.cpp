// A video page read by the stream extractor for a playable stream address, in each quality.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "toolkit/stream-extractor/QVYouTubeExtractorOperation_.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string page(reinterpret_cast<const char*>(data), size);
    for (QVYouTubeVideoQuality quality : {QVYouTubeVideoQualityLast, QVYouTubeVideoQualitySecondToLast, QVYouTubeVideoQualityFirst}) {
        auto operation = std::make_shared<QVYouTubeExtractorOperation_>();
        operation->setVideoQuality(quality);
        std::optional<ns::Error> error;
        if (auto url = operation->movieURLParsingHTML(page, &error)) (void)url->absoluteString();
    }
    return 0;
}
