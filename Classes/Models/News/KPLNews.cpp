#include "Classes/Models/News/KPLNews.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Classes/operations/KPLFeedDateReader.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/ClassRegistry.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/xml/ChildElementCursor.h"

namespace {
ns::ClassRegistrar<KPLNews> registrar;

// Day keys of a run of dates: seconds from the reference date to the start of each date's day in the
// device's calendar, as a 32-bit integer (days too far from 2001 to fit saturate rather than wrap).
// News of a page come a few days at a time, so the zone is asked about each day once: the instants
// of the day last keyed give its key without any lookup. A day whose zone offset holds from two days
// before it to two days after starts at its wall-clock midnight less that offset; a day near a change
// of offset, or outside the years 1900-2999, is composed by the calendar (where the calendar's rules
// for skipped and repeated hours, and its Julian years, apply).
class DayKeys {
public:
    std::int32_t keyOf(const std::optional<ns::Date>& date) {
        if (!date) return -1;
        const double seconds = date->timeIntervalSinceReferenceDate();
        if (seconds >= dayStart_ && seconds < dayEnd_) return key_;
        const std::optional<int> known = knownOffset(seconds);
        const int offset = known ? *known : zone_.secondsFromGMT(*date);
        const double localDay = std::floor((seconds + offset) / kSecondsPerDay);
        if (lastLocalDay_ && *lastLocalDay_ == localDay) return key_;
        dayStart_ = std::numeric_limits<double>::infinity();
        dayEnd_ = -dayStart_;
        if (auto start = startOfDay(localDay, offset)) {
            dayStart_ = *start;
            dayEnd_ = *start + kSecondsPerDay;
            key_ = truncated(*start);
        } else if (auto day = calendarDay(*date)) {
            key_ = truncated(*day);
        } else {
            lastLocalDay_.reset();
            return -1;
        }
        lastLocalDay_ = localDay;
        return key_;
    }

private:
    static constexpr double kSecondsPerDay = 86400;
    // Days from the reference date to 1 January 1900 and to 31 December 2999.
    static constexpr double kFirstDay = -36890;
    static constexpr double kLastDay = 364876;

    // The instant of the day's wall-clock midnight when the zone keeps `offset` around the day.
    std::optional<double> startOfDay(double localDay, int offset) {
        if (!(localDay >= kFirstDay && localDay <= kLastDay)) return std::nullopt;
        const double midnight = localDay * kSecondsPerDay;
        if (!keepsOffset(midnight - 2 * kSecondsPerDay, midnight + 3 * kSecondsPerDay, offset)) return std::nullopt;
        return midnight - offset;
    }

    // The offset at an instant where the zone is known to keep one.
    std::optional<int> knownOffset(double seconds) const {
        if (steadyOffset_ && seconds >= steadyFrom_ && seconds <= steadyTo_) return steadyOffset_;
        return std::nullopt;
    }

    // Whether the zone keeps `offset` from one instant to the other, a few days apart: its offsets at
    // the two ends agree (no two changes of offset come that close). The span the zone is known to
    // keep grows with each such answer, so the next day, which overlaps it, asks only about its new end.
    bool keepsOffset(double from, double to, int offset) {
        const bool overlaps = steadyOffset_ == offset && from <= steadyTo_ && to >= steadyFrom_;
        if (!(overlaps && from >= steadyFrom_) && zone_.secondsFromGMT(ns::Date(from)) != offset) return false;
        if (!(overlaps && to <= steadyTo_) && zone_.secondsFromGMT(ns::Date(to)) != offset) return false;
        if (overlaps) {
            steadyFrom_ = std::min(steadyFrom_, from);
            steadyTo_ = std::max(steadyTo_, to);
        } else {
            steadyOffset_ = offset;
            steadyFrom_ = from;
            steadyTo_ = to;
        }
        return true;
    }

    // The start of the date's day as the calendar composes it from the date's era, year, month and day.
    std::optional<ns::Date> calendarDay(ns::Date date) {
        if (!calendar_) calendar_.emplace(zone_, ns::Locale::currentLocale());
        const auto units = ns::kCalendarUnitEra | ns::kCalendarUnitYear | ns::kCalendarUnitMonth | ns::kCalendarUnitDay |
                           ns::kCalendarUnitCalendar | ns::kCalendarUnitTimeZone;
        return calendar_->dateFromComponents(calendar_->components(units, date));
    }

    static std::int32_t truncated(double seconds);
    static std::int32_t truncated(ns::Date day) { return truncated(day.timeIntervalSinceReferenceDate()); }

    const ns::TimeZone zone_ = ns::TimeZone::defaultTimeZone();
    std::optional<ns::Calendar> calendar_;
    // The instants of the day keyed last when its start came from the zone's offset (else empty).
    double dayStart_ = std::numeric_limits<double>::infinity();
    double dayEnd_ = -std::numeric_limits<double>::infinity();
    std::optional<double> lastLocalDay_;
    std::int32_t key_ = -1;
    // The instants over which the zone is known to keep `steadyOffset_`.
    std::optional<int> steadyOffset_;
    double steadyFrom_ = 0;
    double steadyTo_ = 0;
};

std::int32_t DayKeys::truncated(double day) {
    const double seconds = std::trunc(day);
    if (std::isnan(seconds)) return -1;
    if (seconds <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    if (seconds >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(seconds);
}

// The integer at the start of the text, as the platform reads it: leading blanks, an optional sign,
// then digits; 0 when there are none. Saturates instead of overflowing.
int leadingInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > std::numeric_limits<int>::max()) {
            return negative ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
        }
    }
    return static_cast<int>(negative ? -value : value);
}
}  // namespace

