/*
 * Checks how commentary lines are hung under key events by date. Builders make lines and key
 * events whose codes carry their minute, the grouping takes both oldest first, and its result is
 * flattened to strings, newest first, so one comparison covers a whole grouping. Later tests cover
 * lines older than each key event, a second grouping of the same objects, undated lines, the date
 * check behind containment, and what a copy shares.
 */
#include "Classes/Models/LiveMatch/KPLLiveMatchKeyEvent.h"

#include <gtest/gtest.h>

#include "testing/TestEnvironment.h"

namespace kpl_live_match_key_event_tests {
namespace {

using Lines = KPLLiveMatchKeyEvent::CommentaryEvents;
using KeyEvents = KPLLiveMatchKeyEvent::KeyEvents;

// The code is the minute cut to an integer, so line(25) is "c25" dated 25 * 60 = 1500 seconds. Two
// lines within one minute would get the same code.
std::shared_ptr<KPLLiveMatchCommentaryEvent> line(double minute) {
    auto event = KPLLiveMatchCommentaryEvent::initWithCode("c" + std::to_string(static_cast<int>(minute)));
    event->setDate(ns::Date(minute * 60));
    return event;
}

// No lines are set here; the grouping under test hangs them.
std::shared_ptr<KPLLiveMatchKeyEvent> key(double minute) {
    auto event = KPLLiveMatchKeyEvent::initWithCode("k" + std::to_string(static_cast<int>(minute)));
    event->setDate(ns::Date(minute * 60));
    return event;
}

// "k30:c35", "-1:c5,c3" ...: each key event newest first with its lines newest first.
std::vector<std::string> shape(const KeyEvents& keyEvents) {
    std::vector<std::string> result;
    for (const auto& keyEvent : keyEvents) {
        // An event without code prints as "nil", so it still shows up in a comparison instead of
        // vanishing.
        std::string text = keyEvent->code().value_or("nil") + ":";
        // The lines are read in stored order and not sorted, so a list in the wrong order makes
        // the comparison fail.
        for (std::size_t i = 0; i < keyEvent->commentaryEvents().size(); ++i) {
            text += (i ? "," : "") + keyEvent->commentaryEvents()[i]->code().value_or("nil");
        }
        result.push_back(text);
    }
    return result;
}

class KPLLiveMatchKeyEventTests : public testing::TestEnvironment {};

// With key events at 10, 20, 30 and lines at 5, 25, 35, the line at 25 has passed both 10 and 20
// and goes under 20. Key event 10 is left empty but stays in the result, and the line at 5 goes to
// the pseudo key event "-1".
TEST_F(KPLLiveMatchKeyEventTests, HangsEachLineUnderTheNewestKeyEventNotLaterThanIt) {
    const struct {
        const char* name;
        std::vector<double> keys, lines;
        std::vector<std::string> expected;
    } cases[] = {
        {"one line per key event", {10, 20, 30}, {15, 25, 35}, {"k30:c35", "k20:c25", "k10:c15"}},
        // A line may be past several key events at once; it still lands under its own.
        {"gaps between lines", {10, 20, 30}, {5, 25, 35}, {"k30:c35", "k20:c25", "k10:", "-1:c5"}},
        {"a line later than every key event", {10, 20, 30}, {12, 50}, {"k30:c50", "k20:", "k10:c12"}},
        {"no key events", {}, {3, 5, 7}, {"-1:c7,c5,c3"}},
        {"lines before the first key event", {10}, {2, 4, 11}, {"k10:c11", "-1:c4,c2"}},
        {"a line at the key event's own time", {10, 20}, {10, 20}, {"k20:c20", "k10:c10"}},
        {"no lines", {10, 20}, {}, {"k20:", "k10:"}},
        {"nothing", {}, {}, {}},
    };
    // Key events are made anew for each case, because grouping writes the line lists into the
    // objects it is given.
    for (const auto& c : cases) {
        KeyEvents keys;
        for (double minute : c.keys) keys.push_back(key(minute));
        Lines lines;
        for (double minute : c.lines) lines.push_back(line(minute));
        EXPECT_EQ(shape(KPLLiveMatchKeyEvent::descendingFullKeyEventsFilledWithAscendingCommentaryEvents(lines, keys)),
                  c.expected)
            << c.name;
    }
}

// Both lines are older than key event 10, so they share the pseudo key event, which comes last in
// a newest-first result. Its date is that of the line at 2, so 2 * 60 = 120 seconds.
TEST_F(KPLLiveMatchKeyEventTests, ThePseudoKeyEventIsDatedLikeItsOldestLine) {
    auto result =
        KPLLiveMatchKeyEvent::descendingFullKeyEventsFilledWithAscendingCommentaryEvents({line(2), line(4)}, {key(10)});
    ASSERT_EQ(result.size(), 2u);
    EXPECT_TRUE(result.back()->isPseudoKeyEvent());
    EXPECT_EQ(result.back()->date(), ns::Date(120));
    EXPECT_FALSE(result.back()->text());
}

TEST_F(KPLLiveMatchKeyEventTests, RegroupingGivesEveryKeyEventAFreshList) {
    // A key event that held lines before a second grouping must not keep them: they belong to
    // another key event now and would be shown twice.
    auto k10 = key(10), k20 = key(20);
    auto c12 = line(12), c25 = line(25);
    // The returned list is dropped on purpose: the next check reads k10 itself, which the grouping
    // has filled.
    KPLLiveMatchKeyEvent::descendingFullKeyEventsFilledWithAscendingCommentaryEvents({c12, c25}, {k10});
    ASSERT_EQ(shape({k10}), (std::vector<std::string>{"k10:c25,c12"}));

    // Now k20 is the newest key event not later than c25, so c25 moves there and k10 keeps c12
    // alone.
    auto result =
        KPLLiveMatchKeyEvent::descendingFullKeyEventsFilledWithAscendingCommentaryEvents({c12, c25}, {k10, k20});
    EXPECT_EQ(shape(result), (std::vector<std::string>{"k20:c25", "k10:c12"}));

    // With no lines at all, the key events end up empty too.
    result = KPLLiveMatchKeyEvent::descendingFullKeyEventsFilledWithAscendingCommentaryEvents({}, {k10, k20});
    EXPECT_EQ(shape(result), (std::vector<std::string>{"k20:", "k10:"}));
}

// The undated "v" follows c25 under k20. The undated "u" has no line before it; it ends up under
// k10 beside c12 and does not cause a pseudo key event.
TEST_F(KPLLiveMatchKeyEventTests, UndatedLinesStayWithTheLineBefore) {
    auto undated = KPLLiveMatchCommentaryEvent::initWithCode("u");
    auto result = KPLLiveMatchKeyEvent::descendingFullKeyEventsFilledWithAscendingCommentaryEvents(
        {undated, line(12), line(25), KPLLiveMatchCommentaryEvent::initWithCode("v")}, {key(10), key(20)});
    EXPECT_EQ(shape(result), (std::vector<std::string>{"k20:v,c25", "k10:c12,u"}));
}

// The bound is inclusive: a line at the key event's own minute fits, one a minute earlier does
// not. A line without date is not ruled out.
TEST_F(KPLLiveMatchKeyEventTests, ContainmentComparesDates) {
    auto k = key(10);
    EXPECT_TRUE(k->couldContainCommentaryEvent(*line(10)));
    EXPECT_TRUE(k->couldContainCommentaryEvent(*line(11)));
    EXPECT_FALSE(k->couldContainCommentaryEvent(*line(9)));
    EXPECT_TRUE(k->couldContainCommentaryEvent(*KPLLiveMatchCommentaryEvent::initWithCode("undated")));
}

TEST_F(KPLLiveMatchKeyEventTests, ACopySharesTheLines) {
    auto k = key(10);
    k->setText("Kick-off");
    k->setCommentaryEvents({line(11)});
    auto copy = k->copy();
    EXPECT_NE(copy, k);
    EXPECT_EQ(copy->code(), "k10");
    EXPECT_EQ(copy->text(), "Kick-off");
    EXPECT_EQ(copy->date(), k->date());
    ASSERT_EQ(copy->commentaryEvents().size(), 1u);
    // This compares pointers: copy and original hold the same line object, so a change made to the
    // line shows through both.
    EXPECT_EQ(copy->commentaryEvents()[0], k->commentaryEvents()[0]);
}

}  // namespace
}  // namespace kpl_live_match_key_event_tests
