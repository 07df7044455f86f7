#pragma once
// Helpers shared by the live-match tests: a compact text of key events and their lines, and players.
#include <memory>
#include <string>
#include <vector>

#include "Classes/Models/LiveMatch/KPLLiveMatch.h"

namespace livematchtests {

// "keyEventCode:lineCode,lineCode" per key event, in order ("nil" for a missing code).
inline std::vector<std::string> shape(const KPLLiveMatch::KeyEvents& keyEvents) {
    std::vector<std::string> result;
    for (const auto& keyEvent : keyEvents) {
        std::string text = keyEvent->code().value_or("nil") + ":";
        for (std::size_t i = 0; i < keyEvent->commentaryEvents().size(); ++i) {
            text += (i ? "," : "") + keyEvent->commentaryEvents()[i]->code().value_or("nil");
        }
        result.push_back(text);
    }
    return result;
}

inline std::shared_ptr<KPLLiveMatchPlayer> player(const std::string& code) {
    auto p = std::make_shared<KPLLiveMatchPlayer>();
    p->setCode(code);
    return p;
}

}  // namespace livematchtests
