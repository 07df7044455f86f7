#pragma once
// KPLNewsGroup: one day group of a news list: the day key and the news of that day, in feed order.
// A list of pages is a vector of groups in feed order; lists read a group only through its key and
// its content (the two entries "KPLNewsGroupKey" and "KPLNewsGroupContent").
#include <cstdint>
#include <memory>
#include <vector>

class KPLNews;

inline constexpr const char* KPLNewsGroupKey = "KPLNewsGroupKey";
inline constexpr const char* KPLNewsGroupContent = "KPLNewsGroupContent";

struct KPLNewsGroup {
    // Whole seconds from the reference date (1 January 2001 UTC) to the start of the news' day in
    // the device's calendar and time zone; -1 for news without a date.
    std::int32_t key = -1;
    std::vector<std::shared_ptr<KPLNews>> content;
};

using KPLNewsGroups = std::vector<KPLNewsGroup>;
