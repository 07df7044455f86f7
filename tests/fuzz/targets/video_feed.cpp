// One answer of the video feed (Atom with Media RSS groups) decoded into videos.
#include "Classes/operations/KPLXMLYouTubeVideosOperation.h"
#include "tests/fuzz/FuzzWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::World::prepare();
    auto operation = std::make_shared<KPLXMLYouTubeVideosOperation>();
    operation->setXMLData(ns::Data(data, data + size));
    operation->setCompletionHandler([](std::optional<KPLXMLYouTubeVideosOperation::Videos> videos, std::optional<ns::Error>) {
        if (!videos) return;
        for (const auto& video : *videos) (void)video->title();
    });
    operation->start();
    fuzzing::World::settle();
    return 0;
}
