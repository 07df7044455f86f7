// Keyed archives as the caches hold them (notification identifiers, live matches, the tablet's
// instance state): every class such a file may name is registered, as in the program.
#include "Classes/Models/InstanceState/KPLInstanceState.h"
#include "Classes/Models/News/KPLNews.h"
#include "platform/foundation/ClassRegistry.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "tests/fuzz/FuzzWorld.h"
#include "tests/fuzz/LiveArchiveClasses.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registered = [] {
        fuzzing::World::prepare();
        auto& registry = ns::ClassRegistry::shared();
        registry.registerClass<KPLInstanceState>();
        fuzzing::registerLiveArchiveClasses();
        registry.registerClass<KPLNews>();
        return true;
    }();
    (void)registered;
    const ns::Data bytes(data, data + size);
    if (auto object = ns::KeyedUnarchiver::unarchiveObjectWithData(bytes); object && *object) {
        (void)ns::KeyedArchiver::archivedDataWithRootObject(ns::Value(*object));
    }
    (void)ns::KeyedUnarchiver::unarchiveValueWithData(bytes);
    fuzzing::World::settle();
    return 0;
}
