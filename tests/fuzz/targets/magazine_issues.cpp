// One page of the magazine web service's issue list decoded into issues.
#include "Classes/operations/KPLMagazineIssuesDecoding.h"
#include "tests/fuzz/FuzzWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::World::prepare();
    auto issues = KPLMagazineIssuesDecoding::issuesFromXMLData(ns::Data(data, data + size));
    if (issues && *issues) {
        for (const auto& issue : **issues) (void)issue->code();
    }
    fuzzing::World::settle();
    return 0;
}
