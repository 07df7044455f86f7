// Pages of the articles feed decoded as recorded: every news fixture and the demo server's lists,
// field by field with their day groups, in a zone that keeps its offset over the pages' days and in
// one that changes it among them, and fields that come in odd shapes. Day keys around every kind of
// change of a zone's offset against the calendar's own start of day; the last-child reader against
// the document layer's element lists.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

#include "Classes/operations/KPLFeedNodeReader.h"
#include "Classes/operations/KPLNewsListOperation.h"
#include "platform/foundation/Calendar.h"
#include "platform/xml/Document.h"
#include "testing/SourcePaths.h"
#include "testing/TestEnvironment.h"

namespace kpl_news_list_decoded_feeds_tests {
namespace {

// Turns a decode result into plain text, so recorded files and both sides of a comparison can be
// matched as strings. Each article takes one line with code, title, abstract, thumbnail and date,
// then each group takes one line with its key and the codes in it.
std::string described(const std::optional<KPLNews::NewsArray>& news, const std::optional<KPLNewsGroups>& groups) {
    std::ostringstream out;
    // Dates print as seconds, and the stream's usual six digits would turn 389896200 into
    // 3.89896e+08 and hide differences of minutes. Seventeen digits keep every double distinct.
    out.precision(17);
    // The quotes keep an empty string (\"\") apart from a field that was not set (nil).
    auto text = [](const std::optional<std::string>& s) { return s ? "\"" + *s + "\"" : std::string("nil"); };
    // An unset list is written out as such, while a set but empty one adds nothing, so the two do
    // not read alike.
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

// Runs a new operation on the data. The data must be set before start, and the results are read as
// soon as start returns, so this relies on the decoding being finished by then.
std::string decoded(const ns::Data& data) {
    auto operation = std::make_shared<KPLNewsListOperation>();
    operation->setXMLData(data);
    operation->start();
    return described(operation->ungroupedNews(), operation->groupedNews());
}

ns::Data contents(const std::filesystem::path& path) {
    // Binary mode keeps the bytes as they are on disk, with no line ending conversion. A file that
    // cannot be opened reads as empty data, so a feed without its record fails the comparison
    // instead of stopping the run.
    std::ifstream in(path, std::ios::binary);
    return ns::Data(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string text(const std::filesystem::path& path) {
    const ns::Data data = contents(path);
    return std::string(data.begin(), data.end());
}

// The feeds whose decoding is recorded, each with its record under tests/fixtures/news/decoded.
std::vector<std::pair<std::filesystem::path, std::filesystem::path>> recordedFeeds() {
    const std::filesystem::path fixtures = ::testing::fixturesDir();
    const std::filesystem::path records = fixtures / "news" / "decoded";
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> feeds;
    // Pairs each XML file directly in the folder with a record named after its stem. The prefix
    // keeps demo feeds apart from fixtures of the same name: page.xml goes with page.txt as a
    // fixture and with demo-page.txt as a demo feed. The two fixture folders share the empty
    // prefix, so their stems must differ.
    auto add = [&](const std::filesystem::path& folder, const std::string& prefix) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().extension() != ".xml") continue;
            feeds.emplace_back(entry.path(), records / (prefix + entry.path().stem().string() + ".txt"));
        }
    };
    add(fixtures / "news", "");
    add(fixtures / "newslists", "");
    add(::testing::sourceDir() + "/resources/demo-feeds/articles", "demo-");
    // Directory iteration has no set order; sorting by feed path makes failures come out in the
    // same order on each run.
    std::sort(feeds.begin(), feeds.end());
    return feeds;
}

// The feed decoded in the two zones, as its record holds it.
std::string decodedInBothZones(const ns::Data& data) {
    std::string out;
    for (const char* zone : {"Europe/Rome", "America/Sao_Paulo"}) {
        // Must come before the decoding, because the day keys depend on the default zone. The
        // dates themselves are instants and read the same under both headings. The last zone of
        // the list stays set on return.
        ns::TimeZone::setDefaultTimeZone(*ns::TimeZone::withName(zone));
        out += std::string("# ") + zone + "\n" + decoded(data);
    }
    return out;
}

// The calendar's start of the date's day, the definition the day keys follow.
std::int32_t calendarDayKey(const std::optional<ns::Date>& date) {
    // -1 is the key for having no day: no date, no day composed by the calendar, or a day that is
    // not a number.
    if (!date) return -1;
    const ns::Calendar calendar = ns::Calendar::currentCalendar();
    // Hour, minute and second are left out, so composing the components again gives the start of
    // the day. In Rome 389896200 (18:30 on 10 May 2013) becomes 389829600, which is 66600 seconds
    // or 18.5 hours earlier.
    const auto units = ns::kCalendarUnitEra | ns::kCalendarUnitYear | ns::kCalendarUnitMonth | ns::kCalendarUnitDay |
                       ns::kCalendarUnitCalendar | ns::kCalendarUnitTimeZone;
    const auto day = calendar.dateFromComponents(calendar.components(units, *date));
    if (!day) return -1;
    const double seconds = std::trunc(day->timeIntervalSinceReferenceDate());
    // NaN has to be caught before the range checks: it compares false with both limits and would
    // reach the cast, which is undefined for it.
    if (std::isnan(seconds)) return -1;
    // Days outside the 32-bit range take the nearest limit, since casting them would be undefined.
    // The range runs from December 1932 to January 2069, so neighbouring dates before or after it
    // share one key and fall into one group.
    if (seconds <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    if (seconds >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(seconds);
}

// Builds the expected groups by comparing each key with the last group alone. The order of the
// news is kept, and a day that comes back later opens a new group: keys A, A, B, A give three
// groups.
KPLNewsGroups calendarGroups(const KPLNews::NewsArray& news) {
    KPLNewsGroups groups;
    for (const auto& item : news) {
        const std::int32_t key = calendarDayKey(item->date());
        if (!groups.empty() && groups.back().key == key) groups.back().content.push_back(item);
        else groups.push_back(KPLNewsGroup{key, {item}});
    }
    return groups;
}

class KPLNewsListDecodedFeedsTests : public testing::TestEnvironment {};

TEST_F(KPLNewsListDecodedFeedsTests, EveryFeedDecodesAsRecorded) {
    const auto feeds = recordedFeeds();
    // Guards against a wrong or emptied folder, where the loop below would compare little or
    // nothing and still pass.
    ASSERT_GE(feeds.size(), 15u);
    for (const auto& [feed, record] : feeds) {
        EXPECT_EQ(decodedInBothZones(contents(feed)), text(record)) << feed;
    }
}

TEST_F(KPLNewsListDecodedFeedsTests, OddFieldsDecodeAsRecorded) {
    // Each article shows one way a field may come; decoded one by one, so every day key is worked
    // out afresh (Europe/Rome).
    const std::pair<std::string, std::string> cases[] = {
        {"<id>a</id><id></id>",
         "\"-1\" nil nil nil nil\n-1: \"-1\"\n"},
        {"<id><![CDATA[news-1]]></id><title>  <![CDATA[ two ]]> runs </title>",
         "\"news-1\" \"two  runs\" nil nil nil\n-1: \"news-1\"\n"},
        {"<title>A <b>bold</b> title</title><abstract>\n\t\u3000 wide blanks \u2028</abstract>",
         "\"-1\" \"A bold title\" \"wide blanks\" nil nil\n-1: \"-1\"\n"},
        {"<x:title xmlns:x=\"urn:x\">prefixed</x:title><title xmlns=\"urn:y\">in a default namespace</title>",
         "\"-1\" \"in a default namespace\" nil nil nil\n-1: \"-1\"\n"},
        {"<thumb2>http://a.example.net/x y.jpg</thumb2>",
         "\"-1\" nil nil nil nil\n-1: \"-1\"\n"},
        {"<thumb2>https://[::1]:8080/a?b#c</thumb2>",
         "\"-1\" nil nil https://[::1]:8080/a?b#c nil\n-1: \"-1\"\n"},
        {"<thumb2>httpfoo</thumb2>",
         "\"-1\" nil nil httpfoo nil\n-1: \"-1\"\n"},
        {"<thumb2>http://a.example.net/%zz</thumb2>",
         "\"-1\" nil nil nil nil\n-1: \"-1\"\n"},
        {"<thumb2></thumb2><thumb2>http://b.example.net/</thumb2>",
         "\"-1\" nil nil http://b.example.net/ nil\n-1: \"-1\"\n"},
        {"<date>2013-05-10T18:30:00+02:00</date>",
         "\"-1\" nil nil nil 389896200\n389829600: \"-1\"\n"},
        {"<date>2013-05-10T18:30:00-09:30</date>",
         "\"-1\" nil nil nil 389937600\n389916000: \"-1\"\n"},
        {"<date>2013-05-10T183000+0200</date>",
         "\"-1\" nil nil nil 389896200\n389829600: \"-1\"\n"},
        {"<date>2013:-05-10T18:30:00+02:00:</date>",
         "\"-1\" nil nil nil 389896200\n389829600: \"-1\"\n"},
        {"<date>2013-05-10T18:30:00+0200x</date>",
         "\"-1\" nil nil nil nil\n-1: \"-1\"\n"},
        {"<date>2013-02-29T18:30:00+02:00</date>",
         "\"-1\" nil nil nil nil\n-1: \"-1\"\n"},
        {"<date>2013-05-10T24:00:00+02:00</date>",
         "\"-1\" nil nil nil nil\n-1: \"-1\"\n"},
        {"<date>1899-12-31T23:30:00+00:00</date>",
         "\"-1\" nil nil nil -3187297800\n-2147483648: \"-1\"\n"},
        {"<date>3000-01-01T00:30:00+00:00</date>",
         "\"-1\" nil nil nil 31525374600\n2147483647: \"-1\"\n"},
        {"<date>1582-10-10T12:00:00+00:00</date>",
         "\"-1\" nil nil nil -13197124800\n-2147483648: \"-1\"\n"},
        {"<date>0001-01-01T12:00:00+00:00</date>",
         "\"-1\" nil nil nil -63114033600\n-2147483648: \"-1\"\n"},
        {"<date>2013-05-10T18:30:00Z</date>",
         "\"-1\" nil nil nil 389903400\n389829600: \"-1\"\n"},
        {"<date>2013-05-10T18:30:00+15:00</date>",
         "\"-1\" nil nil nil 389849400\n389829600: \"-1\"\n"},
        {"<date> 2013-05-10T18:30:00+02:00</date>",
         "\"-1\" nil nil nil 389896200\n389829600: \"-1\"\n"},
        {"<date>2013-05-10T18:30:00+02:00</date><date>2013-05-11T18:30:00+02:00</date>",
         "\"-1\" nil nil nil 389982600\n389916000: \"-1\"\n"},
        {"<date/>",
         "\"-1\" nil nil nil nil\n-1: \"-1\"\n"},
        {"<date><x>2013-05-10T18:30:00</x>+02:00</date>",
         "\"-1\" nil nil nil 389896200\n389829600: \"-1\"\n"},
    };
    for (const auto& [article, expected] : cases) {
        // Nothing but the article varies between cases, so a failure points at that field.
        const std::string feed = "<kpl><articles><article>" + article + "</article></articles></kpl>";
        EXPECT_EQ(decoded(ns::Data(feed.begin(), feed.end())), expected) << article;
    }
}

// Groups the same news twice, with KPLNews::groupByDate and with the calendar, over spans chosen
// so that day starts are not simply 86400 seconds apart.
TEST_F(KPLNewsListDecodedFeedsTests, DayKeysAreTheCalendarsStartsOfDays) {
    struct Span {
        const char* zone;
        double from;  // seconds from the reference date
        double days;
        double step;  // seconds
    };
    const Span spans[] = {
        // Summer time in Rome begins and ends (2013), at 01:00 UTC.
        {"Europe/Rome", 386208000, 6, 1800},
        {"Europe/Rome", 404352000, 6, 1800},
        // Brazil's summer time began at midnight, so that day began at 01:00 (2013-10-20).
        {"America/Sao_Paulo", 403747200, 6, 900},
        // Half an hour of summer time (Lord Howe, October 2013).
        {"Australia/Lord_Howe", 402537600, 6, 900},
        // Samoa skipped 30 December 2011.
        {"Pacific/Apia", 346723200, 5, 3600},
        // The ends of the years 1900-2999, and the Julian calendar's last days.
        {"Europe/Rome", -3187468800.0, 3, 3600},
        {"Europe/Rome", 31525200000.0, 3, 3600},
        {"Europe/Rome", -13198636800.0, 4, 7200},
        {"UTC", -63113817600.0, 2, 7200},
    };
    for (const auto& span : spans) {
        ns::TimeZone::setDefaultTimeZone(*ns::TimeZone::withName(span.zone));
        KPLNews::NewsArray news;
        // Sets the date directly as seconds instead of decoding text, which lets the test use
        // instants that no date string could give.
        auto add = [&](const std::string& code, double seconds) {
            auto item = std::make_shared<KPLNews>();
            item->setCode(code);
            item->setDate(ns::Date(seconds));
            news.push_back(item);
        };
        // Forwards and backwards in time, as pages come newest first.
        for (double t = span.from; t < span.from + span.days * 86400; t += span.step) add(std::to_string(t), t);
        for (double t = span.from + span.days * 86400; t > span.from; t -= span.step) add(std::to_string(t), t);
        // Dates that are no instant of any calendar.
        for (double t : {std::nan(""), std::numeric_limits<double>::infinity(), -1e300}) add("odd", t);
        // Both texts start with the same news lines, so only keys and grouping can differ.
        // Comparing text also lets a NaN date match itself, which comparing the numbers would not.
        EXPECT_EQ(described(news, KPLNews::groupByDate(news)), described(news, calendarGroups(news)))
            << span.zone << " from " << span.from;
    }
}

TEST_F(KPLNewsListDecodedFeedsTests, TheLastChildReaderReadsEveryFixtureElementAsTheDocumentDoes) {
    // Every element of the fixtures, asked for each name among its children.
    std::size_t asked = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(::testing::fixturesDir())) {
        if (entry.path().extension() != ".xml") continue;
        auto document = xml::Document::fromData(contents(entry.path()));
        // A fixture that does not parse has no elements to ask about, so it is passed over.
        if (!document.ok()) continue;
        auto elements = document->nodesForXPath("//*");
        ASSERT_TRUE(elements.ok());
        for (const auto& element : *elements) {
            for (const auto& child : element.children()) {
                // Children can also be text or comments, and only elements can be looked up by
                // name.
                if (!child.isElement()) continue;
                const std::string name = child.name();
                // The name comes from a child of this very element, which is what gives back()
                // below an entry to return.
                const auto all = element.elementsForName(name);
                ++asked;
                EXPECT_EQ(KPLFeedNodeReader::lastChildText(element, name), all.back().stringValue())
                    << entry.path() << " " << name;
                EXPECT_EQ(KPLFeedNodeReader::lastChild(element, name), all.back()) << entry.path() << " " << name;
            }
            // An absent name must give no value at all, not an empty string. This also covers
            // elements without children, which the inner loop passes by.
            EXPECT_FALSE(KPLFeedNodeReader::lastChildText(element, "no-such-child"));
        }
    }
    // With files and nodes skipped above, the test could pass without asking anything; the count
    // rules that out. It counts children, so a name that occurs three times in an element is asked
    // three times.
    EXPECT_GT(asked, 500u);
}

}  // namespace
}  // namespace kpl_news_list_decoded_feeds_tests
