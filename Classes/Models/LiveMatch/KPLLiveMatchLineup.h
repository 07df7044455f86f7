#pragma once
// KPLLiveMatchLineup: the squad of one team in a live match, with its formation and coach, and the
// starting players worked out once per players array. Archivable and copyable; built on a decoding
// queue, then read on the main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Models/LiveMatch/KPLLiveMatchPlayer.h"
#include "platform/foundation/Coding.h"
#include "platform/foundation/Object.h"

class KPLLiveMatchLineup : public ns::Object, public ns::Coding {
public:
    NS_CLASS_NAME(KPLLiveMatchLineup)
    using Players = std::vector<std::shared_ptr<KPLLiveMatchPlayer>>;

    // Written out (not defaulted), so that make_shared does not zero the whole object before
    // the members are set.
    KPLLiveMatchLineup() {}

    // The squad in the feed's order. Setting a different array drops the cached starting players.
    const Players& players() const { return players_; }
    void setPlayers(Players players);
    const std::optional<std::string>& formDescription() const { return formDescription_; }
    void setFormDescription(std::optional<std::string> form) { formDescription_ = std::move(form); }
    const std::optional<std::string>& coachName() const { return coachName_; }
    void setCoachName(std::optional<std::string> name) { coachName_ = std::move(name); }

    // The players whose position is given and is 11 or less, in squad order; worked out on the first
    // call after the players change and kept until they change again.
    const Players& startingPlayers() const;

    // A new line-up with the form, the coach and a copy of every player (and its own empty cache).
    std::shared_ptr<KPLLiveMatchLineup> copy() const;

    // Keys "formDescription", "coachName", "players".
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    bool initWithCoder(ns::KeyedUnarchiver& coder) override;

private:
    Players players_;
    std::optional<std::string> formDescription_;
    std::optional<std::string> coachName_;
    mutable std::optional<Players> startingPlayersCache_;
};
