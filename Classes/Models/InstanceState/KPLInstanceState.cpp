/*
 * Saves and restores a class name with a dictionary of extra state through a keyed archive. Both
 * are optional in memory, but the dictionary is written even when unset.
 */
#include "Classes/Models/InstanceState/KPLInstanceState.h"

#include "platform/foundation/ClassRegistry.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

namespace {
const ns::ClassRegistrar<KPLInstanceState> gRegistrar;
}

ns::Value::Dictionary& KPLInstanceState::userInfo() {
    // Even a read through this accessor creates the dictionary; userInfoValue looks up a key
    // without doing so.
    if (!userInfo_) userInfo_.emplace();
    return *userInfo_;
}

const ns::Value* KPLInstanceState::userInfoValue(const std::string& key) const {
    if (!userInfo_) return nullptr;
    auto found = userInfo_->find(key);
    return found == userInfo_->end() ? nullptr : &found->second;
}

void KPLInstanceState::encodeWithCoder(ns::KeyedArchiver& coder) const {
    if (instanceClass_) coder.encodeObject(ns::Value(*instanceClass_), "className");
    coder.encodeObject(ns::Value(userInfo_.value_or(ns::Value::Dictionary{})), "userInfo");
}

bool KPLInstanceState::initWithCoder(ns::KeyedUnarchiver& coder) {
    const auto className = coder.decodeString("className");
    // A name the class registry does not know is dropped, so instanceClass_ holds a registered
    // class or nothing after decoding.
    instanceClass_ = className && ns::ClassRegistry::shared().contains(*className) ? className : std::nullopt;
    userInfo_ = coder.decodeDictionary("userInfo");
    return true;
}
