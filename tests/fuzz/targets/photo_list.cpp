// The photo list of one album decoded into photos, then what the gallery and the download read of
// each.
#include "Classes/operations/KPLXMLPhotogalleryOperation.h"
#include "tests/fuzz/FuzzWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::World::prepare();
    auto operation = std::make_shared<KPLXMLPhotogalleryOperation>();
    operation->setXMLData(ns::Data(data, data + size));
    operation->setCompletionHandler([](const auto& photos, const auto&) {
        if (!photos) return;
        for (const auto& photo : *photos) {
            (void)photo->mediaCaption();
            (void)photo->mediaURL();
            (void)photo->mediaThumbnailURL();
            for (const auto& other : *photos) (void)photo->isEqualToMediaAsset(*other);
        }
    });
    operation->start();
    fuzzing::World::settle();
    return 0;
}
