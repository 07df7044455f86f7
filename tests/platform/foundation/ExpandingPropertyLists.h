#pragma once
// Well-formed property lists of a given length that name far more values than their bytes hold,
// for the tests of what reading them costs (unit tests and the program's).
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/foundation/Value.h"

namespace kpltest {

// The bytes of arrayOfReferencesToOneString that are not references.
inline constexpr std::size_t kExpandingListOverhead = 59;

// A binary list of `length` bytes: one array of one-byte references, every one to the same empty
// string.
inline ns::Data arrayOfReferencesToOneString(std::size_t length) {
    const std::uint64_t count = length - kExpandingListOverhead;
    auto bigEndian = [](std::string& out, std::uint64_t value, int bytes) {
        for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
    };
    std::string out = "bplist00";
    const std::uint64_t stringOffset = out.size();
    out.push_back('\x50');
    const std::uint64_t arrayOffset = out.size();
    out.push_back('\xAF');
    out.push_back('\x13');
    bigEndian(out, count, 8);
    out.append(count, '\0');
    const std::uint64_t table = out.size();
    bigEndian(out, stringOffset, 4);
    bigEndian(out, arrayOffset, 4);
    out.append(6, '\0');
    out.push_back(4);  // offsets of 4 bytes
    out.push_back(1);  // references of 1 byte
    bigEndian(out, 2, 8);
    bigEndian(out, 1, 8);
    bigEndian(out, table, 8);
    return ns::Data(out.begin(), out.end());
}

// An XML list of about `length` bytes: one array of <true/> elements.
inline ns::Data xmlArrayOfTrue(std::size_t length) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<array>\n";
    const std::string tail = "</array>\n</plist>\n";
    while (out.size() + 8 + tail.size() <= length) out += "<true/>\n";
    out += tail;
    return ns::Data(out.begin(), out.end());
}

}  // namespace kpltest
