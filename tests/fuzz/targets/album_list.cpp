// One page of the album list decoded into albums, then what the list reads of each.
#include "Classes/operations/KPLXMLPhotogalleriesOperation.h"
#include "tests/fuzz/FuzzWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::World::prepare();
    auto operation = std::make_shared<KPLXMLPhotogalleriesOperation>();
    operation->setXMLData(ns::Data(data, data + size));
    operation->setCompletionHandler([](const auto& albums, const auto&) {
        if (!albums) return;
        for (const auto& album : *albums) {
            (void)album->isNowLive();
            (void)album->URL();
            (void)album->thumbnailURL();
        }
    });
    operation->start();
    fuzzing::World::settle();
    return 0;
}
