// The articles list feed: one page of XML decoded into news and day groups.
#include "Classes/operations/KPLNewsListOperation.h"
#include "tests/fuzz/FuzzWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::World::prepare();
    auto operation = std::make_shared<KPLNewsListOperation>();
    operation->setXMLData(ns::Data(data, data + size));
    operation->start();
    fuzzing::World::settle();
    return 0;
}
