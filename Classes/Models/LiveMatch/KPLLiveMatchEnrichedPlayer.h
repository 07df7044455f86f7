#pragma once
// KPLLiveMatchEnrichedPlayer: a player of a line-up with what the match's commentary says of him:
// his substitution, his first yellow and red cards, his goals and own goals, and the player who
// came on for him. The line-ups screen builds these once from a match and lists the players who
// played (a substitute in the row of the player he replaced) and those who did not.
//
// Plain values, built and read on the main thread.
#include <memory>
#include <vector>

#include "Classes/Models/LiveMatch/KPLLiveMatchCommentaryEvent.h"
#include "Classes/Models/LiveMatch/KPLLiveMatchPlayer.h"

class KPLLiveMatch;

class KPLLiveMatchEnrichedPlayer : public KPLLiveMatchPlayer {
public:
    NS_CLASS_NAME(KPLLiveMatchEnrichedPlayer)
    using Events = std::vector<std::shared_ptr<KPLLiveMatchCommentaryEvent>>;
    using EnrichedPlayers = std::vector<std::shared_ptr<KPLLiveMatchEnrichedPlayer>>;

    // Code, name, number and position index of the player.
    static std::shared_ptr<KPLLiveMatchEnrichedPlayer> initWithPlayer(const KPLLiveMatchPlayer& player);

    // For each side of the match that has a team (home, then away), a new array of its line-up's
    // players sorted by position, enriched with the side's events (own goals: those filed under the
    // opponent), the players who came on attached to those they replaced and left out of the array;
    // a player who came on for someone absent from the line-up keeps his own entry. A side without
    // team leaves its array untouched; either array may be omitted.
    static void enrichPlayersInLiveMatch(const KPLLiveMatch& match, EnrichedPlayers* homePlayers, EnrichedPlayers* awayPlayers);

    // His first substitution as the one going off, else his first as the one coming on.
    const std::shared_ptr<KPLLiveMatchCommentaryEvent>& substitutionCommentaryEvent() const { return substitution_; }
    void setSubstitutionCommentaryEvent(std::shared_ptr<KPLLiveMatchCommentaryEvent> e) { substitution_ = std::move(e); }
    const std::shared_ptr<KPLLiveMatchCommentaryEvent>& yellowCardCommentaryEvent() const { return yellowCard_; }
    void setYellowCardCommentaryEvent(std::shared_ptr<KPLLiveMatchCommentaryEvent> e) { yellowCard_ = std::move(e); }
    const std::shared_ptr<KPLLiveMatchCommentaryEvent>& redCardCommentaryEvent() const { return redCard_; }
    void setRedCardCommentaryEvent(std::shared_ptr<KPLLiveMatchCommentaryEvent> e) { redCard_ = std::move(e); }
    const Events& goalCommentaryEvents() const { return goals_; }
    void setGoalCommentaryEvents(Events events) { goals_ = std::move(events); }
    const Events& ownGoalCommentaryEvents() const { return ownGoals_; }
    void setOwnGoalCommentaryEvents(Events events) { ownGoals_ = std::move(events); }
    const std::shared_ptr<KPLLiveMatchEnrichedPlayer>& substitute() const { return substitute_; }
    void setSubstitute(std::shared_ptr<KPLLiveMatchEnrichedPlayer> player) { substitute_ = std::move(player); }

    // A starter (position up to 11), or a player with a substitution; never one without position.
    bool hasPlayed() const;
    // He played and came on (the passive player of his substitution).
    bool isSubstitute() const;

private:
    std::shared_ptr<KPLLiveMatchCommentaryEvent> substitution_;
    std::shared_ptr<KPLLiveMatchCommentaryEvent> yellowCard_;
    std::shared_ptr<KPLLiveMatchCommentaryEvent> redCard_;
    Events goals_;
    Events ownGoals_;
    std::shared_ptr<KPLLiveMatchEnrichedPlayer> substitute_;
};
