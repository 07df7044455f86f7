#pragma once
// KPLAdditions on errors: the application's own errors, in the domain "KPLErrorDomain".
// Stateless; any thread.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"

inline constexpr const char* KPLErrorDomain = "KPLErrorDomain";
inline constexpr std::int64_t KPLErrorCodeNoResults = 11;
inline constexpr std::int64_t KPLErrorCodeGeneric = 22;

namespace KPLAdditions {

// Code 11; its user info holds only the localized description: the "KP&L" text "NO_RESULTS"
// (English default "No Results").
ns::Error noResultsError();
// Code 22; the message as the localized description, or no user info at all for a nil message.
ns::Error genericErrorWithLocalizedMessage(const std::optional<std::string>& message);
// Code 22 saying that the server's answer could not be read (the "KP&L" text "UNREADABLE_ANSWER"):
// a feed's answer that is not the document asked for, told apart from one that lists nothing.
ns::Error unreadableAnswerError();

}  // namespace KPLAdditions
