/*
 * Gives a player its identity test, its copy, its description and its archived form. The code
 * alone decides identity. Writing and reading an archive meet through four equal key strings, so a
 * key changed on one side must change on the other.
 */
#include "Classes/Models/LiveMatch/KPLLiveMatchPlayer.h"

#include "platform/foundation/ClassRegistry.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

namespace {
ns::ClassRegistrar<KPLLiveMatchPlayer> registrar;
}

// A null player, or a code absent on either side, gives false, so two players without codes do not
// match each other.
bool KPLLiveMatchPlayer::hasSameCodeOfPlayer(const KPLLiveMatchPlayer* player) const {
    return player && code_ && player->code_ && *code_ == *player->code_;
}

std::shared_ptr<KPLLiveMatchPlayer> KPLLiveMatchPlayer::copy() const {
    auto player = std::make_shared<KPLLiveMatchPlayer>();
    player->code_ = code_;
    player->name_ = name_;
    player->positionIndex_ = positionIndex_;
    player->number_ = number_;
    return player;
}

std::string KPLLiveMatchPlayer::description() const {
    return ns::Object::description() + " – " + std::to_string(number_) + ") " + name_.value_or("(null)") + " (" +
           code_.value_or("(null)") + ")";
}

void KPLLiveMatchPlayer::encodeWithCoder(ns::KeyedArchiver& coder) const {
    coder.encodeObject(code_, "code");
    coder.encodeObject(name_, "name");
    coder.encodeInteger(positionIndex_, "positionIndex");
    coder.encodeInteger(number_, "number");
}

bool KPLLiveMatchPlayer::initWithCoder(ns::KeyedUnarchiver& coder) {
    code_ = coder.decodeString("code");
    name_ = coder.decodeString("name");
    positionIndex_ = static_cast<int>(coder.decodeInteger("positionIndex"));
    number_ = static_cast<int>(coder.decodeInteger("number"));
    return true;
}
