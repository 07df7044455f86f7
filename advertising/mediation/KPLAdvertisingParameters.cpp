/*
 * Looks up build parameters through one replaceable provider function, held for the whole process,
 * and narrows the values to non-empty text.
 */
#include "advertising/mediation/KPLAdvertisingParameters.h"

#include "platform/foundation/SharedInstance.h"

namespace {

KPLAdvertisingParameters::Provider& provider() {
    static KPLAdvertisingParameters::Provider* shared = [] {
        auto* p = new KPLAdvertisingParameters::Provider();
        // The reset empties the provider but keeps the object, so references from provider() stay
        // valid.
        ns::registerSharedInstanceReset([p] { *p = nullptr; });
        return p;
    }();
    return *shared;
}

}  // namespace

void KPLAdvertisingParameters::setProvider(Provider p) { provider() = std::move(p); }

ns::Value KPLAdvertisingParameters::parameterForKey(std::string_view key) {
    const auto& p = provider();
    return p ? p(key) : ns::Value();
}

std::optional<std::string> KPLAdvertisingParameters::stringParameterForKey(std::string_view key) {
    ns::Value value = parameterForKey(key);
    // Kinds other than string and integer are refused before conversion; the integer 42 gives
    // "42".
    if (!value.isString() && !value.isInteger()) return std::nullopt;
    auto text = value.toString();
    if (!text || text->empty()) return std::nullopt;
    return text;
}
