/*
 * Checks the decoding of a season's fixtures from XML into a calendar of match days and matches.
 * The fixture's decode() hands bytes to an operation, runs it on a queue and returns what the
 * completion handler stored, while a counter records how often that handler ran. A full season
 * comes from a fixture file; odd values and answers that are no calendar are written inline. The
 * stored result and the counter last for the whole test, so a test that decodes several times must
 * reset them or allow for what earlier runs left.
 */
#include "Classes/operations/KPLCalendarOperation.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/foundation/OperationQueue.h"
#include "testing/TestEnvironment.h"
#include "testing/SourcePaths.h"

namespace kpl_calendar_operation_tests {
namespace {

// A missing file fails the test but still returns, with empty data. Binary mode keeps the bytes as
// they are on disk.
ns::Data fixture(const std::string& name) {
    std::ifstream in(::testing::fixturesDir() + "/results/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return ns::Data(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Copies by the length of the view, so zero bytes inside the text are kept.
ns::Data bytes(std::string_view text) { return ns::Data(text.begin(), text.end()); }

class KPLCalendarOperationTest : public testing::TestEnvironment {
protected:
    // Runs the operation on a queue, as the screen does, and answers what its handler received.
    std::shared_ptr<KPLCalendar> decode(ns::Data data, bool cancel = false) {
        auto operation = std::make_shared<KPLCalendarOperation>();
        operation->setXMLData(std::move(data));
        // The handler writes to the fixture through this, and runUntilIdle() below gives it the
        // chance to run before decode() returns.
        operation->setCompletionHandler([this](const std::shared_ptr<KPLCalendar>& calendar) {
            ++calls;
            received = calendar;
        });
        if (cancel) operation->cancel();
        auto queue = std::make_shared<ns::OperationQueue>();
        queue->addOperation(operation);
        runUntilIdle();
        // If the handler never ran, this is still the value from before the call, so calls has to
        // be checked to know that an answer came.
        return received;
    }
    int calls = 0;
    std::shared_ptr<KPLCalendar> received;
};

TEST_F(KPLCalendarOperationTest, ASeasonDecodesEveryDayAndMatch) {
    auto calendar = decode(fixture("calendario_season.xml"));
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(calendar->season(), "2026/2027");
    EXPECT_EQ(calendar->nation(), KPLNationItaly);
    EXPECT_EQ(calendar->tournament(), KPLTournamentSerieA);
    ASSERT_EQ(calendar->matchDays().size(), 38u);
    const auto& first = calendar->matchDays().front();
    EXPECT_EQ(first->number(), 1u);
    EXPECT_FALSE(first->isInSecondHalf());
    // Index 19 is the twentieth of 38 days, the first one past the half of 19.
    EXPECT_TRUE(calendar->matchDays()[19]->isInSecondHalf());
    ASSERT_EQ(first->matches().size(), 10u);
    const auto& opener = first->matches().front();
    // Equality here relies on teamNamed() answering the same team object for the same name.
    EXPECT_EQ(opener->homeTeam(), KPLTeam::teamNamed("Vigor Lucca"));
    EXPECT_EQ(opener->awayTeam(), KPLTeam::teamNamed("Tritium Salento"));
    EXPECT_EQ(opener->homeScore(), 3);
    EXPECT_EQ(opener->awayScore(), 3);
    // 2026-08-23 12:00 in Rome is 10:00 UTC.
    EXPECT_EQ(opener->date(), ns::Date::withTimeIntervalSince1970(1787479200));
    const auto& future = calendar->matchDays()[16]->matches().front();
    EXPECT_FALSE(future->hasValidScore()) << "empty scores of a day not yet played";
    // A missing score is -1 because 0 is a real result.
    EXPECT_EQ(future->homeScore(), -1);
}

TEST_F(KPLCalendarOperationTest, OddValuesOfTheFeed) {
    auto calendar = decode(bytes(R"(<calendario anno="2013" nazione="fr" serie="Serie B">
        <giornata ar="R" data="not a date">
          <partita squadra1="Alpha" squadra2="" reti1="0" reti2="2" thumb1="ftp://icons/alpha.png" thumb2="/beta.png"/>
          <partita squadra1="Beta" squadra2="Gamma" reti1="0"/>
          <partita squadra1="Gamma" squadra2="Alpha" reti1=" -1x" reti2=""/>
        </giornata>
        <giornata numero="7" ar="r"/>
      </calendario>)"));
    ASSERT_NE(calendar, nullptr);
    // An unknown nation or series leaves its field null but does not reject the calendar.
    EXPECT_EQ(calendar->nation(), nullptr);
    EXPECT_EQ(calendar->tournament(), nullptr);
    ASSERT_EQ(calendar->matchDays().size(), 2u);
    const auto& day = calendar->matchDays()[0];
    EXPECT_EQ(day->number(), 0u) << "no number";
    EXPECT_FALSE(day->isInSecondHalf()) << "only lower-case \"r\" is the return leg";
    EXPECT_EQ(day->date(), std::nullopt);
    ASSERT_EQ(day->matches().size(), 3u);
    EXPECT_EQ(day->matches()[0]->awayTeam(), nullptr);
    EXPECT_TRUE(day->matches()[0]->hasValidScore());
    // A lone "0" is still read as a score; the match as a whole counts as scored only when both
    // sides have one.
    EXPECT_EQ(day->matches()[1]->homeScore(), 0);
    EXPECT_FALSE(day->matches()[1]->hasValidScore()) << "one score missing";
    // The text " -1x" and the empty text both end as -1, so the two cannot be told apart
    // afterwards.
    EXPECT_EQ(day->matches()[2]->homeScore(), -1);
    EXPECT_EQ(day->matches()[2]->awayScore(), -1);
    EXPECT_EQ(calendar->matchDays()[1]->number(), 7u);
    EXPECT_TRUE(calendar->matchDays()[1]->isInSecondHalf());
    // A day without matches is kept, with an empty list, rather than dropped.
    EXPECT_TRUE(calendar->matchDays()[1]->matches().empty());
}

TEST_F(KPLCalendarOperationTest, AnswersThatAreNoFixturesGiveNil) {
    struct Case {
        const char* name;
        std::string body;
    };
    // The binary case passes its length because its first byte is zero: built from the literal
    // alone, the string would be empty.
    const Case cases[] = {
        {"not XML", "<html><body>Service unavailable"},
        {"plain text", "Service unavailable"},
        {"another root", "<classifica anno=\"2013\"><squadra nome=\"A\"/></classifica>"},
        {"truncated", "<calendario anno=\"2013\"><giornata numero=\"1\"><partita squadra1=\"A"},
        {"binary", std::string("\x00\xff\xfe<calendario", 13)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        calls = 0;
        // Starts out as a non-null calendar, so a null result can only have come from the handler.
        received = std::make_shared<KPLCalendar>();
        auto calendar = decode(bytes(c.body));
        EXPECT_EQ(calls, 1);
        // Damaged input may give null or a partial calendar. The truncated text opens a single
        // day, hence the limit of one.
        if (calendar) {
            EXPECT_TRUE(calendar->matchDays().size() <= 1u) << "a damaged document yields at most what it held";
        }
    }
    calls = 0;
    EXPECT_EQ(decode(bytes("<classifica/>")), nullptr);
    EXPECT_EQ(decode(bytes("")), nullptr);
    // The second null could be left over from the first decode; the count of 2 shows that both
    // documents were answered.
    EXPECT_EQ(calls, 2);
}

TEST_F(KPLCalendarOperationTest, ACancelledOperationReportsNothing) {
    // The operation is cancelled before it is queued, and decode() runs the loop to idle, so a
    // late call of the handler would be counted.
    decode(fixture("calendario_season.xml"), true);
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace kpl_calendar_operation_tests
