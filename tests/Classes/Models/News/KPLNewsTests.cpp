/*
 * Checks how news items are sorted into days, how a further page is joined to the days already
 * shown, and how items are identified, cleared of repeats and archived. Items are mostly built by
 * hand from a code and a date, grouped or merged, and then reduced to keys and codes for
 * comparison. One test instead sends two feed fixtures through KPLNewsListOperation and merges the
 * results. Day keys and dates are seconds since 1 January 2001 UTC, and a key is the local
 * midnight that starts the day.
 */
#include "Classes/Models/News/KPLNews.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "Classes/operations/KPLNewsListOperation.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "testing/TestEnvironment.h"
#include "testing/SourcePaths.h"

namespace kpl_news_tests {
namespace {

std::shared_ptr<KPLNews> news(std::optional<std::string> code, std::optional<ns::Date> date = std::nullopt) {
    auto item = std::make_shared<KPLNews>();
    item->setCode(std::move(code));
    item->setDate(date);
    return item;
}

// Noon of a day of May 2013 in Europe/Rome (10:00 UTC), and that day's group key.
ns::Date mayNoon(int day) { return ns::Date(390045600.0 + (day - 12) * 86400.0); }
// Midnight of 12 May in Rome is 22:00 UTC on the 11th, so the key is 390002400, 43200 seconds
// before that day's noon. Steps of 86400 are right only because the clocks don't change in May.
std::int32_t mayKey(int day) { return 390002400 + (day - 12) * 86400; }

// A missing code is written as "(nil)", so expected lists can tell it from an empty one.
std::vector<std::string> codes(const KPLNews::NewsArray& items) {
    std::vector<std::string> result;
    for (const auto& item : items) result.push_back(item->code().value_or("(nil)"));
    return result;
}

// Groups hold pointers to items, which differ between equal-looking items. Comparing keys and
// codes instead checks the content and the order.
struct GroupShape {
    std::int32_t key;
    std::vector<std::string> codes;
    bool operator==(const GroupShape&) const = default;
};

std::vector<GroupShape> shape(const KPLNewsGroups& groups) {
    std::vector<GroupShape> result;
    for (const auto& group : groups) result.push_back({group.key, codes(group.content)});
    return result;
}

// The groups are read straight after start(), so the operation has to finish its work within that
// call. No result is turned into an empty list, which then shows up as a mismatch in the
// comparison.
KPLNewsGroups pageGroups(const std::string& name) {
    std::ifstream in(::testing::fixturesDir() + "/news/" + name, std::ios::binary);
    auto operation = std::make_shared<KPLNewsListOperation>();
    operation->setXMLData(ns::Data(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    operation->start();
    return operation->groupedNews().value_or(KPLNewsGroups{});
}

// The expected keys assume Rome as the default time zone, and no test here sets it, so they depend
// on what the environment provides.
class KPLNewsTests : public testing::TestEnvironment {};

TEST_F(KPLNewsTests, GroupsRunsOfConsecutiveNewsOfTheSameDay) {
    // Monday, Monday, Sunday, Monday: only the last group is compared, so Monday comes twice.
    const auto groups = KPLNews::groupByDate({news("a", mayNoon(13)), news("b", mayNoon(13).addingTimeInterval(-3600)),
                                              news("c", mayNoon(12)), news("d", mayNoon(13)), news("e"), news("f")});
    // Item b lies at 11:00 of the same Monday and joins a. Items without a date share the key -1
    // rather than being dropped.
    EXPECT_EQ(shape(groups),
              (std::vector<GroupShape>{
                  {mayKey(13), {"a", "b"}}, {mayKey(12), {"c"}}, {mayKey(13), {"d"}}, {-1, {"e", "f"}}}));
}

TEST_F(KPLNewsTests, ADayOfTwentyThreeHoursIsOneDay) {
    // 31 March 2013 in Rome runs from 23:00 UTC the day before to 22:00 UTC (clocks go forward).
    const auto groups = KPLNews::groupByDate(
        {news("a", ns::Date(386379000)), news("b", ns::Date(386458200)), news("c", ns::Date(386460000))});
    // Item a is half an hour after midnight, b half an hour before the next one, and c exactly on
    // it. The two keys are 82800 seconds apart, which is 23 hours. Adding a fixed 86400 would end
    // the day at 386463600 and wrongly pull c into it.
    EXPECT_EQ(shape(groups), (std::vector<GroupShape>{{386377200, {"a", "b"}}, {386460000, {"c"}}}));
}

TEST_F(KPLNewsTests, DayKeysFollowTheDeviceTimeZone) {
    // 23:30 UTC on 12 May is already 13 May in Rome.
    const ns::Date lateEvening(390094200.0);
    EXPECT_EQ(KPLNews::groupByDate({news("a", lateEvening)}).front().key, mayKey(13));
    // The same instant is grouped again after the change: its key goes from 390088800, midnight of
    // the 13th in Rome, to 390009600, midnight of the 12th in UTC. A time zone remembered from the
    // first call would fail here.
    ns::TimeZone::setDefaultTimeZone(ns::TimeZone::utc());
    EXPECT_EQ(KPLNews::groupByDate({news("a", lateEvening)}).front().key, 390009600);
}

TEST_F(KPLNewsTests, MergesTheNewPageAtTheBoundaryDay) {
    const std::int32_t mon = mayKey(13), sun = mayKey(12), sat = mayKey(11);
    // The items get no dates, so the merge has to go by the group keys alone.
    auto page = [](std::vector<GroupShape> groups) {
        KPLNewsGroups result;
        for (auto& group : groups) {
            KPLNewsGroup g{group.key, {}};
            for (auto& code : group.codes) g.content.push_back(news(code));
            result.push_back(std::move(g));
        }
        return result;
    };
    struct Case {
        const char* name;
        std::optional<KPLNewsGroups> shown, next;
        std::optional<std::vector<GroupShape>> expected;
    };
    // Only the last shown day and the first new day are compared. In the first case both are
    // Sunday, so s1, s2 and s2, s3 become s1, s2, s3. The repeated m1 stays because its second
    // copy belongs to another day. An empty list and nil count the same as input, and when neither
    // side has a group the result is nil, not an empty list.
    const std::vector<Case> cases = {
        {"same boundary day joins, the repeated news once", page({{mon, {"m1"}}, {sun, {"s1", "s2"}}}),
         page({{sun, {"s2", "s3"}}, {sat, {"t1"}}}),
         std::vector<GroupShape>{{mon, {"m1"}}, {sun, {"s1", "s2", "s3"}}, {sat, {"t1"}}}},
        {"different days are appended", page({{mon, {"m1"}}}), page({{sun, {"s1"}}}),
         std::vector<GroupShape>{{mon, {"m1"}}, {sun, {"s1"}}}},
        {"a repeat away from the boundary stays", page({{mon, {"m1"}}, {sun, {"s1"}}}),
         page({{sat, {"t1"}}, {sat - 86400, {"m1"}}}),
         std::vector<GroupShape>{{mon, {"m1"}}, {sun, {"s1"}}, {sat, {"t1"}}, {sat - 86400, {"m1"}}}},
        {"empty new page", page({{mon, {"m1"}}}), KPLNewsGroups{}, std::vector<GroupShape>{{mon, {"m1"}}}},
        {"nil new page", page({{mon, {"m1"}}}), std::nullopt, std::vector<GroupShape>{{mon, {"m1"}}}},
        {"nothing shown yet", std::nullopt, page({{sun, {"s1"}}}), std::vector<GroupShape>{{sun, {"s1"}}}},
        {"both empty", KPLNewsGroups{}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto merged = KPLNews::mergeGroupedNewsByDate(c.shown, c.next);
        // Checked first so that the expected value is only read when there is one.
        ASSERT_EQ(merged.has_value(), c.expected.has_value()) << c.name;
        if (merged) {
            EXPECT_EQ(shape(*merged), *c.expected) << c.name;
        }
    }
}

TEST_F(KPLNewsTests, MergingTwoFeedPagesKeepsTheDaysWithoutDuplicates) {
    // Unlike the hand-made pages above, these go through parsing and grouping first, so the keys
    // on both sides come from real dates.
    const auto merged =
        KPLNews::mergeGroupedNewsByDate(pageGroups("articles_page_1.xml"), pageGroups("articles_page_2.xml"));
    ASSERT_TRUE(merged);
    EXPECT_EQ(shape(*merged), (std::vector<GroupShape>{{mayKey(13), {"news-40231", "news-40230", "news-40229"}},
                                                       {mayKey(12), {"news-40227", "news-40226", "news-40224"}},
                                                       {mayKey(11), {"news-40219"}}}));
}

TEST_F(KPLNewsTests, RemovesLaterItemsOfACodeAlreadySeen) {
    // The first occurrence stays and the order is kept: a, b, a, c, b, a becomes a, b, c.
    const struct {
        std::vector<std::optional<std::string>> in;
        std::vector<std::string> out;
    } cases[] = {
        {{}, {}},
        {{"a"}, {"a"}},
        {{"a", "b", "a", "c", "b", "a"}, {"a", "b", "c"}},
        // Items without an id all carry "-1" and so are one news.
        {{"-1", "x", "-1"}, {"-1", "x"}},
        // A nil code never equals anything, not even another nil.
        {{std::nullopt, std::nullopt}, {"(nil)", "(nil)"}},
    };
    for (const auto& c : cases) {
        KPLNews::NewsArray items;
        for (const auto& code : c.in) items.push_back(news(code));
        EXPECT_EQ(codes(KPLNews::removeDuplicatesFromNewsArray(items)), c.out);
    }
}

TEST_F(KPLNewsTests, IdentityIsTheCode) {
    auto a = news("news-1"), sameCode = news("news-1"), other = news("news-2"), nil = news(std::nullopt);
    EXPECT_TRUE(a->hasSameCodeOfNews(sameCode.get()));
    EXPECT_FALSE(a->hasSameCodeOfNews(other.get()));
    // A missing code doesn't even match on the very same object, so this is no test of identity
    // between pointers.
    EXPECT_FALSE(nil->hasSameCodeOfNews(nil.get()));
    EXPECT_FALSE(a->hasSameCodeOfNews(nullptr));
    // The search goes by code and stops at the first match: the item itself stands at 2, but a has
    // the same code at 1.
    EXPECT_EQ(sameCode->indexInNewsArray({other, a, sameCode}), 1u);
    EXPECT_EQ(news("news-3")->indexInNewsArray({other, a}), KPLNewsNotFound);
    // Not found is a large positive number, not -1, so a result has to be compared with the
    // constant before it is used as an index.
    EXPECT_EQ(KPLNewsNotFound, 2147483647u);
}

TEST_F(KPLNewsTests, CodesSplitIntoDomainAndNumber) {
    // The domain ends at the first hyphen, so "gallery-photo-77" gives gallery and 77. Without a
    // hyphen the whole code serves as both. Digits are read up to the first other character, and
    // none give 0. In "-1" the hyphen separates and is no sign, so the number is 1 and the domain
    // empty.
    const struct {
        std::optional<std::string> code;
        int number;
        std::string domain;
    } cases[] = {
        {"news-40231", 40231, "news"}, {"gallery-photo-77", 77, "gallery"},
        {"40231", 40231, "40231"},     {"news-12abc", 12, "news"},
        {"news-abc", 0, "news"},       {"-1", 1, ""},
        {"news-", 0, "news"},          {std::nullopt, 0, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(news(c.code)->numericalCode(), c.number) << c.code.value_or("nil");
        EXPECT_EQ(news(c.code)->domainInCode(), c.domain) << c.code.value_or("nil");
    }
}

TEST_F(KPLNewsTests, ArchivesItsFiveProperties) {
    auto item = news("news-40231", ns::Date(390155400));
    item->setTitle("Derby della Lanterna");
    item->setShortDescription("The captain left training early.");
    item->setThumbnailURL(ns::URL::withString("http://img.feeds.example.net/thumbs/m/40231.jpg"));
    // With nothing but a code, this item shows that missing properties come back missing and not
    // as empty values.
    auto bare = news("news-1");

    for (const auto& original : {item, bare}) {
        auto archived = ns::KeyedArchiver::archivedDataWithRootObject(ns::Value(original));
        ASSERT_TRUE(archived.ok());
        auto decoded = ns::KeyedUnarchiver::unarchiveObjectWithData(*archived);
        ASSERT_TRUE(decoded.ok());
        // The unarchiver returns a general object, so the cast also proves that the class was
        // restored.
        auto back = std::dynamic_pointer_cast<KPLNews>(*decoded);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->code(), original->code());
        EXPECT_EQ(back->date(), original->date());
        EXPECT_EQ(back->title(), original->title());
        EXPECT_EQ(back->shortDescription(), original->shortDescription());
        EXPECT_EQ(back->thumbnailURL(), original->thumbnailURL());
    }
}

}  // namespace
}  // namespace kpl_news_tests
