#pragma once
// Helpers shared by the property-list serialization and the keyed archiver: owned libplist nodes,
// a guarded binary read, and dates converted exactly through libplist's (seconds, microseconds) API.
#include <plist/plist.h>

#include <memory>
#include <optional>
#include <string_view>

#include "platform/foundation/Result.h"
#include "platform/foundation/Value.h"

namespace ns::plist_internal {

struct NodeDeleter {
    void operator()(void* node) const { plist_free(node); }
};
using NodePtr = std::unique_ptr<void, NodeDeleter>;

// Deeper structures are refused before libplist recurses into them.
inline constexpr int kMaxDepth = 512;

bool isBinary(const Data& data);
// Parses a binary property list after checking its structure (bounds, references, cycles, depth);
// nullptr for anything libplist could not read safely.
NodePtr readBinary(const Data& data);
// Serializes with libplist; nil when libplist produced nothing.
std::optional<Data> writeBinary(plist_t node);

// Whether a string can be stored: valid UTF-8 without NUL; for XML also without the control
// characters XML 1.0 forbids.
bool isValidUTF8(std::string_view text, bool forXML);

// A date node for seconds since 2001, or nullptr outside libplist's 32-bit range.
plist_t newDate(double secondsSinceReferenceDate);
// The seconds of a date node, recovering the sign and the rounding that libplist's getter loses;
// nil when the stored value is outside the 32-bit range (or not a number).
std::optional<double> dateSeconds(plist_t node);

}  // namespace ns::plist_internal
