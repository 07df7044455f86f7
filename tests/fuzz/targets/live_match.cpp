// The live match feed: an answer decoded into a match, then merged into the match a previous answer
// made (full, then incremental), as the match screen does. An input holding a NUL byte is read as
// two answers, the held one before it and the update after it; otherwise the one answer is both.
#include <algorithm>

#include "Classes/Models/LiveMatch/KPLLiveMatch.h"
#include "Classes/operations/KPLLiveMatchUpdateOperation.h"
#include "tests/fuzz/FuzzWorld.h"

namespace {

std::shared_ptr<KPLLiveMatch> decode(const std::uint8_t* begin, const std::uint8_t* end,
                                     const std::shared_ptr<KPLLiveMatch>& held) {
    auto operation = std::make_shared<KPLLiveMatchUpdateOperation>();
    operation->setData(ns::Data(begin, end));
    if (held) {
        if (auto home = held->homeLineup()) operation->setCurrentHomePlayers(home->players());
        if (auto away = held->awayLineup()) operation->setCurrentAwayPlayers(away->players());
    }
    operation->start();
    return operation->success() ? operation->liveMatch() : nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::World::prepare();
    const std::uint8_t* end = data + size;
    const std::uint8_t* separator = std::find(data, end, std::uint8_t{0});
    const bool two = separator != end;
    auto first = decode(data, separator, nullptr);
    auto second = two ? decode(separator + 1, end, first) : first;
    auto held = KPLLiveMatch::initWithCode(std::string("1"));
    if (first) held->mergeLiveMatch(*first, false);
    if (second) {
        (void)held->shouldRedownloadUpdatesWithProducedLiveMatch(*second);
        held->mergeLiveMatch(*second, true);
    }
    fuzzing::World::settle();
    return 0;
}
