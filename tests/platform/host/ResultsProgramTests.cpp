// The results tab end to end, in-process: the program launched on the demo feeds of the loopback
// server, driven by script commands, checked on the printed screen.
#include <gtest/gtest.h>

#include "Classes/controllers/shell/KPLMainInterface.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/foundation/TimeZone.h"
#include "platform/host/DemoServer.h"
#include "platform/host/Session.h"
#include "platform/ui/Application.h"
#include "tests/platform/host/ProgramTestFixture.h"

namespace results_program_tests {
namespace {

class ResultsProgramTests : public ProgramTestFixture {
protected:
    // The "serie" of each request the demo server answered for the service, in order.
    std::vector<std::string> series(const std::string& service) const {
        std::vector<std::string> values;
        for (const auto& s : server_->served()) {
            if (s.request.path != "/webservice/" + service + "/") continue;
            if (auto value = s.request.queryValue("serie")) values.push_back(*value);
        }
        return values;
    }
};

TEST_F(ResultsProgramTests, StandingsFixturesAndTheTournamentOnTheDemoFeeds) {
    launch();
    // The standings of the default tournament, every zone of the table in its colour, each club
    // with its icon: from the application's bundle, downloaded from the feed's address, or the
    // placeholder when there is neither.
    std::string screen = run("tab Results");
    EXPECT_TRUE(ns::contains(screen, "\"Results\"")) << screen;
    EXPECT_TRUE(ns::contains(screen, "segments: [*\"Classification\"*] [\"Calendar\"]")) << screen;
    EXPECT_TRUE(ns::contains(screen, "\"1.\" [image teamBigIcon_virtus_marca.png] \"Virtus Marca\" \"31\" (Winner)")) << screen;
    EXPECT_TRUE(ns::contains(screen, "\"2.\" [image sporting_brenta.png] \"Sporting Brenta\" \"29\" (Champions League)")) << screen;
    EXPECT_TRUE(ns::contains(screen, "\"7.\" [image stella_maremma.png] \"Stella Maremma\" \"23\"\n")) << "no zone: " << screen;
    EXPECT_EQ(series("classifica"), (std::vector<std::string>{"seriea"}));
    EXPECT_EQ(hits("/webservice/stemmi/36/sporting_brenta.png"), 1);
    screen = run("scroll down");
    EXPECT_TRUE(ns::contains(screen, "\"12.\" [image teamBigIcon_placeholder.png] \"Ardor Langhe\" \"21\"")) << screen;

    // The fixtures open on the match day nearest to the program's clock (before the season: the first).
    screen = run("tap Calendar");
    EXPECT_TRUE(ns::contains(screen, "\"Match Day 1\"")) << screen;
    EXPECT_TRUE(ns::contains(screen, "[image vigor_lucca.png] \"Vigor Lucca\" \"3 - 3\" \"Tritium Salento\" [image teamBigIcon_placeholder.png]"))
        << screen;
    screen = run("swipe left");
    EXPECT_TRUE(ns::contains(screen, "\"Match Day 2\"")) << screen;
    EXPECT_TRUE(ns::contains(screen, "\"Folgore Conero\" \"0 - 2\" \"Vigor Lucca\" [image vigor_lucca.png]")) << screen;

    // The jumper: a day not yet played shows its kick-off times.
    run("tap Match Day 2");
    run("tap Match Day 17");
    screen = run("tap Done");
    EXPECT_TRUE(ns::contains(screen, "\"Match Day 17\"")) << screen;
    EXPECT_TRUE(ns::contains(screen, "\"13/12 12:00\"")) << screen;
    screen = run("swipe right");
    EXPECT_TRUE(ns::contains(screen, "\"Match Day 16\"")) << screen;

    // Another tournament: both screens load it, and the choice outlives a restart.
    run("tap Serie A");
    run("tap Serie B");
    screen = run("tap Done");
    EXPECT_TRUE(ns::contains(screen, "\"Gloria Polesine\"")) << screen;
    EXPECT_EQ(series("calendario"), (std::vector<std::string>{"seriea", "serieb"}));
    EXPECT_EQ(series("classifica"), (std::vector<std::string>{"seriea", "serieb"}));
    launch();
    screen = run("tab Results");
    EXPECT_TRUE(ns::contains(screen, "Serie B")) << screen;
    EXPECT_EQ(series("calendario"), (std::vector<std::string>{"serieb"}));

    // A standings row opens its detail, which walks on to the next row.
    screen = run("tap Classification");
    EXPECT_TRUE(ns::contains(screen, "\"2.\" [image ausonia_tevere.png] \"Ausonia Tevere\" \"36\" (Promoted)")) << screen;
    screen = run("row 0 0");
    EXPECT_TRUE(ns::contains(screen, "header [image fenice_irpinia.png] \"Fenice Irpinia\"")) << screen;
    EXPECT_TRUE(ns::contains(screen, "\"Position\" \"1\" \"Points\" \"39\" \"Played\" \"16\"")) << screen;
    EXPECT_TRUE(ns::contains(screen, "page up/down: [Up (disabled)] [Down]")) << screen;
    screen = run("tap Down");
    EXPECT_TRUE(ns::contains(screen, "\"Ausonia Tevere\"")) << screen;
    EXPECT_TRUE(ns::contains(screen, "\"Position\" \"2\" \"Points\" \"36\" \"Played\" \"16\"")) << screen;
    EXPECT_TRUE(ns::contains(screen, "page up/down: [Up] [Down]")) << screen;
}

// The feed writes a match day as its midnight in Rome. On a device west of there the fixtures and
// the jumper still date the day as the feed does, while the kick-off times are the device's.
TEST_F(ResultsProgramTests, TheFixturesDateAMatchDayAsTheFeedDoesOnADeviceWestOfRome) {
    const struct {
        const char* zone;
        const char* kickOff;  // 12:00 in Rome
    } cases[] = {
        {"UTC", "\"Vigor Lucca\" \"13/12 11:00\" \"Atletico Tirreno\""},
        {"America/New_York", "\"Vigor Lucca\" \"13/12 06:00\" \"Atletico Tirreno\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        ns::TimeZone::setDefaultTimeZone(*ns::TimeZone::withName(c.zone));
        launch();
        run("tab Results");
        std::string screen = run("tap Calendar");
        EXPECT_TRUE(ns::contains(screen, "label \"Match Day 1\"")) << screen;
        EXPECT_TRUE(ns::contains(screen, "label \"Sunday, August 23, 2026\"\n")) << screen;

        screen = run("tap Match Day 1");
        EXPECT_TRUE(ns::contains(screen, "[\"Match Day 17 (Sunday, December 13, 2026)\"]")) << screen;
        run("tap Match Day 17");
        screen = run("tap Done");
        EXPECT_TRUE(ns::contains(screen, "label \"Sunday, December 13, 2026\"\n")) << screen;
        EXPECT_TRUE(ns::contains(screen, c.kickOff)) << screen;
    }
}

}  // namespace
}  // namespace results_program_tests
