#pragma once
// ns::PropertyListSerialization: property lists (XML and binary) to and from ns::Value.
// Keeps of the original: dictionaries (string keys), arrays, strings, integers, reals, booleans,
// dates (seconds since 2001) and data; the format is detected when reading; unreadable input is an
// error of the Cocoa error domain, code 3840; a value that no property list can hold (null, an
// object) is error 3851 when writing.
// Differs: lists are written by libplist; binary lists are read by our own strict reader (libplist's
// aborts on some damaged input) and XML lists strictly with libxml2 (a malformed date or number is
// an error, not a default value). Dates written are limited to what libplist keeps: whole seconds
// in XML, microseconds in binary, and 2^31 seconds around 2001, 1932-12-13 to 2069-01-19 (a date outside
// is an error). Nesting deeper than 512 levels is an error. A keyed-archive UID read from a binary
// list becomes the dictionary {"CF$UID": n}.
// Left out: the old text format, JSON input, mutability options, streams.
// Thread-safe.
#include <cstdint>
#include <string_view>

#include "platform/foundation/Result.h"
#include "platform/foundation/Value.h"

namespace ns {

inline constexpr std::int64_t kPropertyListWriteInvalidError = 3851;

enum class PropertyListFormat { XML, Binary };

class PropertyListSerialization {
public:
    // The property list in the bytes; `format`, when given, receives the format found.
    static Result<Value> propertyListWithData(const Data& data, PropertyListFormat* format = nullptr);
    // The property list of a file; a missing file is error 4, unreadable contents error 3840.
    // A file longer than FileManager::kMaximumContentsLength reads as missing.
    static Result<Value> propertyListWithContentsOfFile(std::string_view path, PropertyListFormat* format = nullptr);
    // The same for a file the program keeps, which it never writes longer than `maximumLength`: a
    // longer one is not read, fails with 263 and goes aside below the home
    // (FileManager::contentsOfFileAtPath).
    static Result<Value> propertyListWithContentsOfFile(std::string_view path, std::uint64_t maximumLength,
                                                        PropertyListFormat* format = nullptr);
    static Result<Data> dataWithPropertyList(const Value& plist, PropertyListFormat format);
    // Whether the value can be written as a property list (no null, no object, dates in range).
    static bool propertyListIsValid(const Value& plist);
    // The latest date a property list holds, in seconds since 2001: 2069-01-19 03:14:07 UTC.
    static constexpr double kLatestDate = 2147483647.0;
};

}  // namespace ns
