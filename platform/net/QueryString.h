#pragma once
// net::queryStringFromParameters: the query-string builder of the HTTP client. Pairs are
// "key=value" joined by "&", keys in ascending order; a dictionary value gives "key[subkey]=...",
// an array "key[]=..." per element; a null value gives the key alone; a bool gives "1" or "0".
// Keys and values are percent-escaped in UTF-8: everything but letters, digits, "-", ".", "_",
// "~", "[" and "]" is escaped (so ":/?&=;+!@#$()',*" and spaces are).
#include <string>

#include "platform/foundation/Value.h"

namespace net {

std::string queryStringFromParameters(const ns::Value::Dictionary& parameters);

}  // namespace net
