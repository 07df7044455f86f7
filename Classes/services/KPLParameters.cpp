/*
 * Answers keyed lookups from a dictionary loaded on demand, and turns the loosely typed values
 * into colours, sizes and booleans. A lookup runs from the static entry point to the shared
 * instance, which takes its lock, loads the dictionary if needed and returns the value. The
 * colour, size and boolean converters hold no state and accept a null, so a lookup's result can be
 * passed to them unchecked.
 */
#include "Classes/services/KPLParameters.h"

#include "Classes/additions/NSString+KPLAdditions.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/SharedInstance.h"

namespace {

ns::SharedInstance<KPLParameters>& sharedHolder() {
    static ns::SharedInstance<KPLParameters> holder;
    return holder;
}

}  // namespace

KPLParameters::KPLParameters(ns::Value::Dictionary parameters) : kplprivate_cachedParameters_(std::move(parameters)) {}

std::shared_ptr<KPLParameters> KPLParameters::sharedInstance() { return sharedHolder().get(); }

void KPLParameters::setSharedInstance(std::shared_ptr<KPLParameters> parameters) {
    sharedHolder().set(std::move(parameters));
}

ns::Value KPLParameters::parameterForKey(std::string_view key) { return sharedInstance()->valueForKey(key); }

ns::Value KPLParameters::valueForKey(std::string_view key) const {
    // Held over both the load and the find; `loadedParameters` takes no lock itself, since this
    // mutex is not recursive and a second lock would deadlock.
    std::lock_guard lock(mutex_);
    const ns::Value::Dictionary* parameters = loadedParameters();
    if (!parameters) return {};
    const auto it = parameters->find(key);
    return it == parameters->end() ? ns::Value() : it->second;
}

const ns::Value::Dictionary* KPLParameters::loadedParameters() const {
    // Only a dictionary at the root is kept; an empty one counts as loaded and is not read again.
    if (!kplprivate_cachedParameters_) {
        ns::Result<ns::Value> plist = ns::Bundle::mainBundle()->propertyListResource("Parameters", "plist");
        if (plist.ok() && plist->isDictionary()) kplprivate_cachedParameters_ = std::move(*plist->dictionary());
    }
    return kplprivate_cachedParameters_ ? &*kplprivate_cachedParameters_ : nullptr;
}

cg::Color KPLParameters::colorFromParameterValue(const ns::Value& value) {
    if (!value.isDictionary()) return cg::Color::clear();
    const auto component = [&](const char* key, double missing) {
        return static_cast<float>(value[key].toDouble(missing));
    };
    // {"R": 1, "A": 0.5} gives half-transparent red, while an empty dictionary gives opaque black,
    // not clear.
    return cg::Color::rgba(component("R", 0), component("G", 0), component("B", 0), component("A", 1));
}

cg::Size KPLParameters::sizeFromParameterValue(const ns::Value& value) {
    if (!value.isDictionary()) return cg::kSizeZero;
    return cg::Size{static_cast<float>(value["w"].toDouble(0)), static_cast<float>(value["h"].toDouble(0))};
}

bool KPLParameters::BOOLFromParameterValue(const ns::Value& value, bool defaultValue) {
    // A stored 0 gives false even when `defaultValue` is true.
    return value.isNumber() ? value.toBool(defaultValue) : defaultValue;
}

std::string KPLParameters::decryptedSecretFromParameterString(std::string_view string) {
    return KPLAdditions::stringByReversing(string);
}
