// KPLLiveMatch: merging a decoded match into the one shown, in full or incrementally.
#include <algorithm>
#include <unordered_set>

#include "Classes/Models/LiveMatch/KPLLiveMatch.h"

namespace {

template <class T>
void takeWhenSet(std::optional<T>& held, const std::optional<T>& incoming) {
    if (incoming) held = incoming;
}

// An incremental answer brings a line-up whenever it carries the team, players or not; one without
// players must not wipe the squad already held.
std::shared_ptr<KPLLiveMatchLineup> mergedLineup(const std::shared_ptr<KPLLiveMatchLineup>& held,
                                                 const std::shared_ptr<KPLLiveMatchLineup>& incoming) {
    if (!incoming) return held;
    if (!held || !incoming->players().empty() || held->players().empty()) return incoming;
    auto lineup = std::make_shared<KPLLiveMatchLineup>();
    lineup->setPlayers(held->players());
    lineup->setCoachName(incoming->coachName() ? incoming->coachName() : held->coachName());
    lineup->setFormDescription(incoming->formDescription() ? incoming->formDescription() : held->formDescription());
    return lineup;
}

}  // namespace

void KPLLiveMatch::mergeLiveMatch(const KPLLiveMatch& match, bool forIncrement) {
    // Code, date, teams, referee, stadium and tournament keep the values the list feed gave.
    if (!forIncrement) {
        commentaryAuthor_ = match.commentaryAuthor_;
        caption_ = match.caption_;
        statusDescription_ = match.statusDescription_;
        modificationDate_ = match.modificationDate_;
        lastCorrectionDate_ = match.lastCorrectionDate_;
        lastCommentaryModificationDate_ = match.lastCommentaryModificationDate_;
        lastInfosModificationDate_ = match.lastInfosModificationDate_;
        lastLineupsModificationDate_ = match.lastLineupsModificationDate_;
        homeLineup_ = match.homeLineup_;
        awayLineup_ = match.awayLineup_;
        homeTeamCode_ = match.homeTeamCode_;
        awayTeamCode_ = match.awayTeamCode_;
        homeScore_ = match.homeScore_;
        awayScore_ = match.awayScore_;
        setCurrentTime(match.currentTime_);
        setAdditionalTime(match.additionalTime_);
        state_ = match.state_;
        commentaryLive_ = match.commentaryLive_;
        setKeyEvents(match.keyEvents_);
        relevantCommentaryEventTeamsDict_ = match.relevantCommentaryEventTeamsDict_;
        return;
    }

    takeWhenSet(commentaryAuthor_, match.commentaryAuthor_);
    takeWhenSet(caption_, match.caption_);
    takeWhenSet(statusDescription_, match.statusDescription_);
    takeWhenSet(modificationDate_, match.modificationDate_);
    takeWhenSet(lastCorrectionDate_, match.lastCorrectionDate_);
    takeWhenSet(lastCommentaryModificationDate_, match.lastCommentaryModificationDate_);
    takeWhenSet(lastInfosModificationDate_, match.lastInfosModificationDate_);
    takeWhenSet(lastLineupsModificationDate_, match.lastLineupsModificationDate_);
    homeLineup_ = mergedLineup(homeLineup_, match.homeLineup_);
    awayLineup_ = mergedLineup(awayLineup_, match.awayLineup_);
    // A team object without "idsquadra" gives no code; it must not wipe the one that places the
    // commentary lines.
    if (match.homeTeamCode_ && *match.homeTeamCode_ != KPLLiveMatchUndefinedTeamCode)
        homeTeamCode_ = match.homeTeamCode_;
    if (match.awayTeamCode_ && *match.awayTeamCode_ != KPLLiveMatchUndefinedTeamCode)
        awayTeamCode_ = match.awayTeamCode_;
    if (match.homeScore_ != KPLLiveMatchUndefinedScore) homeScore_ = match.homeScore_;
    if (match.awayScore_ != KPLLiveMatchUndefinedScore) awayScore_ = match.awayScore_;
    if (match.currentTime_ != KPLLiveMatchUndefinedTime) setCurrentTime(match.currentTime_);
    if (match.additionalTime_ != KPLLiveMatchUndefinedTime) setAdditionalTime(match.additionalTime_);
    if (match.state_ != KPLLiveMatchStateUnknown) {
        state_ = match.state_;
        commentaryLive_ = match.commentaryLive_;
    }
    if (!mergeKeyEventsInPlace(match.keyEvents_)) setKeyEvents(keyEventsByMergingKeyEvents(match.keyEvents_, keyEvents_));
    appendCommentaryEventsInLiveMatch(match, true, true);
}

