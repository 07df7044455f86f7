#include "Classes/additions/NSError+KPLAdditions.h"

#include "platform/foundation/Bundle.h"

namespace KPLAdditions {

ns::Error noResultsError() {
    constexpr const char* kDefault = "No Results";
    const std::shared_ptr<ns::Bundle> texts = ns::Bundle::bundleNamed("KP&L");
    const std::string description = texts ? texts->localizedString("NO_RESULTS", kDefault) : kDefault;
    return ns::Error::withDescription(KPLErrorDomain, KPLErrorCodeNoResults, description);
}

ns::Error genericErrorWithLocalizedMessage(const std::optional<std::string>& message) {
    if (!message) return ns::Error(KPLErrorDomain, KPLErrorCodeGeneric);
    return ns::Error::withDescription(KPLErrorDomain, KPLErrorCodeGeneric, *message);
}

}  // namespace KPLAdditions
