#pragma once
// KPLAdditions on keyed archives: reading back an archive the application keeps in its home (the
// live matches, the notifications' identifiers, the tablet's saved screens) without ever reading a
// file far longer than it writes there. Stateless; any thread.
#include <cstdint>
#include <memory>
#include <string_view>

#include "Classes/networking/KPLDownloadLimits.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/Value.h"

namespace KPLAdditions {

// The longest such archive read. Each holds what feeds brought (an answer at most
// KPLFeedMaximumBodyLength), decoded and archived in binary, which takes fewer bytes than the
// feed's text did; a live match merged from its updates holds a few answers' worth at most.
inline constexpr std::uint64_t kKeptArchiveMaximumFileLength = 4 * static_cast<std::uint64_t>(KPLFeedMaximumBodyLength);

// The archive's root value, or object. An error when the file is missing or something other than a
// regular file stands there (never waited on), when it is no archive, and when it is longer than
// kKeptArchiveMaximumFileLength: then it is not read and, below the home, goes aside (said on
// standard error), so the next write of the file starts anew.
ns::Result<ns::Value> unarchiveKeptValueWithFile(std::string_view path);
ns::Result<std::shared_ptr<ns::Object>> unarchiveKeptObjectWithFile(std::string_view path);

}  // namespace KPLAdditions
