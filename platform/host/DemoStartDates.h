#pragma once
// host::resolveStartDates: dates of a demo feed file written relative to the demo's start, so that
// a static answer (an XML list, say) can hold something that happened "ten minutes ago" whenever
// the program runs. Each "{{start}}", "{{start-600}}" or "{{start+90}}" of the text becomes the
// instant that many seconds from `start`, written with `format` in the time zone `zone` (the
// locale is always "en_US_POSIX"). Any other text stands as it is; a "{{start" that is not one of
// those forms is an error naming it, so a typing mistake in a feed file is not answered as text.
#include <string>
#include <string_view>

#include "platform/foundation/Result.h"

namespace host {

ns::Result<std::string> resolveStartDates(std::string_view text, double start, const std::string& format,
                                          const std::string& zone);

}  // namespace host
