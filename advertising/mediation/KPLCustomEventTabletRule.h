#pragma once
// The rule by which the application's AdAgio and 4Wnet custom events serve the tablet: on the
// phone (or a device that tells no idiom) every request is served; on the tablet only when the
// server parameter is a JSON object whose "pad_supported" reads true (a JSON true, a non-zero
// number, or a string the platform reads as true). Anything else (an empty parameter, text that
// is not JSON, an array, a missing key, a value of another kind) is refused.
#include <string_view>

namespace KPLCustomEventTabletRule {

bool shouldProcessRequestWithParameter(std::string_view serverParameter);

}  // namespace KPLCustomEventTabletRule
