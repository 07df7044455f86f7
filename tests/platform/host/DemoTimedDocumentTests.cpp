#include "platform/host/DemoTimedDocument.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/foundation/JSONSerialization.h"
#include "platform/host/DemoFeeds.h"
#include "testing/SourcePaths.h"
#include "testing/TestEnvironment.h"
#include "tests/platform/host/DemoRequest.h"

namespace demo_timed_document_tests {
namespace {

using host::DemoTimedDocument;
using host::LoopbackHTTPServer;

using hosttest::request;

ns::Value json(const std::string& text) {
    auto value = ns::JSONSerialization::JSONObjectWithData(text);
    EXPECT_TRUE(value) << text;
    return value ? *value : ns::Value();
}

class DemoTimedDocumentTests : public testing::TestEnvironment {};

// Lines appear and go with the clock, values change by cases, dates are written from the start, and
// a "since" request leaves out what it has seen, to the second.
TEST_F(DemoTimedDocumentTests, ResolvesTimesCasesDatesAndSinceRequests) {
    // The test clock starts on Sunday 20 October 2013 at 12:00 UTC, 14:00 in Rome.
    auto document = DemoTimedDocument::make(R"({
        "score": {"$cases": [{"from": 0, "value": 0}, {"from": 40, "value": 1}]},
        "later": {"$cases": [{"from": 100, "value": "x"}]},
        "at": {"$date": -90},
        "list": {"$date": 30, "$format": "yyyy-MM-dd'T'HH:mm:ssxxx"},
        "lines": [
            {"n": 1, "$newerThan": {"parameter": "since", "at": -60}},
            {"n": 2, "$from": 40, "$until": 110, "$newerThan": {"parameter": "since", "at": 40}},
            {"n": 3, "$from": 110, "$newerThan": {"parameter": "since", "at": 110}}
        ]})");
    ASSERT_TRUE(document);
    struct Case {
        double elapsed;
        std::string target;
        std::string expected;
    };
    const Case cases[] = {
        {0, "/", R"({"at":"2013-10-20 13:58:30","lines":[{"n":1}],"list":"2013-10-20T14:00:30+02:00","score":0})"},
        {40, "/", R"({"at":"2013-10-20 13:58:30","lines":[{"n":1},{"n":2}],"list":"2013-10-20T14:00:30+02:00","score":1})"},
        {110, "/", R"({"at":"2013-10-20 13:58:30","later":"x","lines":[{"n":1},{"n":3}],"list":"2013-10-20T14:00:30+02:00","score":1})"},
        // Seen up to the first line: the second only.
        {50, "/?since=2013-10-20+13:59:00", R"({"at":"2013-10-20 13:58:30","lines":[{"n":2}],"list":"2013-10-20T14:00:30+02:00","score":1})"},
        // Seen to the second of the second line: nothing.
        {50, "/?since=2013-10-20+14:00:40", R"({"at":"2013-10-20 13:58:30","lines":[],"list":"2013-10-20T14:00:30+02:00","score":1})"},
        {50, "/?since=2013-10-20+14:00:39", R"({"at":"2013-10-20 13:58:30","lines":[{"n":2}],"list":"2013-10-20T14:00:30+02:00","score":1})"},
        // A date that does not read asks for everything.
        {50, "/?since=yesterday", R"({"at":"2013-10-20 13:58:30","lines":[{"n":1},{"n":2}],"list":"2013-10-20T14:00:30+02:00","score":1})"},
    };
    for (const auto& c : cases) {
        auto resolved = document->resolve(request(c.target), c.elapsed);
        EXPECT_EQ(*ns::JSONSerialization::stringWithJSONObject(resolved), c.expected) << c.elapsed << " " << c.target;
    }
}

// A timed route answers as the program's clock moves, and pages its items after resolving them.
TEST_F(DemoTimedDocumentTests, ATimedRouteMovesWithTheClockAndPages) {
    const std::string folder = homeDirectory() + "/feeds";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/routes.json")
        << R"({"routes": [{"path": "/list", "file": "list.json", "timed": true, "items": "/a/items"}]})";
    std::ofstream(folder + "/list.json") << R"({"a": {"items": [{"n": 1}, {"n": 2, "$from": 60}, {"n": 3}]}})";
    auto feeds = host::DemoFeeds::load(folder);
    ASSERT_TRUE(feeds) << feeds.error().localizedDescription();
    EXPECT_EQ((*feeds)->answer(request("/list?start=0&step=2")).body, R"({"a":{"items":[{"n":1},{"n":3}]}})");
    advance(60);
    EXPECT_EQ((*feeds)->answer(request("/list?start=0&step=2")).body, R"({"a":{"items":[{"n":1},{"n":2}]}})");
    EXPECT_EQ((*feeds)->answer(request("/list?start=2&step=2")).body, R"({"a":{"items":[{"n":3}]}})");
    EXPECT_EQ((*feeds)->answer(request("/list?start=9")).body, R"({"a":{"items":[]}})");
    EXPECT_EQ((*feeds)->answer(request("/list?start=x")).status, 400);
}

// The shipped match day: a list by pages, the commentary matches in progress for the notification box,
// and a match whose incremental answers bring what happened since, then a correction.
TEST_F(DemoTimedDocumentTests, TheDemoMatchDayMovesOn) {
    auto feeds = host::DemoFeeds::load(::testing::sourceDir() + "/resources/demo-feeds");
    ASSERT_TRUE(feeds) << feeds.error().localizedDescription();
    auto get = [&](const std::string& query) { return json((*feeds)->answer(request("/xml/live/v1/?" + query)).body); };
    auto matches = [](const ns::Value& list) { return list["vqs"]["multilive"].count(); };
    EXPECT_EQ(matches(get("type=lista&start=0&step=20&output=json")), 20u);
    EXPECT_EQ(matches(get("type=lista&start=20&step=20&output=json")), 4u);
    EXPECT_EQ(matches(get("type=lista&start=0&step=20&output=json&d=1")), 5u);

    auto full = get("type=live&output=json&id=9001")["vqs"]["live"];
    EXPECT_EQ(full["info"]["squadra1"]["squadra"].toString(), "Vigor Lucca");
    EXPECT_EQ(full["tempo_attuale"]["minuto2"].toInteger(), 63);
    EXPECT_EQ(full["formazione1"].count(), 18u);
    const auto scoreAtStart = full["info"]["squadra1"]["reti"].toInteger();
    const std::string since = *full["data_ultima_modifica_cronaca"].toString();
    const std::string correction = *full["data_ultima_correzione"].toString();
    auto incremental = [&] {
        return get("type=live&output=json&id=9001&data_cronaca=" + since)["vqs"]["live"];
    };
    EXPECT_EQ(incremental()["cronaca"].count(), 0u);

    advance(60);
    auto update = incremental();
    EXPECT_EQ(update["info"]["squadra1"]["reti"].toInteger(), scoreAtStart + 1);
    EXPECT_EQ(update["cronaca"].count(), 2u);  // a line and the goal
    EXPECT_EQ(update["info"]["eventi"].count(), 1u);
    EXPECT_EQ(update["tempo_attuale"]["minuto2"].toInteger(), 64);
    EXPECT_EQ(update["data_ultima_correzione"].toString(), correction);

    advance(60);
    EXPECT_GT(*incremental()["data_ultima_correzione"].toString(), correction);
}

}  // namespace
}  // namespace demo_timed_document_tests
