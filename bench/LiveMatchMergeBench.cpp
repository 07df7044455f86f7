// An incremental update of 4 new commentary lines merged into a live match holding from 100 to
// 1,600 lines: the merge should cost the same whatever the match holds. Beside it, its limit (the
// same update into a match holding only the key event the lines go to) and the regrouping of
// everything held and new, which every incremental merge did before.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "Classes/Models/LiveMatch/KPLLiveMatch.h"

namespace {

using KeyEvents = KPLLiveMatch::KeyEvents;
using CommentaryEvents = KPLLiveMatch::CommentaryEvents;

constexpr int kLinesPerKeyEvent = 16;

std::shared_ptr<KPLLiveMatchCommentaryEvent> line(const std::string& code, double seconds) {
    auto event = KPLLiveMatchCommentaryEvent::initWithCode(code);
    event->setDate(ns::Date(seconds));
    event->setText("Cross from the right, headed wide of the far post.");
    return event;
}

// A match's key events as a full answer leaves them: a key event every 16 lines, a line every 20 s.
KeyEvents heldKeyEvents(int lines) {
    CommentaryEvents ascending;
    for (int i = 0; i < lines; ++i) ascending.push_back(line("c" + std::to_string(i), 20.0 * i));
    KeyEvents keyEvents;
    for (int i = 0; i * kLinesPerKeyEvent < std::max(lines, 1); ++i) {
        auto keyEvent = KPLLiveMatchKeyEvent::initWithCode("k" + std::to_string(i));
        keyEvent->setDate(ns::Date(20.0 * i * kLinesPerKeyEvent));
        keyEvents.push_back(keyEvent);
    }
    return KPLLiveMatchKeyEvent::descendingFullKeyEventsFilledWithAscendingCommentaryEvents(ascending, keyEvents);
}

// A fresh match holding those key events (new objects, the same lines), its index already made by
// an earlier update, as on the match screen after the first refresh.
std::shared_ptr<KPLLiveMatch> heldMatch(const KeyEvents& keyEvents) {
    auto match = KPLLiveMatch::initWithCode("88341");
    KeyEvents copies;
    for (const auto& keyEvent : keyEvents) copies.push_back(keyEvent->copy());
    match->setKeyEvents(std::move(copies));
    match->mergeLiveMatch(*KPLLiveMatch::initWithCode("88341"), true);
    return match;
}

// The answer to an incremental request: the newest key event again, with 4 lines newer than any held.
std::shared_ptr<KPLLiveMatch> update(const KeyEvents& held, int lines) {
    CommentaryEvents newest;
    for (int i = 3; i >= 0; --i) newest.push_back(line("n" + std::to_string(i), 20.0 * (lines + i)));
    auto keyEvent = held.front()->copy();
    keyEvent->setCommentaryEvents(std::move(newest));
    auto answer = KPLLiveMatch::initWithCode("88341");
    answer->setKeyEvents({keyEvent});
    return answer;
}

// Each iteration merges into a match of its own, made outside the timed part.
template <class Merge>
void timeMerges(benchmark::State& state, Merge merge) {
    const int lines = static_cast<int>(state.range(0));
    const KeyEvents held = heldKeyEvents(lines);
    const auto answer = update(held, lines);
    for (auto _ : state) {
        auto match = heldMatch(held);
        const auto start = std::chrono::steady_clock::now();
        merge(*match, *answer);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        if (match->keyEvents().front()->commentaryEvents().size() < 4) state.SkipWithError("the update was not merged");
    }
}

void IncrementalMerge(benchmark::State& state) {
    timeMerges(state, [](KPLLiveMatch& match, const KPLLiveMatch& answer) { match.mergeLiveMatch(answer, true); });
}
// Arg 0: the limit, a match holding only the key event the lines go to.
BENCHMARK(IncrementalMerge)->Arg(0)->Arg(100)->Arg(200)->Arg(400)->Arg(800)->Arg(1600)->UseManualTime()->Iterations(4000);

void RegroupEverything(benchmark::State& state) {
    timeMerges(state, [](KPLLiveMatch& match, const KPLLiveMatch& answer) {
        match.setKeyEvents(KPLLiveMatch::keyEventsByMergingKeyEvents(answer.keyEvents(), match.keyEvents()));
    });
}
BENCHMARK(RegroupEverything)->Arg(100)->Arg(200)->Arg(400)->Arg(800)->Arg(1600)->UseManualTime()->Iterations(4000);

}  // namespace

BENCHMARK_MAIN();
