// The article feed: one article's XML, its HTML body rewritten for the Referer scheme.
#include "Classes/operations/KPLNewsDetailOperation.h"
#include "tests/fuzz/FuzzWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::World::prepare();
    auto operation = std::make_shared<KPLNewsDetailOperation>();
    operation->setXMLData(ns::Data(data, data + size));
    operation->setBodyImagesURLScheme(std::string("kplhttp"));
    operation->start();
    fuzzing::World::settle();
    return 0;
}