bool KPLLiveMatch::mergeKeyEventsInPlace(const KeyEvents& keyEvents) {
    if (!eventIndex_.built) eventIndex_.build(keyEvents_);
    if (!eventIndex_.inPlace) return false;

    // What the answer brings that the match does not hold, oldest first: what the match holds wins
    // over what the answer repeats, and the first of two repeated codes wins. The codes go into the
    // index as they are taken.
    KeyEvents newKeyEvents;
    CommentaryEvents newLines;
    bool placeable = true;
    for (auto keyEvent = keyEvents.rbegin(); keyEvent != keyEvents.rend(); ++keyEvent) {
        if (!*keyEvent) continue;
        const auto& code = (*keyEvent)->code();
        if (!(*keyEvent)->isPseudoKeyEvent() && (!code || eventIndex_.keyEventCodes.insert(*code).second)) {
            newKeyEvents.push_back(*keyEvent);
            placeable = placeable && (*keyEvent)->date();
        }
        const auto& lines = (*keyEvent)->commentaryEvents();
        for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
            if (!*line || !(*line)->code() || !eventIndex_.commentaryEventCodes.insert(*(*line)->code()).second) continue;
            newLines.push_back(*line);
            placeable = placeable && (*line)->date();
        }
    }
    if (newKeyEvents.empty() && newLines.empty()) return true;

    auto byDate = [](const auto& a, const auto& b) { return KPLLiveMatchEventDateIsEarlier(a->date(), b->date()); };
    std::stable_sort(newKeyEvents.begin(), newKeyEvents.end(), byDate);
    std::stable_sort(newLines.begin(), newLines.end(), byDate);

    bool hasPseudo = !keyEvents_.empty() && keyEvents_.back()->isPseudoKeyEvent();
    auto realEnd = [&] { return keyEvents_.end() - (hasPseudo ? 1 : 0); };
    // The first held real key event not later than the date (they are strictly newest first).
    auto firstNotLaterThan = [&](const ns::Date& date) {
        return std::partition_point(keyEvents_.begin(), realEnd(),
                                    [&](const auto& held) { return date.isEarlierThan(*held->date()); });
    };
    // Two key events of the same date are ordered by where they came from; that order is the
    // regrouping's business.
    for (std::size_t i = 0; placeable && i < newKeyEvents.size(); ++i) {
        const ns::Date date = *newKeyEvents[i]->date();
        auto at = firstNotLaterThan(date);
        placeable = !(i > 0 && *newKeyEvents[i - 1]->date() == date) && !(at != realEnd() && *(*at)->date() == date);
    }
    if (!placeable) {
        eventIndex_.reset();
        return false;
    }

    // A new key event takes over, from the key event that held its time, the lines from its date on.
    for (const auto& keyEvent : newKeyEvents) {
        const ns::Date date = *keyEvent->date();
        auto at = firstNotLaterThan(date);
        auto* before = at != realEnd() ? at->get() : (hasPseudo ? keyEvents_.back().get() : nullptr);
        keyEvent->setCommentaryEvents(before ? before->removeCommentaryEventsSinceDate(date) : CommentaryEvents{});
        keyEvents_.insert(at, keyEvent);
        if (hasPseudo && keyEvents_.back()->commentaryEvents().empty()) {
            keyEvents_.pop_back();
            hasPseudo = false;
        }
    }
    // A new line goes under the newest key event not later than it, or under the pseudo key event,
    // dated like its oldest line, when it is older than all of them.
    for (const auto& line : newLines) {
        const ns::Date date = *line->date();
        auto at = firstNotLaterThan(date);
        if (at != realEnd()) {
            (*at)->insertCommentaryEvent(line);
            continue;
        }
        if (!hasPseudo) {
            keyEvents_.push_back(KPLLiveMatchKeyEvent::initWithCode(std::string(KPLLiveMatchEventNullCode)));
            keyEvents_.back()->setDate(date);
            hasPseudo = true;
        }
        auto& pseudo = keyEvents_.back();
        pseudo->insertCommentaryEvent(line);
        if (date.isEarlierThan(*pseudo->date())) pseudo->setDate(date);
    }
    return true;
}

KPLLiveMatch::KeyEvents KPLLiveMatch::keyEventsByMergingKeyEvents(const KeyEvents& keyEvents,
                                                                  const KeyEvents& intoKeyEvents) {
    KeyEvents realKeyEvents;
    CommentaryEvents commentaryEvents;
    extractByMergingKeyEvents(keyEvents, intoKeyEvents, realKeyEvents, commentaryEvents);
    return KPLLiveMatchKeyEvent::descendingFullKeyEventsFilledWithAscendingCommentaryEvents(commentaryEvents,
                                                                                            realKeyEvents);
}

void KPLLiveMatch::extractByMergingKeyEvents(const KeyEvents& keyEvents, const KeyEvents& intoKeyEvents,
                                             KeyEvents& ascendingRealKeyEvents,
                                             CommentaryEvents& ascendingCommentaryEvents) {
    std::unordered_set<std::string> keyCodes;
    std::unordered_set<std::string> commentaryCodes;

    // What the match holds wins over what the answer repeats.
    for (auto keyEvent = intoKeyEvents.rbegin(); keyEvent != intoKeyEvents.rend(); ++keyEvent) {
        if (!*keyEvent) continue;
        if (!(*keyEvent)->isPseudoKeyEvent()) {
            ascendingRealKeyEvents.push_back(*keyEvent);
            if ((*keyEvent)->code()) keyCodes.insert(*(*keyEvent)->code());
        }
        const auto& lines = (*keyEvent)->commentaryEvents();
        for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
            if (!*line) continue;
            ascendingCommentaryEvents.push_back(*line);
            if ((*line)->code()) commentaryCodes.insert(*(*line)->code());
        }
    }
    for (auto keyEvent = keyEvents.rbegin(); keyEvent != keyEvents.rend(); ++keyEvent) {
        if (!*keyEvent) continue;
        const auto& code = (*keyEvent)->code();
        if (!(*keyEvent)->isPseudoKeyEvent() && !(code && keyCodes.count(*code))) {
            ascendingRealKeyEvents.push_back(*keyEvent);
            if (code) keyCodes.insert(*code);
        }
        const auto& lines = (*keyEvent)->commentaryEvents();
        for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
            if (!*line || !(*line)->code() || commentaryCodes.count(*(*line)->code())) continue;
            ascendingCommentaryEvents.push_back(*line);
            commentaryCodes.insert(*(*line)->code());
        }
    }

    auto byDate = [](const auto& a, const auto& b) { return KPLLiveMatchEventDateIsEarlier(a->date(), b->date()); };
    std::stable_sort(ascendingRealKeyEvents.begin(), ascendingRealKeyEvents.end(), byDate);
    std::stable_sort(ascendingCommentaryEvents.begin(), ascendingCommentaryEvents.end(), byDate);
}
