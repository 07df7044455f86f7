#pragma once
// fuzzing::registerLiveArchiveClasses: the classes a live match's keyed archive names, registered
// for the fuzz targets that read such archives back.
#include "Classes/Models/LiveMatch/KPLLiveMatch.h"
#include "Classes/Models/LiveMatch/KPLLiveMatchCommentaryEvent.h"
#include "Classes/Models/LiveMatch/KPLLiveMatchKeyEvent.h"
#include "Classes/Models/LiveMatch/KPLLiveMatchLineup.h"
#include "Classes/Models/LiveMatch/KPLLiveMatchPlayer.h"
#include "platform/foundation/ClassRegistry.h"

namespace fuzzing {

inline void registerLiveArchiveClasses() {
    auto& registry = ns::ClassRegistry::shared();
    registry.registerClass<KPLLiveMatch>();
    registry.registerClass<KPLLiveMatchEvent>();
    registry.registerClass<KPLLiveMatchKeyEvent>();
    registry.registerClass<KPLLiveMatchCommentaryEvent>();
    registry.registerClass<KPLLiveMatchLineup>();
    registry.registerClass<KPLLiveMatchPlayer>();
}

}  // namespace fuzzing
