#pragma once
// KPLLiveMatchKeyEvent: a moment the match feed lists as an event (kick-off, a goal, half time),
// holding the commentary written from its time until the next key event, newest first. A key
// event with code "-1" is the pseudo key event that gathers the commentary written before the first
// real one. Also home of the grouping that hangs commentary lines under key events, used by the
// match feed decoder and by the incremental merge. Main thread once decoded.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Models/LiveMatch/KPLLiveMatchCommentaryEvent.h"
#include "Classes/Models/LiveMatch/KPLLiveMatchEvent.h"

class KPLLiveMatchKeyEvent : public KPLLiveMatchEvent {
public:
    NS_CLASS_NAME(KPLLiveMatchKeyEvent)
    using CommentaryEvents = std::vector<std::shared_ptr<KPLLiveMatchCommentaryEvent>>;
    using KeyEvents = std::vector<std::shared_ptr<KPLLiveMatchKeyEvent>>;

    // Written out (not defaulted), so that make_shared does not zero the whole object before
    // the members are set.
    KPLLiveMatchKeyEvent() {}
    static std::shared_ptr<KPLLiveMatchKeyEvent> initWithCode(std::optional<std::string> code);

    // The commentary of this key event, newest first.
    const CommentaryEvents& commentaryEvents() const { return commentaryEvents_; }
    void setCommentaryEvents(CommentaryEvents events) { commentaryEvents_ = std::move(events); }
    // Puts the line among the commentary by its date, before the lines of the same date (as the
    // grouping places a line that came later); a line without date goes before the undated ones.
    void insertCommentaryEvent(std::shared_ptr<KPLLiveMatchCommentaryEvent> line);
    // Takes out the lines dated `date` or later (the newest ones) and answers them, newest first.
    CommentaryEvents removeCommentaryEventsSinceDate(const ns::Date& date);

    bool isPseudoKeyEvent() const { return code_ && *code_ == KPLLiveMatchEventNullCode; }

    // True when the commentary line is not older than this key event (a missing date on either
    // side compares as equal).
    bool couldContainCommentaryEvent(const KPLLiveMatchCommentaryEvent& event) const;

    // Hangs the commentary (oldest first) under the key events (oldest first) and answers the key
    // events newest first, each holding its commentary newest first. The key event objects passed
    // in are changed in place; every one of them gets a fresh list, so nothing it held before stays
    // behind. A line goes to the newest key event not later than the line; lines older than every
    // key event (or all lines, when there are no key events) go to one new pseudo key event dated
    // like the oldest of them. A line without a date stays with the key event of the line before it.
    static KeyEvents descendingFullKeyEventsFilledWithAscendingCommentaryEvents(
        const CommentaryEvents& ascendingCommentaryEvents, const KeyEvents& existingAscendingKeyEvents);

    // The event's copy, sharing the commentary (the same line objects).
    std::shared_ptr<KPLLiveMatchKeyEvent> copy() const;

    // The event's keys, then "commentaryEvents".
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    bool initWithCoder(ns::KeyedUnarchiver& coder) override;

protected:
    std::shared_ptr<KPLLiveMatchEvent> newEmptyEvent() const override;
    void copyPropertiesInto(KPLLiveMatchEvent& copy) const override;

private:
    CommentaryEvents commentaryEvents_;
};
