// The football database's standings document ("classifica") decoded into a classification.
#include "Classes/operations/KPLClassificationOperation.h"
#include "tests/fuzz/FuzzWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::World::prepare();
    auto operation = std::make_shared<KPLClassificationOperation>();
    operation->setXMLData(ns::Data(data, data + size));
    operation->start();
    // The result is read from the operation itself once start() has returned, with no completion
    // handler set; input that yields no classification skips the row count.
    if (auto classification = operation->classification()) (void)classification->rows().size();
    fuzzing::World::settle();
    return 0;
}
