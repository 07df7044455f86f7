#pragma once
// KPLLiveMatchPlayer: one player of a live match's line-up, as the match feed names him. A plain
// value object: archivable and copyable. Built on the decoding queue, then read on the main thread.
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Coding.h"
#include "platform/foundation/Object.h"

// Shirt number and line-up position that the feed did not give.
inline constexpr int KPLLiveMatchPlayerUndefinedNumber = -22;
inline constexpr int KPLLiveMatchPlayerUndefinedPositionIndex = -33;

class KPLLiveMatchPlayer : public ns::Object, public ns::Coding {
public:
    NS_CLASS_NAME(KPLLiveMatchPlayer)

    // Written out (not defaulted), so that make_shared does not zero the whole object before
    // the members are set.
    KPLLiveMatchPlayer() {}

    // The feed's player identifier; players are the same when their codes are equal.
    const std::optional<std::string>& code() const { return code_; }
    void setCode(std::optional<std::string> code) { code_ = std::move(code); }
    const std::optional<std::string>& name() const { return name_; }
    void setName(std::optional<std::string> name) { name_ = std::move(name); }
    // Shirt number; KPLLiveMatchPlayerUndefinedNumber when not given.
    int number() const { return number_; }
    void setNumber(int number) { number_ = number; }
    // Place in the line-up as the feed numbers it (11 or less for the starting eleven);
    // KPLLiveMatchPlayerUndefinedPositionIndex when not given.
    int positionIndex() const { return positionIndex_; }
    void setPositionIndex(int positionIndex) { positionIndex_ = positionIndex; }

    // The two codes are equal strings; false when the receiver has no code.
    bool hasSameCodeOfPlayer(const KPLLiveMatchPlayer* player) const;

    // A new player with the same code, name, position and number.
    std::shared_ptr<KPLLiveMatchPlayer> copy() const;

    std::string description() const override;

    // Keys "code", "name", "positionIndex" (integer), "number" (integer). A missing integer key
    // decodes as 0.
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    bool initWithCoder(ns::KeyedUnarchiver& coder) override;

private:
    std::optional<std::string> code_;
    std::optional<std::string> name_;
    int number_ = KPLLiveMatchPlayerUndefinedNumber;
    int positionIndex_ = KPLLiveMatchPlayerUndefinedPositionIndex;
};
