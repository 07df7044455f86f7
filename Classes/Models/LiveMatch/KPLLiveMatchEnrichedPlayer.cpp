/*
 * Combines a match's line-ups with its commentary to give each side's list of players and what
 * happened to them. For each side, the line-up is sorted by position, every player is wrapped in a
 * new enriched object, and his events are searched by player code. A second pass walks that list
 * backwards and hangs the players who came on under those they replaced. The substitution has to
 * be set before anything else is asked, because hasPlayed and isSubstitute both depend on it.
 */
#include "Classes/Models/LiveMatch/KPLLiveMatchEnrichedPlayer.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "Classes/Models/LiveMatch/KPLLiveMatch.h"
#include "Classes/Models/LiveMatch/KPLLiveMatchLineup.h"

std::shared_ptr<KPLLiveMatchEnrichedPlayer> KPLLiveMatchEnrichedPlayer::initWithPlayer(const KPLLiveMatchPlayer& player) {
    auto enriched = std::make_shared<KPLLiveMatchEnrichedPlayer>();
    enriched->setCode(player.code());
    enriched->setName(player.name());
    enriched->setNumber(player.number());
    enriched->setPositionIndex(player.positionIndex());
    return enriched;
}

bool KPLLiveMatchEnrichedPlayer::hasPlayed() const {
    // Tested first, so that the undefined index is never compared with 12. After that, index 11
    // counts as played on its own, while index 12 needs a substitution.
    if (positionIndex() == KPLLiveMatchPlayerUndefinedPositionIndex) return false;
    if (positionIndex() < 12) return true;
    return substitution_ != nullptr;
}

bool KPLLiveMatchEnrichedPlayer::isSubstitute() const {
    if (!hasPlayed() || !substitution_) return false;
    auto passive = substitution_->passivePlayer();
    return passive && passive->hasSameCodeOfPlayer(this);
}

