#pragma once
// KPLInstanceState: which screen class to rebuild and with what user info; the tablet archives its
// detail pane as one and restores it at the next launch.
// Archive keys: "className" (the class's registered name) and "userInfo" (a dictionary whose values
// must themselves be archivable: property-list values or registered ns::Coding objects).
// `instanceClass` is a class name known to ns::ClassRegistry: a restored name that is not registered
// (a class that no longer exists) gives nil, and the restoring side falls back to its default screen.
// A plain record; use on one thread at a time.
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Coding.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

class KPLInstanceState : public ns::Object, public ns::Coding {
public:
    NS_CLASS_NAME(KPLInstanceState)

    const std::optional<std::string>& instanceClass() const { return instanceClass_; }
    void setInstanceClass(std::optional<std::string> className) { instanceClass_ = std::move(className); }

    // The user info, made empty on first use when unset; callers put their entries into it.
    ns::Value::Dictionary& userInfo();
    void setUserInfo(std::optional<ns::Value::Dictionary> userInfo) { userInfo_ = std::move(userInfo); }
    bool hasUserInfo() const { return userInfo_.has_value(); }
    // The user info's entry under `key`; nil when there is no user info or no such entry.
    const ns::Value* userInfoValue(const std::string& key) const;

    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    // Always a state: an unknown class name gives a nil class, a missing user info leaves it unset.
    bool initWithCoder(ns::KeyedUnarchiver& coder) override;

private:
    std::optional<std::string> instanceClass_;
    std::optional<ns::Value::Dictionary> userInfo_;
};
