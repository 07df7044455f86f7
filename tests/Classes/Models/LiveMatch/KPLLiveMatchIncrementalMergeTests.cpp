// The incremental merge puts new key events and lines in place; whatever it is given, its result
// must be the one that regrouping everything held and new gives.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <tuple>

#include "Classes/Models/LiveMatch/KPLLiveMatch.h"
#include "testing/TestEnvironment.h"
#include "tests/Classes/Models/LiveMatch/LiveMatchTestSupport.h"

namespace kpl_live_match_incremental_merge_tests {
namespace {

using KeyEvents = KPLLiveMatch::KeyEvents;
using CommentaryEvents = KPLLiveMatch::CommentaryEvents;

// Key events as (code, date, the line objects in order): what a screen reads of them.
using Layout = std::vector<std::tuple<std::optional<std::string>, std::optional<ns::Date>,
                                      std::vector<const KPLLiveMatchCommentaryEvent*>>>;

Layout layout(const KeyEvents& keyEvents) {
    Layout result;
    for (const auto& keyEvent : keyEvents) {
        std::vector<const KPLLiveMatchCommentaryEvent*> lines;
        for (const auto& line : keyEvent->commentaryEvents()) lines.push_back(line.get());
        result.emplace_back(keyEvent->code(), keyEvent->date(), std::move(lines));
    }
    return result;
}

// New key event objects holding the same lines: both merges change the key events they are given.
KeyEvents clone(const KeyEvents& keyEvents) {
    KeyEvents result;
    for (const auto& keyEvent : keyEvents) result.push_back(keyEvent ? keyEvent->copy() : nullptr);
    return result;
}

// Matches and answers made at random from a seed: lines on a half-minute grid so that they share
// dates with each other and with key events, lines older than the match, corrections of held lines,
// repeated and new key events; as the options say, undated events, events without code and key
// events of one date.
struct GeneratorOptions {
    int undatedPercent = 0;
    int oddPercent = 0;  // without code, two key events of one date
};

class Generator {
public:
    Generator(unsigned seed, GeneratorOptions options) : random_(seed), options_(options) {}

    bool chance(int percent) { return std::uniform_int_distribution<int>(0, 99)(random_) < percent; }
    int number(int from, int to) { return std::uniform_int_distribution<int>(from, to)(random_); }
    std::optional<ns::Date> date(int fromMinute, int toMinute, bool toTheSecond = false) {
        if (chance(options_.undatedPercent)) return std::nullopt;
        if (toTheSecond) return ns::Date(number(fromMinute * 60, toMinute * 60));
        return ns::Date(30.0 * number(fromMinute * 2, toMinute * 2));
    }
    std::optional<std::string> code(const char* prefix) {
        if (chance(options_.oddPercent)) return std::nullopt;
        return prefix + std::to_string(next_++);
    }

    std::shared_ptr<KPLLiveMatchCommentaryEvent> newLine(int fromMinute, int toMinute) {
        auto line = KPLLiveMatchCommentaryEvent::initWithCode(code("c"));
        line->setDate(date(fromMinute, toMinute));
        line->setText("line");
        lines_.push_back(line);
        return line;
    }
    std::shared_ptr<KPLLiveMatchKeyEvent> newKeyEvent(int fromMinute, int toMinute) {
        auto keyEvent = KPLLiveMatchKeyEvent::initWithCode(code("k"));
        // Now and then on a line's date, else to the second; of a date no other key event has,
        // unless the options ask for odd events.
        for (int tries = 0; tries < 10; ++tries) {
            keyEvent->setDate(date(fromMinute, toMinute, chance(70)));
            if (!keyEvent->date() || chance(options_.oddPercent) || keyEventDates_.insert(*keyEvent->date()).second) break;
        }
        keyEvents_.push_back(keyEvent);
        return keyEvent;
    }
    // A line or key event the answer repeats: same code, maybe another text or date.
    std::shared_ptr<KPLLiveMatchCommentaryEvent> repeatedLine() {
        const auto& held = lines_[static_cast<std::size_t>(number(0, static_cast<int>(lines_.size()) - 1))];
        auto line = held->copy();
        line->setText("corrected");
        if (chance(30)) line->setDate(date(0, 100));
        return line;
    }
    std::shared_ptr<KPLLiveMatchKeyEvent> repeatedKeyEvent() {
        auto keyEvent = keyEvents_[static_cast<std::size_t>(number(0, static_cast<int>(keyEvents_.size()) - 1))]->copy();
        keyEvent->setCommentaryEvents({});
        return keyEvent;
    }
    bool hasHeld() const { return !lines_.empty() && !keyEvents_.empty(); }

