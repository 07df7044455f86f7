#pragma once
// net::queryStringFromParameters: the query-string builder of the HTTP client. Pairs are
// "key=value" joined by "&", keys in ascending order; a dictionary value gives "key[subkey]=...",
// an array "key[]=..." per element; a null value gives the key alone; a bool gives "1" or "0".
// Keys and values are percent-escaped in UTF-8: everything but letters, digits, "-", ".", "_" and
// "~" is escaped (so ":/?&=;+!@#$()',*", "[", "]" and spaces are). The brackets of the dictionary
// and array forms are escaped too ("m%5Ba%5D=1", "tags%5B%5D=x"): a URL holds brackets only around
// an IPv6 host, and a server decodes the key before it reads the brackets, so it gets "m[a]" all
// the same; a bracket in a person's text is then no different from one the builder wrote.
#include <string>

#include "platform/foundation/Value.h"

namespace net {

std::string queryStringFromParameters(const ns::Value::Dictionary& parameters);

}  // namespace net
