#pragma once
// Helpers shared by the property-list serialization and the keyed archiver: owned libplist nodes
// for writing, and the strict reader of binary lists.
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

// Deeper structures are refused when read and when written.
inline constexpr int kMaxDepth = 512;

bool isBinary(const Data& data);
// Reads a binary property list ("bplist00") with every offset, reference, length and string
// checked: no cycles, no nesting deeper than kMaxDepth, no container shared so often that the
// value would grow out of proportion to the file. Dates keep their stored seconds exactly; a UID
// reads as {"CF$UID": n}. Errors are code 3840 of the Cocoa error domain.
Result<Value> readBinary(const Data& data);

// Serializes with libplist; nil when libplist produced nothing.
std::optional<Data> writeBinary(plist_t node);
// Whether a string can be stored: valid UTF-8 without NUL; for XML also without the control
// characters XML 1.0 forbids.
bool isValidUTF8(std::string_view text, bool forXML);
// A date node for seconds since 2001 (kept to the microsecond), or nullptr outside libplist's
// 32-bit range.
plist_t newDate(double secondsSinceReferenceDate);

}  // namespace ns::plist_internal
