#pragma once
// Helpers shared by the property-list serialization and the keyed archiver: owned libplist nodes
// for writing, and the strict reader of binary lists.
#include <plist/plist.h>

#include <cstdint>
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

// The memory a decoded list takes, counted as values are made: what the readers refuse to exceed
// and the writers refuse to write. A file of a few megabytes may name one value millions of times
// (a binary list's references, an XML list of `<true/>`), each becoming a value of its own; such a
// file reads as damaged instead of taking hundreds of megabytes.
inline constexpr std::uint64_t kMaximumDecodedSize = 16ull << 20;
struct DecodedSize {
    // Every value, whatever it holds; a string's or data's bytes on top (a short string lives
    // inside its value); each dictionary entry adds its node and its key.
    static constexpr std::uint64_t kValue = sizeof(Value);
    static constexpr std::uint64_t kEntry = 48;
    static std::uint64_t string(std::uint64_t length) { return kValue + (length > 15 ? length + 1 : 0); }
    static std::uint64_t data(std::uint64_t length) { return kValue + length; }
    static std::uint64_t entry(std::uint64_t keyLength) { return kEntry + string(keyLength); }
};
// What a reader may still make of kMaximumDecodedSize as it makes values.
class DecodedSizeBudget {
public:
    // Takes `bytes` from what is left; false, taking nothing, when less is left.
    bool charge(std::uint64_t bytes) {
        if (bytes > left_) return false;
        left_ -= bytes;
        return true;
    }
    std::uint64_t left() const { return left_; }

private:
    std::uint64_t left_ = kMaximumDecodedSize;
};
// Why a reader refuses a list whose values would take more.
inline constexpr const char* kValuesTooLarge = "the values take more memory than a property list may";
// The size the readers count for the value a libplist node reads back as; stops counting past
// `limit`.
std::uint64_t decodedSizeOfNode(plist_t node, std::uint64_t limit = kMaximumDecodedSize);

bool isBinary(const Data& data);
// Reads a binary property list ("bplist00") with every offset, reference, length and string
// checked: no cycles, no nesting deeper than kMaxDepth, no more than kMaximumDecodedSize of values
// however often the file refers to the same object. Dates keep their stored seconds exactly; a UID
// reads as {"CF$UID": n}. Errors are code 3840 of the Cocoa error domain.
Result<Value> readBinary(const Data& data);

// Serializes with libplist; nil when libplist produced nothing. Callers check the node's decoded
// size first (decodedSizeOfNode): nothing is written that the readers would refuse.
std::optional<Data> writeBinary(plist_t node);
// Whether a string can be stored: valid UTF-8 without NUL; for XML also without the control
// characters XML 1.0 forbids.
bool isValidUTF8(std::string_view text, bool forXML);
// A date node for seconds since 2001 (kept to the microsecond), or nullptr outside libplist's
// 32-bit range.
plist_t newDate(double secondsSinceReferenceDate);

}  // namespace ns::plist_internal
