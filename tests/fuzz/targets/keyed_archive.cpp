// Keyed archives as the caches hold them (notification identifiers, live matches, the tablet's
// instance state): every class such a file may name is registered, as in the program.
#include "Classes/Models/InstanceState/KPLInstanceState.h"
#include "Classes/Models/LiveMatch/KPLLiveMatch.h"
#include "Classes/Models/LiveMatch/KPLLiveMatchCommentaryEvent.h"
#include "Classes/Models/LiveMatch/KPLLiveMatchKeyEvent.h"
#include "Classes/Models/LiveMatch/KPLLiveMatchLineup.h"
#include "Classes/Models/LiveMatch/KPLLiveMatchPlayer.h"
#include "Classes/Models/News/KPLNews.h"
#include "platform/foundation/ClassRegistry.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "tests/fuzz/FuzzWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registered = [] {
        fuzzing::World::prepare();
        auto& registry = ns::ClassRegistry::shared();
        registry.registerClass<KPLInstanceState>();
        registry.registerClass<KPLLiveMatch>();
        registry.registerClass<KPLLiveMatchEvent>();
        registry.registerClass<KPLLiveMatchKeyEvent>();
        registry.registerClass<KPLLiveMatchCommentaryEvent>();
        registry.registerClass<KPLLiveMatchLineup>();
        registry.registerClass<KPLLiveMatchPlayer>();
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
