// The football database's fixtures document ("calendario") decoded into a calendar, whose match
// days are then read as the fixtures screen reads them.
#include "Classes/operations/KPLCalendarOperation.h"
#include "tests/fuzz/FuzzWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::World::prepare();
    auto operation = std::make_shared<KPLCalendarOperation>();
    operation->setXMLData(ns::Data(data, data + size));
    operation->setCompletionHandler([](const std::shared_ptr<KPLCalendar>& calendar) {
        if (!calendar) return;
        for (const auto& day : calendar->matchDays()) (void)day->matches().size();
    });
    operation->start();
    fuzzing::World::settle();
    return 0;
}
