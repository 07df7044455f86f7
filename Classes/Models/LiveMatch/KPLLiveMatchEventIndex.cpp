#include "Classes/Models/LiveMatch/KPLLiveMatchEventIndex.h"

namespace {

// Whether the lines (newest first) are dated, in order, and within [from, until).
bool linesLieBetween(const KPLLiveMatchKeyEvent::CommentaryEvents& lines, const std::optional<ns::Date>& from,
                     const std::optional<ns::Date>& until) {
    const KPLLiveMatchCommentaryEvent* newer = nullptr;
    for (const auto& line : lines) {
        if (!line || !line->date()) return false;
        if (newer && newer->date()->isEarlierThan(*line->date())) return false;
        if (from && line->date()->isEarlierThan(*from)) return false;
        if (until && !line->date()->isEarlierThan(*until)) return false;
        newer = line.get();
    }
    return true;
}

}  // namespace

void KPLLiveMatchEventIndex::reset() {
    keyEventCodes.clear();
    commentaryEventCodes.clear();
    built = false;
    inPlace = false;
}

void KPLLiveMatchEventIndex::build(const KPLLiveMatchKeyEvent::KeyEvents& keyEvents) {
    reset();
    built = true;
    inPlace = true;
    // The date of the next newer real key event: lines under an older one must come before it.
    std::optional<ns::Date> newerKeyDate;
    for (std::size_t i = 0; i < keyEvents.size(); ++i) {
        const auto& keyEvent = keyEvents[i];
        if (!keyEvent) {
            inPlace = false;
            continue;
        }
        const auto& lines = keyEvent->commentaryEvents();
        for (const auto& line : lines) {
            if (line && line->code()) commentaryEventCodes.insert(*line->code());
        }
        if (keyEvent->isPseudoKeyEvent()) {
            // Only as the last key event, holding lines, dated like the oldest of them.
            if (i + 1 != keyEvents.size() || lines.empty() || !linesLieBetween(lines, std::nullopt, newerKeyDate) ||
                keyEvent->date() != lines.back()->date()) {
                inPlace = false;
            }
            continue;
        }
        if (keyEvent->code()) keyEventCodes.insert(*keyEvent->code());
        if (!keyEvent->date() || (newerKeyDate && !keyEvent->date()->isEarlierThan(*newerKeyDate)) ||
            !linesLieBetween(lines, keyEvent->date(), newerKeyDate)) {
            inPlace = false;
        }
        if (keyEvent->date()) newerKeyDate = keyEvent->date();
    }
    // Room to grow, so that the updates after a rebuild do not each pay for a rehash.
    keyEventCodes.reserve(2 * keyEventCodes.size());
    commentaryEventCodes.reserve(2 * commentaryEventCodes.size());
}
