// The one-pass news decoder against the decoder it replaces (kept below as it was: one element
// query per field, the date through a string without colons, the day of each date composed by the
// calendar): the same news, fields and day groups for every articles feed of the tests and the demo
// server, for pages cut short, and for dates around every kind of change of a zone's offset.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

#include "Classes/operations/KPLFeedDateReader.h"
#include "Classes/operations/KPLFeedNodeReader.h"
#include "Classes/operations/KPLNewsListOperation.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/xml/Document.h"
#include "testing/SourcePaths.h"
#include "testing/TestEnvironment.h"

namespace {

namespace previous {

// Keeps a missing child (nullopt) apart from one that is present but empty. Of several children
// with the name the last one counts, even when it is empty and an earlier one is not.
std::optional<std::string> lastChildText(const xml::Node& node, std::string_view name) {
    auto elements = node.elementsForName(name);
    if (elements.empty()) return std::nullopt;
    return elements.back().stringValue();
}

// Drops every colon, wherever it stands, so 2013-05-10T18:30:00+02:00 becomes
// 2013-05-10T183000+0200. Text with stray colons, such as 2013:-05-10T18:30:00+02:00:, therefore
// gives the same date.
std::optional<ns::Date> dateRemovingColons(std::string_view text) {
    const std::string withoutColons = ns::replacingOccurrences(text, ":", "");
    if (auto date = KPLFeedDateReader::dateWithOffset(withoutColons)) return date;
    // Reached only when KPLFeedDateReader gives no date, so the formatter decides about the text
    // that reader does not take.
    ns::DateFormatter formatter;
    // This locale is fixed, so the pattern is read the same way whatever the user's regional
    // settings are.
    formatter.setLocale(ns::Locale("en_US_POSIX"));
    // The time has no separators in the pattern because the colons are already gone from the text.
    formatter.setDateFormat("yyyy-MM-dd'T'HHmmssZZ");
    return formatter.dateFromString(withoutColons);
}

std::shared_ptr<KPLNews> news(const xml::Node& node) {
    auto news = std::make_shared<KPLNews>();
    auto code = lastChildText(node, "id");
    // A missing id and an empty one both become \"-1\". Since the last id counts,
    // <id>a</id><id></id> gives \"-1\" and not \"a\".
    news->setCode((code && !code->empty()) ? std::move(code) : std::optional<std::string>("-1"));
    // A missing title leaves the field unset, while one made only of blanks sets an empty string.
    // The abstract below follows the same rule.
    if (auto title = lastChildText(node, "title")) news->setTitle(ns::trimmingWhitespaceAndNewlines(*title));
    if (auto abstract = lastChildText(node, "abstract")) {
        news->setShortDescription(ns::trimmingWhitespaceAndNewlines(*abstract));
    }
    // Only the first four letters are checked, so https and even httpfoo go on to the URL parser.
    // The text is not trimmed, so a leading blank fails the check and leaves the thumbnail unset.
    if (auto thumbnail = lastChildText(node, "thumb2"); thumbnail && ns::hasPrefix(*thumbnail, "http")) {
        news->setThumbnailURL(ns::URL::withString(*thumbnail));
    }
    if (auto date = lastChildText(node, "date")) news->setDate(dateRemovingColons(*date));
    return news;
}

// Brings a day's start into the 32-bit range of the group keys: the fraction is cut off towards
// zero, values beyond a limit become that limit, and NaN becomes -1. Thus 389829600 stays as it
// is, and a day in 1899 becomes -2147483648.
std::int32_t truncated(ns::Date day) {
    const double seconds = std::trunc(day.timeIntervalSinceReferenceDate());
    // Comes first because NaN fails both comparisons below and would otherwise be cast, which is
    // undefined.
    if (std::isnan(seconds)) return -1;
    if (seconds <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    if (seconds >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(seconds);
}

// Takes the date apart and puts it together again from era, year, month and day alone, which
// leaves the start of its day. No date, or no day from the calendar, gives -1.
std::int32_t dayKey(const std::optional<ns::Date>& date) {
    if (!date) return -1;
    // Taken anew for each date, so no calendar is kept here across a test's change of the default
    // zone.
    const ns::Calendar calendar = ns::Calendar::currentCalendar();
    const auto units = ns::kCalendarUnitEra | ns::kCalendarUnitYear | ns::kCalendarUnitMonth | ns::kCalendarUnitDay |
                       ns::kCalendarUnitCalendar | ns::kCalendarUnitTimeZone;
    const auto day = calendar.dateFromComponents(calendar.components(units, *date));
    return day ? truncated(*day) : -1;
}

// Opens a group whenever the key differs from that of the last group. Earlier groups are not
// searched, so the news keeps its order and one day can appear in several groups if other days lie
// between.
KPLNewsGroups groupByDate(const KPLNews::NewsArray& news) {
    KPLNewsGroups groups;
    for (const auto& item : news) {
        const std::int32_t key = dayKey(item->date());
        if (!groups.empty() && groups.back().key == key) groups.back().content.push_back(item);
        else groups.push_back(KPLNewsGroup{key, {item}});
    }
    return groups;
}

// Both members are set together or left unset together: decode fills them at once or returns an
// empty Page.
struct Page {
    std::optional<KPLNews::NewsArray> news;
    std::optional<KPLNewsGroups> groups;
};

// Empty data, data that does not parse and a page without articles all give an empty Page, which
// described writes as \"no news\" and \"no groups\".
Page decode(const ns::Data& data) {
    if (data.empty()) return {};
    auto document = xml::Document::fromData(data);
    if (!document.ok()) return {};
    // The path is absolute, so only articles directly inside articles under a kpl root are taken.
    auto items = document->nodesForXPath("/kpl/articles/article");
    // A page that parses but holds no article counts as no news, not as an empty list; the two
    // would be described differently.
    if (!items.ok() || items->empty()) return {};
    KPLNews::NewsArray decoded;
    for (const auto& item : *items) decoded.push_back(news(item));
    return {decoded, groupByDate(decoded)};
}

}  // namespace previous

// Both decoders' results go through this one function, so a difference in the text is a difference
// in the decoding.
std::string described(const std::optional<KPLNews::NewsArray>& news, const std::optional<KPLNewsGroups>& groups) {
    std::ostringstream out;
    // Seventeen digits tell any two doubles apart, so dates that differ by the smallest step still
    // give different text.
    out.precision(17);
    // Set fields are quoted, so a title that reads nil cannot be taken for a missing one.
    auto text = [](const std::optional<std::string>& s) { return s ? "\"" + *s + "\"" : std::string("nil"); };
    if (!news) out << "no news\n";
    for (const auto& item : news.value_or(KPLNews::NewsArray{})) {
        out << text(item->code()) << " " << text(item->title()) << " " << text(item->shortDescription()) << " "
            << (item->thumbnailURL() ? item->thumbnailURL()->absoluteString() : "nil") << " ";
        if (item->date()) out << item->date()->timeIntervalSinceReferenceDate() << "\n";
        else out << "nil\n";
    }
    if (!groups) out << "no groups\n";
    for (const auto& group : groups.value_or(KPLNewsGroups{})) {
        out << group.key << ":";
        for (const auto& item : group.content) out << " " << text(item->code());
        out << "\n";
    }
    return out.str();
}

// Creates an operation for each call, so no operation carries results from one page to the next.
std::string decodedNow(const ns::Data& data) {
    auto operation = std::make_shared<KPLNewsListOperation>();
    operation->setXMLData(data);
    operation->start();
    return described(operation->ungroupedNews(), operation->groupedNews());
}

std::string decodedBefore(const ns::Data& data) {
    const auto page = previous::decode(data);
    return described(page.news, page.groups);
}

ns::Data contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return ns::Data(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every XML file under the folders that holds an articles element.
std::vector<std::filesystem::path> articleFeeds() {
    std::vector<std::filesystem::path> feeds;
    for (const auto& folder : {::testing::fixturesDir(), ::testing::sourceDir() + "/resources/demo-feeds"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            if (entry.path().extension() != ".xml") continue;
            const ns::Data data = contents(entry.path());
            // Searches the raw bytes instead of parsing, so feeds with broken XML are kept too and
            // both decoders have to agree on those as well.
            if (std::string_view(reinterpret_cast<const char*>(data.data()), data.size()).find("<articles") !=
                std::string_view::npos) {
                feeds.push_back(entry.path());
            }
        }
    }
    // Puts the feeds in a fixed order, as directory iteration promises none.
    std::sort(feeds.begin(), feeds.end());
    return feeds;
}

class KPLNewsListDecodingComparisonTests : public testing::TestEnvironment {};

TEST_F(KPLNewsListDecodingComparisonTests, EveryArticlesFeedDecodesAsBefore) {
    const auto feeds = articleFeeds();
    // Stops the test if the folders yield too few feeds, since the loops below would otherwise
    // pass with little compared.
    ASSERT_GT(feeds.size(), 100u);
    // The zones lie far apart, so one instant can fall on different days.
    // 2013-05-10T18:30:00+02:00 is 13:30 on 10 May in Sao Paulo but 06:30 on 11 May in Kiritimati,
    // fourteen hours ahead of UTC.
    for (const char* zone : {"Europe/Rome", "America/Sao_Paulo", "Pacific/Kiritimati"}) {
        ns::TimeZone::setDefaultTimeZone(*ns::TimeZone::withName(zone));
        for (const auto& feed : feeds) {
            const ns::Data data = contents(feed);
            EXPECT_EQ(decodedNow(data), decodedBefore(data)) << feed << " in " << zone;
        }
    }
}

TEST_F(KPLNewsListDecodingComparisonTests, PagesCutShortDecodeAsBefore) {
    for (const char* name : {"articles_page_20.xml", "articles_quirks.xml", "articles_invalid_utf8.xml"}) {
        const ns::Data page = contents(::testing::fixturesDir() + "/news/" + name);
        // Cuts at 0, 11, 22 bytes and so on, which lands at many different places within tags and
        // text. The first cut is empty data; the whole page is left to the test above.
        for (std::size_t cut = 0; cut < page.size(); cut += 11) {
            // Iterators move by signed distances, so the unsigned cut is converted explicitly.
            const ns::Data part(page.begin(), page.begin() + static_cast<std::ptrdiff_t>(cut));
            EXPECT_EQ(decodedNow(part), decodedBefore(part)) << name << " cut at " << cut;
        }
    }
}

TEST_F(KPLNewsListDecodingComparisonTests, OddFieldsDecodeAsBefore) {
    // Each article shows one way a field may come; they are decoded one by one, so every group key
    // is worked out afresh.
    const std::vector<std::string> articles = {
        "<id>a</id><id></id>",
        "<id><![CDATA[news-1]]></id><title>  <![CDATA[ two ]]> runs </title>",
        "<title>A <b>bold</b> title</title><abstract>\n\t\u3000 wide blanks \u2028</abstract>",
        "<x:title xmlns:x=\"urn:x\">prefixed</x:title><title xmlns=\"urn:y\">in a default namespace</title>",
        "<thumb2>http://a.example.net/x y.jpg</thumb2>",
        "<thumb2>https://[::1]:8080/a?b#c</thumb2>",
        "<thumb2>httpfoo</thumb2>",
        "<thumb2>http://a.example.net/%zz</thumb2>",
        "<thumb2></thumb2><thumb2>http://b.example.net/</thumb2>",
        "<date>2013-05-10T18:30:00+02:00</date>",
        "<date>2013-05-10T18:30:00-09:30</date>",
        "<date>2013-05-10T183000+0200</date>",
        "<date>2013:-05-10T18:30:00+02:00:</date>",
        "<date>2013-05-10T18:30:00+0200x</date>",
        "<date>2013-02-29T18:30:00+02:00</date>",
        "<date>2013-05-10T24:00:00+02:00</date>",
        "<date>1899-12-31T23:30:00+00:00</date>",
        "<date>3000-01-01T00:30:00+00:00</date>",
        "<date>1582-10-10T12:00:00+00:00</date>",
        "<date>0001-01-01T12:00:00+00:00</date>",
        "<date>2013-05-10T18:30:00Z</date>",
        "<date>2013-05-10T18:30:00+15:00</date>",
        "<date> 2013-05-10T18:30:00+02:00</date>",
        "<date>2013-05-10T18:30:00+02:00</date><date>2013-05-11T18:30:00+02:00</date>",
        "<date/>",
        "<date><x>2013-05-10T18:30:00</x>+02:00</date>",
    };
    // No expected values are listed here: the two decoders only have to agree, including on the
    // cases where neither a date nor a URL comes out.
    for (const std::string& article : articles) {
        const std::string feed = "<kpl><articles><article>" + article + "</article></articles></kpl>";
        const ns::Data data(feed.begin(), feed.end());
        EXPECT_EQ(decodedNow(data), decodedBefore(data)) << article;
    }
}

TEST_F(KPLNewsListDecodingComparisonTests, DayGroupsAroundChangesOfOffsetAsBefore) {
    struct Span {
        const char* zone;
        double from;  // seconds from the reference date
        double days;
        double step;  // seconds
    };
    const std::vector<Span> spans = {
        // Summer time in Rome begins and ends (2013), at 01:00 UTC.
        {"Europe/Rome", 386208000, 6, 1800},
        {"Europe/Rome", 404352000, 6, 1800},
        // Brazil's summer time began at midnight, so that day began at 01:00 (2013-10-20).
        {"America/Sao_Paulo", 403747200, 6, 900},
        // Half an hour of summer time (Lord Howe, October 2013).
        {"Australia/Lord_Howe", 402537600, 6, 900},
        // Samoa skipped 30 December 2011.
        {"Pacific/Apia", 346723200, 5, 3600},
        // The ends of the years the quick path takes, and the Julian calendar's last days.
        {"Europe/Rome", -3187468800.0, 3, 3600},
        {"Europe/Rome", 31525200000.0, 3, 3600},
        {"Europe/Rome", -13198636800.0, 4, 7200},
        {"UTC", -63113817600.0, 2, 7200},
    };
    for (const auto& span : spans) {
        // Set before either grouping runs, because both take the start of a day from the default
        // zone.
        ns::TimeZone::setDefaultTimeZone(*ns::TimeZone::withName(span.zone));
        KPLNews::NewsArray news;
        // The end of the span is left out: six days in steps of 900 seconds give 576 dates, the
        // last one 900 seconds before the end.
        for (double t = span.from; t < span.from + span.days * 86400; t += span.step) {
            auto item = std::make_shared<KPLNews>();
            // Whole seconds make short codes for the failure text. The cast is defined for the
            // finite values of this loop but not for NaN or infinity, so the dates below get a
            // fixed code.
            item->setCode(std::to_string(static_cast<long long>(t)));
            item->setDate(ns::Date(t));
            news.push_back(item);
        }
        // A few dates that are no instant of any calendar.
        for (double t : {std::nan(""), std::numeric_limits<double>::infinity(), -1e300}) {
            auto item = std::make_shared<KPLNews>();
            item->setCode("odd");
            item->setDate(ns::Date(t));
            news.push_back(item);
        }
        // The same list goes to both groupings and its news lines are equal on both sides, so a
        // mismatch lies in a key or in where a group begins. As text, a NaN date also equals
        // itself.
        EXPECT_EQ(described(news, KPLNews::groupByDate(news)), described(news, previous::groupByDate(news))) << span.zone
                                                                                                            << " from "
                                                                                                            << span.from;
    }
}

TEST_F(KPLNewsListDecodingComparisonTests, TheLastChildReaderReadsEveryFeedElementAsBefore) {
    // Every element of the fixtures, asked for each name among its children.
    std::size_t asked = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(::testing::fixturesDir())) {
        if (entry.path().extension() != ".xml") continue;
        auto document = xml::Document::fromData(contents(entry.path()));
        if (!document.ok()) continue;
        auto elements = document->nodesForXPath("//*");
        ASSERT_TRUE(elements.ok());
        for (const auto& element : *elements) {
            for (const auto& child : element.children()) {
                // Text and comments among the children are passed over, as the readers look up
                // elements by name.
                if (!child.isElement()) continue;
                const std::string name = child.name();
                ++asked;
                // Both sides are optionals, so a missing value on one side and an empty text on
                // the other count as different.
                EXPECT_EQ(KPLFeedNodeReader::lastChildText(element, name), previous::lastChildText(element, name))
                    << entry.path() << " " << name;
                // The list returned by elementsForName is a temporary that lives until the end of
                // the whole expression, so its last entry can still be compared here.
                EXPECT_EQ(KPLFeedNodeReader::lastChild(element, name), element.elementsForName(name).back())
                    << entry.path() << " " << name;
            }
            // Asked of each element, including those without children, for which the loop above
            // checks nothing.
            EXPECT_FALSE(KPLFeedNodeReader::lastChildText(element, "no-such-child"));
        }
    }
    // Makes sure that enough lookups took place, since unparsed files and skipped nodes could
    // otherwise leave the test passing on nothing.
    EXPECT_GT(asked, 500u);
}

}  // namespace