namespace {

using Events = KPLLiveMatchEnrichedPlayer::Events;
using EnrichedPlayers = KPLLiveMatchEnrichedPlayer::EnrichedPlayers;

const Events& eventsOr(const Events* events) {
    // Static, so the reference returned for a null list stays valid after the call.
    static const Events none;
    return events ? *events : none;
}

EnrichedPlayers enrichedSide(const KPLLiveMatch& match, const KPLTeam* team, const KPLTeam* opponent,
                             const std::shared_ptr<KPLLiveMatchLineup>& lineup) {
    EnrichedPlayers players;
    if (!lineup) return players;
    const Events& yellows = eventsOr(match.ascendingCommentaryEventsOfType(KPLLiveMatchCommentaryEventTypeYellowCard, team));
    const Events& reds = eventsOr(match.ascendingCommentaryEventsOfType(KPLLiveMatchCommentaryEventTypeRedCard, team));
    const Events& goals = eventsOr(match.ascendingCommentaryEventsOfType(KPLLiveMatchCommentaryEventTypeGoal, team));
    const Events& substitutions = eventsOr(match.ascendingCommentaryEventsOfType(KPLLiveMatchCommentaryEventTypeSubstitution, team));
    // An own goal is filed under the club it counts for: the opponent's.
    const Events& ownGoals = eventsOr(match.ascendingCommentaryEventsOfType(KPLLiveMatchCommentaryEventTypeOwnGoal, opponent));

    // A copy, so sorting leaves the line-up itself unchanged. The stable sort keeps line-up order
    // among equal positions.
    auto sorted = lineup->players();
    std::ranges::stable_sort(sorted, [](const auto& a, const auto& b) { return a->positionIndex() < b->positionIndex(); });
    for (const auto& player : sorted) {
        if (!player) continue;
        auto enriched = KPLLiveMatchEnrichedPlayer::initWithPlayer(*player);
        // Going off takes precedence over coming on. A player who came on and later went off
        // therefore carries the later event, is not a substitute by isSubstitute, and keeps his
        // own row.
        auto substitution = KPLLiveMatchCommentaryEvent::firstCommentaryEventByActorPlayer(player.get(), substitutions);
        if (!substitution) substitution = KPLLiveMatchCommentaryEvent::firstCommentaryEventByPassivePlayer(player.get(), substitutions);
        enriched->setSubstitutionCommentaryEvent(substitution);
        // Must follow the substitution setter, since a bench player counts as having played only
        // through it. Those who did not play keep null cards and empty goal lists.
        if (enriched->hasPlayed()) {
            enriched->setYellowCardCommentaryEvent(KPLLiveMatchCommentaryEvent::firstCommentaryEventByActorPlayer(player.get(), yellows));
            enriched->setRedCardCommentaryEvent(KPLLiveMatchCommentaryEvent::firstCommentaryEventByActorPlayer(player.get(), reds));
            enriched->setGoalCommentaryEvents(KPLLiveMatchCommentaryEvent::filteredCommentaryEvents(goals, player.get()));
            enriched->setOwnGoalCommentaryEvents(KPLLiveMatchCommentaryEvent::filteredCommentaryEvents(ownGoals, player.get()));
        }
        players.push_back(std::move(enriched));
    }

    // From the last to the first: the players who came on are noted, and each one is attached to the
    // player he replaced. Only an attached one leaves the list: one who came on for a player absent
    // from the line-up keeps his own row.
    std::map<std::string, std::size_t, std::less<>> cameOn;
    // Indices are collected instead of erasing at once, because erasing would shift the positions
    // stored in cameOn.
    std::set<std::size_t> attached;
    // The lookup finds only players at a higher index, already visited by this backward walk; with
    // the position sort, the bench comes before the starters. The test-then-decrement form also
    // ends at once for an empty list.
    for (std::size_t i = players.size(); i-- > 0;) {
        const auto& player = players[i];
        if (!player->hasPlayed()) continue;
        if (player->isSubstitute()) {
            if (player->code()) cameOn.emplace(*player->code(), i);
            continue;
        }
        const auto& substitution = player->substitutionCommentaryEvent();
        auto passive = substitution ? substitution->passivePlayer() : nullptr;
        if (!passive || !passive->code()) continue;
        // If the starter at index 3 went off for code "77" and that player sits at index 14,
        // cameOn maps "77" to 14, players[14] becomes the substitute of players[3], and index 14
        // is left out below.
        auto found = cameOn.find(*passive->code());
        if (found == cameOn.end()) continue;
        player->setSubstitute(players[found->second]);
        attached.insert(found->second);
    }
    EnrichedPlayers kept;
    for (std::size_t i = 0; i < players.size(); ++i) {
        if (!attached.contains(i)) kept.push_back(players[i]);
    }
    return kept;
}

}  // namespace

void KPLLiveMatchEnrichedPlayer::enrichPlayersInLiveMatch(const KPLLiveMatch& match, EnrichedPlayers* homePlayers,
                                                         EnrichedPlayers* awayPlayers) {
    struct Side {
        const KPLTeam* team;
        std::shared_ptr<KPLLiveMatchLineup> lineup;
        EnrichedPlayers* out;
    };
    // Both sides are gathered before any is processed, because each needs the other's team to find
    // its own goals.
    std::vector<Side> sides;
    if (match.homeTeam()) sides.push_back({match.homeTeam().get(), match.homeLineup(), homePlayers});
    if (match.awayTeam()) sides.push_back({match.awayTeam().get(), match.awayLineup(), awayPlayers});
    for (std::size_t i = 0; i < sides.size(); ++i) {
        const Side& side = sides[i];
        const Side& opponent = sides[(i + 1) % sides.size()];
        auto players = enrichedSide(match, side.team, opponent.team, side.lineup);
        // A side whose output is null is still computed, and its result is dropped.
        if (side.out) *side.out = std::move(players);
    }
}
