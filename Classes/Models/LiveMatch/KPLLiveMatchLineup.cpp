/*
 * Holds a squad and filters its starters out of it on demand. The filtered list shares the squad's
 * player objects, so replacing the squad, by setter or by decoding, must also empty the cache.
 */
#include "Classes/Models/LiveMatch/KPLLiveMatchLineup.h"

#include "platform/foundation/ClassRegistry.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

namespace {
ns::ClassRegistrar<KPLLiveMatchLineup> registrar;
}

void KPLLiveMatchLineup::setPlayers(Players players) {
    // Compares pointers, not contents: the same objects in the same order keep the cache, even if
    // a player's position has changed since.
    if (players == players_) return;
    players_ = std::move(players);
    startingPlayersCache_.reset();
}

const KPLLiveMatchLineup::Players& KPLLiveMatchLineup::startingPlayers() const {
    if (!startingPlayersCache_) {
        Players starting;
        for (const auto& player : players_) {
            if (!player) continue;
            const int position = player->positionIndex();
            // Position 11 is taken and 12 is not; the undefined index is ruled out separately.
            if (position != KPLLiveMatchPlayerUndefinedPositionIndex && position <= 11) starting.push_back(player);
        }
        startingPlayersCache_ = std::move(starting);
    }
    return *startingPlayersCache_;
}

std::shared_ptr<KPLLiveMatchLineup> KPLLiveMatchLineup::copy() const {
    auto lineup = std::make_shared<KPLLiveMatchLineup>();
    lineup->formDescription_ = formDescription_;
    lineup->coachName_ = coachName_;
    Players players;
    players.reserve(players_.size());
    // A null entry stays null here, so indexes match the original's, whereas encoding drops it.
    for (const auto& player : players_) players.push_back(player ? player->copy() : nullptr);
    lineup->players_ = std::move(players);
    return lineup;
}

void KPLLiveMatchLineup::encodeWithCoder(ns::KeyedArchiver& coder) const {
    coder.encodeObject(formDescription_, "formDescription");
    coder.encodeObject(coachName_, "coachName");
    ns::Value::Array players;
    players.reserve(players_.size());
    for (const auto& player : players_) {
        if (player) players.emplace_back(player);
    }
    coder.encodeObject(ns::Value(std::move(players)), "players");
}

bool KPLLiveMatchLineup::initWithCoder(ns::KeyedUnarchiver& coder) {
    formDescription_ = coder.decodeString("formDescription");
    coachName_ = coder.decodeString("coachName");
    // A missing or undecodable array gives an empty squad instead of failing the decoding.
    players_ = coder.decodeArrayOfObjectsOfClass<KPLLiveMatchPlayer>("players").value_or(Players{});
    startingPlayersCache_.reset();
    return true;
}
