// KPLLiveMatch: merging a decoded match into the one shown, in full or incrementally.
#include <algorithm>
#include <set>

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
        keyEvents_ = match.keyEvents_;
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
    keyEvents_ = keyEventsByMergingKeyEvents(match.keyEvents_, keyEvents_);
    appendCommentaryEventsInLiveMatch(match, true, true);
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
    std::set<std::string, std::less<>> keyCodes;
    std::set<std::string, std::less<>> commentaryCodes;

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