std::shared_ptr<KPLNews> KPLNews::initWithAPINode(const std::optional<xml::Node>& node) {
    if (!node) return nullptr;
    // One pass over the children, remembering the last element of each field's name.
    std::optional<xml::ChildElementCursor> id, title, abstract, thumbnail, date;
    for (xml::ChildElementCursor child(*node); !child.atEnd(); child.next()) {
        if (child.hasName("id")) id = child;
        else if (child.hasName("title")) title = child;
        else if (child.hasName("abstract")) abstract = child;
        else if (child.hasName("thumb2")) thumbnail = child;
        else if (child.hasName("date")) date = child;
    }

    auto news = std::make_shared<KPLNews>();
    std::string scratch;
    const std::string_view code = id ? id->text(scratch) : std::string_view();
    news->code_ = code.empty() ? std::string("-1") : std::string(code);
    if (title) news->title_ = ns::trimmingWhitespaceAndNewlines(title->text(scratch));
    if (abstract) news->shortDescription_ = ns::trimmingWhitespaceAndNewlines(abstract->text(scratch));
    if (thumbnail) {
        if (const std::string_view text = thumbnail->text(scratch); ns::hasPrefix(text, "http")) {
            news->thumbnailURL_ = ns::URL::withString(text);
        }
    }
    if (date) news->date_ = kplprivate_dateFromAPINodeContent_(date->text(scratch));
    return news;
}

std::optional<ns::Date> KPLNews::kplprivate_dateFromAPINodeContent_(std::string_view text) {
    return KPLFeedDateReader::dateRemovingColons(text);
}

bool KPLNews::hasSameCodeOfNews(const KPLNews* news) const {
    return news && code_ && news->code_ && *code_ == *news->code_;
}

std::size_t KPLNews::indexInNewsArray(const NewsArray& array) const {
    for (std::size_t i = 0; i < array.size(); ++i) {
        if (hasSameCodeOfNews(array[i].get())) return i;
    }
    return KPLNewsNotFound;
}

int KPLNews::numericalCode() const {
    const std::string_view code = code_ ? std::string_view(*code_) : std::string_view();
    const auto dash = code.rfind('-');
    return leadingInteger(dash == std::string_view::npos ? code : code.substr(dash + 1));
}

std::string KPLNews::domainInCode() const {
    const std::string code = code_.value_or("");
    return code.substr(0, code.find('-'));
}

KPLNewsGroups KPLNews::groupByDate(const NewsArray& news) {
    KPLNewsGroups groups;
    DayKeys dayKeys;
    for (const auto& item : news) {
        if (!item) continue;
        const std::int32_t key = dayKeys.keyOf(item->date());
        if (!groups.empty() && groups.back().key == key) {
            groups.back().content.push_back(item);
        } else {
            groups.push_back(KPLNewsGroup{key, {item}});
        }
    }
    return groups;
}

std::optional<KPLNewsGroups> KPLNews::mergeGroupedNewsByDate(const std::optional<KPLNewsGroups>& groups,
                                                             const std::optional<KPLNewsGroups>& anotherGroup) {
    const bool noOld = !groups || groups->empty();
    const bool noNew = !anotherGroup || anotherGroup->empty();
    if (noOld && noNew) return std::nullopt;
    if (noOld) return anotherGroup;
    if (noNew) return groups;

    KPLNewsGroups result(groups->begin(), groups->end());
    const KPLNewsGroup& first = anotherGroup->front();
    if (result.back().key == first.key) {
        NewsArray joined = result.back().content;
        joined.insert(joined.end(), first.content.begin(), first.content.end());
        result.back().content = removeDuplicatesFromNewsArray(joined);
        result.insert(result.end(), anotherGroup->begin() + 1, anotherGroup->end());
    } else {
        result.insert(result.end(), anotherGroup->begin(), anotherGroup->end());
    }
    return result;
}

KPLNews::NewsArray KPLNews::removeDuplicatesFromNewsArray(const NewsArray& news) {
    if (news.size() <= 1) return news;
    std::vector<bool> marked(news.size(), false);
    for (std::size_t i = 0; i < news.size(); ++i) {
        if (marked[i] || !news[i]) continue;
        for (std::size_t j = i + 1; j < news.size(); ++j) {
            if (!marked[j] && news[i]->hasSameCodeOfNews(news[j].get())) marked[j] = true;
        }
    }
    NewsArray result;
    result.reserve(news.size());
    for (std::size_t i = 0; i < news.size(); ++i) {
        if (!marked[i]) result.push_back(news[i]);
    }
    return result;
}

void KPLNews::encodeWithCoder(ns::KeyedArchiver& coder) const {
    coder.encodeObject(code_, "code");
    coder.encodeObject(date_, "date");
    coder.encodeObject(title_, "title");
    coder.encodeObject(shortDescription_, "shortDescription");
    coder.encodeURL(thumbnailURL_, "thumbnailURL");
}

bool KPLNews::initWithCoder(ns::KeyedUnarchiver& coder) {
    code_ = coder.decodeString("code");
    date_ = coder.decodeDate("date");
    title_ = coder.decodeString("title");
    shortDescription_ = coder.decodeString("shortDescription");
    thumbnailURL_ = coder.decodeURL("thumbnailURL");
    return true;
}
