// What the radio reads its stream address from: a station's ".pls" playlist and a station's web
// page, each checked as the radio checks the address it found.
#include "Classes/controllers/media/KPLRadioViewController.h"
#include "tests/fuzz/FuzzWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::World::prepare();
    const ns::Data bytes(data, data + size);
    for (auto kind : {KPLRadioStreamingInfosKindPlaylist, KPLRadioStreamingInfosKindHTMLPage}) {
        auto address = KPLRadioViewController::streamingURLStringFromStreamingInfosData(bytes, kind);
        (void)KPLRadioViewController::isAcceptableStreamingURLString(address);
    }
    fuzzing::World::settle();
    return 0;
}
