#pragma once
// The names of the keyed archive format shared by ns::KeyedArchiver and ns::KeyedUnarchiver.
#include <cstdint>

namespace ns::keyed_archive {

inline constexpr const char* kArchiverKey = "$archiver";
inline constexpr const char* kArchiverName = "ns::KeyedArchiver";
inline constexpr const char* kVersionKey = "$version";
inline constexpr std::uint64_t kVersion = 1;
inline constexpr const char* kTopKey = "$top";
inline constexpr const char* kObjectsKey = "$objects";
inline constexpr const char* kClassKey = "$class";
inline constexpr const char* kFieldsKey = "$fields";
inline constexpr const char* kNullTag = "$null";
inline constexpr const char* kDateTag = "$date";
inline constexpr const char* kDictionaryTag = "$dict";
inline constexpr const char* kURLTag = "$url";

// Nesting deeper than this, counting objects inside objects and values inside values, is refused,
// so that a damaged or hostile archive cannot exhaust the stack through a chain of references.
inline constexpr int kMaxDepth = 1024;

}  // namespace ns::keyed_archive
