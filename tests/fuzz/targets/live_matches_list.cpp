// One answer of the live list feed decoded into matches, each archived and read back as the live
// list keeps its in-progress matches in the Caches folder.
#include "Classes/Models/LiveMatch/KPLLiveMatch.h"
#include "Classes/operations/KPLLiveMatchesOperation.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "tests/fuzz/FuzzWorld.h"
#include "tests/fuzz/LiveArchiveClasses.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registered = [] {
        fuzzing::World::prepare();
        fuzzing::registerLiveArchiveClasses();
        return true;
    }();
    (void)registered;
    auto operation = std::make_shared<KPLLiveMatchesOperation>();
    operation->setData(ns::Data(data, data + size));
    operation->start();
    if (operation->success()) {
        for (const auto& match : operation->liveMatches()) {
            if (auto archived = ns::KeyedArchiver::archivedDataWithRootObject(ns::Value(std::static_pointer_cast<ns::Object>(match)))) {
                (void)ns::KeyedUnarchiver::unarchiveObjectWithData(*archived);
            }
        }
    }
    fuzzing::World::settle();
    return 0;
}
