#include "Classes/Models/News/KPLNews.h"

#include <cmath>
#include <limits>

#include "Classes/operations/KPLFeedDateReader.h"
#include "Classes/operations/KPLFeedNodeReader.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/ClassRegistry.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/xml/Node.h"

namespace {
ns::ClassRegistrar<KPLNews> registrar;

// The text of the last direct child element of that name; nil when there is none.
using KPLFeedNodeReader::lastChildText;

// Day keys of a run of dates: seconds from the reference date to the start of each date's day in the
// device's calendar, as a 32-bit integer (days too far from 2001 to fit saturate rather than wrap).
// News of a page come a few days at a time, so the calendar is asked once per day: dates are told
// apart by their wall-clock day in the calendar's zone, which needs only the zone's offset.
class DayKeys {
public:
    std::int32_t keyOf(const std::optional<ns::Date>& date) {
        if (!date) return -1;
        const double local = date->timeIntervalSinceReferenceDate() + zone_.secondsFromGMT(*date);
        const double localDay = std::floor(local / 86400);
        if (lastLocalDay_ && *lastLocalDay_ == localDay) return key_;
        const auto units = ns::kCalendarUnitEra | ns::kCalendarUnitYear | ns::kCalendarUnitMonth |
                           ns::kCalendarUnitDay | ns::kCalendarUnitCalendar | ns::kCalendarUnitTimeZone;
        const auto day = calendar_.dateFromComponents(calendar_.components(units, *date));
        if (!day) {
            lastLocalDay_.reset();
            return -1;
        }
        lastLocalDay_ = localDay;
        key_ = truncated(*day);
        return key_;
    }

private:
    static std::int32_t truncated(ns::Date day);

    const ns::Calendar calendar_ = ns::Calendar::currentCalendar();
    const ns::TimeZone zone_ = calendar_.timeZone();
    std::optional<double> lastLocalDay_;
    std::int32_t key_ = -1;
};

std::int32_t DayKeys::truncated(ns::Date day) {
    const double seconds = std::trunc(day.timeIntervalSinceReferenceDate());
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
    auto news = std::make_shared<KPLNews>();

    auto code = lastChildText(*node, "id");
    news->code_ = (code && !code->empty()) ? std::move(code) : std::optional<std::string>("-1");

    if (auto title = lastChildText(*node, "title")) news->title_ = ns::trimmingWhitespaceAndNewlines(*title);
    if (auto abstract = lastChildText(*node, "abstract")) {
        news->shortDescription_ = ns::trimmingWhitespaceAndNewlines(*abstract);
    }
    if (auto thumbnail = lastChildText(*node, "thumb2"); thumbnail && ns::hasPrefix(*thumbnail, "http")) {
        news->thumbnailURL_ = ns::URL::withString(*thumbnail);
    }
    if (auto date = lastChildText(*node, "date")) news->date_ = kplprivate_dateFromAPINodeContent_(*date);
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
