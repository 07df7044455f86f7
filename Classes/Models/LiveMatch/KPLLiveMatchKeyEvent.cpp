#include "Classes/Models/LiveMatch/KPLLiveMatchKeyEvent.h"

#include <algorithm>

#include "platform/foundation/ClassRegistry.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

namespace {
ns::ClassRegistrar<KPLLiveMatchKeyEvent> registrar;
}

std::shared_ptr<KPLLiveMatchKeyEvent> KPLLiveMatchKeyEvent::initWithCode(std::optional<std::string> code) {
    auto event = std::make_shared<KPLLiveMatchKeyEvent>();
    event->setCode(std::move(code));
    return event;
}

bool KPLLiveMatchKeyEvent::couldContainCommentaryEvent(const KPLLiveMatchCommentaryEvent& event) const {
    if (!event.date() || !date_) return true;
    return !event.date()->isEarlierThan(*date_);
}

void KPLLiveMatchKeyEvent::insertCommentaryEvent(std::shared_ptr<KPLLiveMatchCommentaryEvent> line) {
    if (!line) return;
    auto at = std::partition_point(commentaryEvents_.begin(), commentaryEvents_.end(), [&](const auto& held) {
        return held && KPLLiveMatchEventDateIsEarlier(line->date(), held->date());
    });
    commentaryEvents_.insert(at, std::move(line));
}

KPLLiveMatchKeyEvent::CommentaryEvents KPLLiveMatchKeyEvent::removeCommentaryEventsSinceDate(const ns::Date& date) {
    auto end = std::partition_point(commentaryEvents_.begin(), commentaryEvents_.end(), [&](const auto& held) {
        return held && held->date() && !held->date()->isEarlierThan(date);
    });
    CommentaryEvents taken(std::make_move_iterator(commentaryEvents_.begin()), std::make_move_iterator(end));
    commentaryEvents_.erase(commentaryEvents_.begin(), end);
    return taken;
}

KPLLiveMatchKeyEvent::KeyEvents KPLLiveMatchKeyEvent::descendingFullKeyEventsFilledWithAscendingCommentaryEvents(
    const CommentaryEvents& ascendingCommentaryEvents, const KeyEvents& existingAscendingKeyEvents) {
    KeyEvents keyEvents;
    keyEvents.reserve(existingAscendingKeyEvents.size() + 1);
    for (const auto& keyEvent : existingAscendingKeyEvents) {
        if (keyEvent) keyEvents.push_back(keyEvent);
    }
    std::stable_sort(keyEvents.begin(), keyEvents.end(),
                     [](const auto& a, const auto& b) { return KPLLiveMatchEventDateIsEarlier(a->date(), b->date()); });

    // Each line finds its key event by its own date rather than by walking one key event per line,
    // so a line never lands under an older key event than its own, whatever the gaps between lines.
    // Every key event starts from an empty list: a list kept from an earlier grouping would hold
    // lines that now belong elsewhere, and would show them twice.
    // Every line's list is found first, so that each list is made at its size: the index of its key
    // event, -1 the pseudo key event, -2 none (no line).
    std::vector<std::ptrdiff_t> targets(ascendingCommentaryEvents.size(), -2);
    std::vector<std::size_t> sizes(keyEvents.size() + 1, 0);
    // The list the previous line went to: -1 the pseudo key event, -2 none yet.
    std::ptrdiff_t previous = -2;

    for (std::size_t i = 0; i < ascendingCommentaryEvents.size(); ++i) {
        const auto& line = ascendingCommentaryEvents[i];
        if (!line) continue;
        std::ptrdiff_t target;
        if (!line->date()) {
            // An undated line stays with the line before it; the first one goes to the oldest key event.
            target = previous != -2 ? previous : (keyEvents.empty() ? -1 : 0);
        } else {
            auto after =
                std::upper_bound(keyEvents.begin(), keyEvents.end(), *line->date(),
                                 [](const ns::Date& date, const std::shared_ptr<KPLLiveMatchKeyEvent>& keyEvent) {
                                     return keyEvent->date() && date.isEarlierThan(*keyEvent->date());
                                 });
            target = (after - keyEvents.begin()) - 1;
        }
        targets[i] = target;
        ++sizes[static_cast<std::size_t>(target + 1)];
        previous = target;
    }

    std::vector<CommentaryEvents> lists(keyEvents.size());
    for (std::size_t i = 0; i < keyEvents.size(); ++i) lists[i].reserve(sizes[i + 1]);
    CommentaryEvents pseudoList;
    pseudoList.reserve(sizes[0]);
    std::optional<ns::Date> pseudoDate;
    const bool hasPseudo = sizes[0] > 0;
    for (std::size_t i = 0; i < ascendingCommentaryEvents.size(); ++i) {
        const std::ptrdiff_t target = targets[i];
        if (target == -2) continue;
        const auto& line = ascendingCommentaryEvents[i];
        if (target == -1) {
            // Dated like the oldest of its lines.
            if (line->date() && (!pseudoDate || line->date()->isEarlierThan(*pseudoDate))) pseudoDate = line->date();
            pseudoList.push_back(line);
        } else {
            lists[static_cast<std::size_t>(target)].push_back(line);
        }
    }

    for (std::size_t i = 0; i < keyEvents.size(); ++i) {
        std::reverse(lists[i].begin(), lists[i].end());
        keyEvents[i]->setCommentaryEvents(std::move(lists[i]));
    }
    if (hasPseudo) {
        auto pseudo = initWithCode(std::string(KPLLiveMatchEventNullCode));
        pseudo->setDate(pseudoDate);
        std::reverse(pseudoList.begin(), pseudoList.end());
        pseudo->setCommentaryEvents(std::move(pseudoList));
        keyEvents.insert(keyEvents.begin(), std::move(pseudo));
    }

    std::stable_sort(keyEvents.begin(), keyEvents.end(),
                     [](const auto& a, const auto& b) { return KPLLiveMatchEventDateIsEarlier(b->date(), a->date()); });
    return keyEvents;
}

std::shared_ptr<KPLLiveMatchKeyEvent> KPLLiveMatchKeyEvent::copy() const {
    return std::static_pointer_cast<KPLLiveMatchKeyEvent>(KPLLiveMatchEvent::copy());
}

std::shared_ptr<KPLLiveMatchEvent> KPLLiveMatchKeyEvent::newEmptyEvent() const {
    return std::make_shared<KPLLiveMatchKeyEvent>();
}

void KPLLiveMatchKeyEvent::copyPropertiesInto(KPLLiveMatchEvent& copy) const {
    KPLLiveMatchEvent::copyPropertiesInto(copy);
    static_cast<KPLLiveMatchKeyEvent&>(copy).commentaryEvents_ = commentaryEvents_;
}

void KPLLiveMatchKeyEvent::encodeWithCoder(ns::KeyedArchiver& coder) const {
    KPLLiveMatchEvent::encodeWithCoder(coder);
    ns::Value::Array lines;
    lines.reserve(commentaryEvents_.size());
    for (const auto& line : commentaryEvents_) {
        if (line) lines.emplace_back(line);
    }
    coder.encodeObject(ns::Value(std::move(lines)), "commentaryEvents");
}

bool KPLLiveMatchKeyEvent::initWithCoder(ns::KeyedUnarchiver& coder) {
    if (!KPLLiveMatchEvent::initWithCoder(coder)) return false;
    commentaryEvents_ =
        coder.decodeArrayOfObjectsOfClass<KPLLiveMatchCommentaryEvent>("commentaryEvents").value_or(CommentaryEvents{});
    return true;
}
