/*
 * Builds the application's error values from a fixed domain, a code and an optional text. The
 * ready-made errors take their text from the "KP&L" bundle, and the unreadable-answer error is a
 * generic error with such a text.
 */
#include "Classes/additions/NSError+KPLAdditions.h"

#include "platform/foundation/Bundle.h"

namespace KPLAdditions {

namespace {

std::string localizedText(const char* key, const char* defaultValue) {
    const std::shared_ptr<ns::Bundle> texts = ns::Bundle::bundleNamed("KP&L");
    // Without the bundle the English default is used, so these errors still carry a description.
    return texts ? texts->localizedString(key, defaultValue) : defaultValue;
}

}  // namespace

ns::Error noResultsError() {
    return ns::Error::withDescription(KPLErrorDomain, KPLErrorCodeNoResults, localizedText("NO_RESULTS", "No Results"));
}

ns::Error genericErrorWithLocalizedMessage(const std::optional<std::string>& message) {
    if (!message) return ns::Error(KPLErrorDomain, KPLErrorCodeGeneric);
    return ns::Error::withDescription(KPLErrorDomain, KPLErrorCodeGeneric, *message);
}

ns::Error unreadableAnswerError() {
    return genericErrorWithLocalizedMessage(
        localizedText("UNREADABLE_ANSWER", "The server's answer could not be read."));
}

}  // namespace KPLAdditions