    // An answer as the decoder makes it (its lines grouped under its key events), or now and then
    // with the lines hung anywhere.
    KeyEvents answer(int minute) {
        CommentaryEvents lines;
        KeyEvents keyEvents;
        const int newLines = number(0, 6);
        for (int i = 0; i < newLines; ++i) {
            // Mostly the latest minutes, sometimes anywhere in the match.
            lines.push_back(chance(80) ? newLine(minute - 3, minute) : newLine(0, minute));
        }
        if (hasHeld()) {
            for (int i = number(0, 2); i > 0; --i) lines.push_back(repeatedLine());
            for (int i = number(0, 1); i > 0; --i) keyEvents.push_back(repeatedKeyEvent());
        }
        if (chance(40)) keyEvents.push_back(newKeyEvent(chance(70) ? minute - 3 : 0, minute));
        if (chance(options_.oddPercent) && !keyEvents.empty() && keyEvents.back()->date()) {
            // Another key event of the same date.
            auto twin = newKeyEvent(0, 0);
            twin->setDate(keyEvents.back()->date());
            keyEvents.push_back(twin);
        }
        std::shuffle(lines.begin(), lines.end(), random_);
        if (chance(80)) {
            std::stable_sort(lines.begin(), lines.end(),
                             [](const auto& a, const auto& b) { return KPLLiveMatchEventDateIsEarlier(a->date(), b->date()); });
            return KPLLiveMatchKeyEvent::descendingFullKeyEventsFilledWithAscendingCommentaryEvents(lines, keyEvents);
        }
        if (keyEvents.empty() || chance(30)) keyEvents.push_back(KPLLiveMatchKeyEvent::initWithCode(std::string("-1")));
        std::vector<CommentaryEvents> lists(keyEvents.size());
        for (const auto& line : lines) lists[static_cast<std::size_t>(number(0, static_cast<int>(keyEvents.size()) - 1))].push_back(line);
        for (std::size_t i = 0; i < keyEvents.size(); ++i) keyEvents[i]->setCommentaryEvents(std::move(lists[i]));
        return keyEvents;
    }

private:
    std::mt19937 random_;
    GeneratorOptions options_;
    std::set<ns::Date> keyEventDates_;
    int next_ = 0;
    std::vector<std::shared_ptr<KPLLiveMatchCommentaryEvent>> lines_;
    std::vector<std::shared_ptr<KPLLiveMatchKeyEvent>> keyEvents_;
};

class KPLLiveMatchIncrementalMergeTests : public testing::TestEnvironment {};

TEST_F(KPLLiveMatchIncrementalMergeTests, GivesWhatRegroupingEverythingGivesOnGeneratedMatches) {
    struct Case {
        const char* name;
        GeneratorOptions options;
    };
    const Case cases[] = {{"dated events with codes", {0, 0}},
                          {"events without code, key events of one date", {0, 3}},
                          {"undated events", {2, 0}}};
    for (const auto& c : cases) {
        for (unsigned seed = 1; seed <= 12; ++seed) {
            SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
            Generator generator(seed, c.options);
            auto match = KPLLiveMatch::initWithCode("1");
            auto first = KPLLiveMatch::initWithCode("1");
            first->setKeyEvents(generator.answer(5));
            match->mergeLiveMatch(*first, false);
            for (int minute = 6; minute <= 100; ++minute) {
                auto answer = KPLLiveMatch::initWithCode("1");
                answer->setKeyEvents(generator.answer(minute));
                const KeyEvents expected =
                    KPLLiveMatch::keyEventsByMergingKeyEvents(clone(answer->keyEvents()), clone(match->keyEvents()));
                match->mergeLiveMatch(*answer, true);
                ASSERT_EQ(layout(match->keyEvents()), layout(expected)) << "minute " << minute;
            }
        }
    }
}

TEST_F(KPLLiveMatchIncrementalMergeTests, KeepsTheHeldKeyEventsAndAddsTheNewOnesAmongThem) {
    auto line = [](const std::string& code, double minute) {
        auto event = KPLLiveMatchCommentaryEvent::initWithCode(code);
        event->setDate(ns::Date(minute * 60));
        return event;
    };
    auto key = [](const std::string& code, double minute, CommentaryEvents lines) {
        auto event = KPLLiveMatchKeyEvent::initWithCode(code);
        event->setDate(ns::Date(minute * 60));
        event->setCommentaryEvents(std::move(lines));
        return event;
    };
    auto match = KPLLiveMatch::initWithCode("1");
    match->setKeyEvents({key("k30", 30, {line("c31", 31)}), key("k10", 10, {line("c20", 20), line("c10", 10)}),
                         key("-1", 2, {line("c5", 5), line("c2", 2)})});
    const KeyEvents held = match->keyEvents();

    auto answer = KPLLiveMatch::initWithCode("1");
    answer->setKeyEvents({key("k15", 15, {line("c32", 32), line("c16", 16)}), key("k4", 4, {line("c1", 1)})});
    match->mergeLiveMatch(*answer, true);

    using livematchtests::shape;
    EXPECT_EQ(shape(match->keyEvents()),
              (std::vector<std::string>{"k30:c32,c31", "k15:c20,c16", "k10:c10", "k4:c5", "-1:c2,c1"}));
    EXPECT_EQ(match->keyEvents()[0], held[0]);
    EXPECT_EQ(match->keyEvents()[2], held[1]);
    EXPECT_EQ(match->keyEvents()[4], held[2]) << "the pseudo key event is kept, dated like its oldest line";
    EXPECT_EQ(match->keyEvents()[4]->date(), ns::Date(60));
}

}  // namespace
}  // namespace kpl_live_match_incremental_merge_tests
