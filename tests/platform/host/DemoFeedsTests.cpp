/*
 * Feeds requests straight into a folder of canned answers and checks what comes back. A test
 * writes answer files and a JSON manifest of routes, DemoFeeds::load reads and checks them once,
 * and answer then picks a route for each request. DemoTurns is loaded from the same folder and is
 * asked with the loaded feeds in hand: it gives an answer for requests that take turns and nothing
 * for others, which are left to the routes. The shipped demo folder goes through the same calls,
 * and a last test covers the query decoding of the server's request type.
 */
#include "platform/host/DemoFeeds.h"
#include "platform/host/DemoStartDates.h"
#include "platform/host/DemoTurns.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/foundation/StringUtilities.h"
#include "platform/xml/Document.h"
#include "platform/xml/Node.h"
#include "testing/TestEnvironment.h"
#include "tests/platform/host/DemoRequest.h"
#include "testing/SourcePaths.h"

namespace demo_feeds_tests {
namespace {

using host::DemoFeeds;
using host::LoopbackHTTPServer;
using hosttest::request;

// Keeps the feeds folder under the environment's home directory. Answer files have to be written
// before load is called, because loading fails on a route whose file is missing.
class DemoFeedsTests : public testing::TestEnvironment {
protected:
    std::string folder() const { return homeDirectory() + "/feeds"; }

    // Creates the parent directories first, so a name such as "thumbs/a.png" needs no preparation,
    // and writes in binary so that bodies compare byte for byte. Writing a name again replaces its
    // contents, which the tests that try one bad manifest after another rely on. The temporary
    // stream closes at the end of the statement, so the file is complete before anything loads it.
    void write(const std::string& relative, const std::string& contents) {
        std::filesystem::path path = folder() + "/" + relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << contents;
    }

    // Writes the main manifest, then loads the whole folder. It returns a value, so it cannot use
    // the fatal ASSERT macros: a failed load is recorded and gives null, and callers must assert
    // on the pointer before they use it.
    std::shared_ptr<const DemoFeeds> load(const std::string& routes) {
        write("routes.json", routes);
        auto feeds = DemoFeeds::load(folder());
        EXPECT_TRUE(feeds) << (feeds ? "" : feeds.error().localizedDescription());
        return feeds ? *feeds : nullptr;
    }
};

// The general section route is listed ahead of the two narrower ones, so list order alone cannot
// explain the results. A request with s=7 and start=0 fits both section.xml, on one condition, and
// first.xml, on two, and the route with two conditions answers.
TEST_F(DemoFeedsTests, TheMostSpecificRouteAnswers) {
    write("first.xml", "first page");
    write("second.xml", "second page");
    write("section.xml", "any page of section 7");
    write("search.xml", "search");
    write("update.xml", "update");
    write("thumbs/a.png", "PNG");
    auto feeds = load(R"({"routes": [
        {"path": "/xml/articles/", "query": {"s": "7"}, "file": "section.xml"},
        {"path": "/xml/articles/", "query": {"s": "7", "start": "0"}, "file": "first.xml"},
        {"path": "/xml/articles/", "query": {"s": "7", "start": "20"}, "file": "second.xml"},
        {"path": "/xml/articles/", "query": {"q": "*"}, "file": "search.xml"},
        {"path": "/xml/update/", "file": "update.xml", "status": 202},
        {"path": "/xml/", "prefix": true, "file": "update.xml", "status": 500},
        {"path": "/thumbs/", "prefix": true, "directory": "thumbs"}
    ]})");
    ASSERT_TRUE(feeds);
    struct Case {
        std::string target;
        int status;
        std::string body;
        // The manifest names no type, so the expected one goes with the file's extension: .xml
        // gives text/xml, .png gives image/png.
        std::string contentType;
    };
    // The odd statuses show which route answered. 202 for /xml/update/ means the exact path won
    // over the /xml/ prefix, and 500 for s=8 means no article route fitted and the prefix caught
    // the request. The routes.json reached through ".." does exist on disk, yet a directory route
    // must not serve what lies outside its directory.
    const std::vector<Case> cases = {
        {"/xml/articles/?step=20&start=0&s=7&c=kpl", 200, "first page", "text/xml; charset=utf-8"},
        {"/xml/articles/?s=7&start=20", 200, "second page", "text/xml; charset=utf-8"},
        {"/xml/articles/?s=7&start=40", 200, "any page of section 7", "text/xml; charset=utf-8"},
        // Escapes and "+" are decoded before comparing; any text matches "*".
        {"/xml/articles/?q=Ferri+%26+Co&s=0&start=0", 200, "search", "text/xml; charset=utf-8"},
        {"/xml/articles/?q=&s=0", 200, "search", "text/xml; charset=utf-8"},
        {"/xml/articles/?s=8&start=0", 500, "update", "text/xml; charset=utf-8"},
        {"/xml/update/?t=3&date=1382000000", 202, "update", "text/xml; charset=utf-8"},
        {"/thumbs/a.png", 200, "PNG", "image/png"},
        {"/thumbs/missing.png", 404, "not found", "text/plain"},
        {"/thumbs/../routes.json", 404, "not found", "text/plain"},
        {"/thumbs/", 404, "not found", "text/plain"},
        {"/elsewhere", 404, "not found", "text/plain"},
    };
    for (const auto& c : cases) {
        auto answer = feeds->answer(request(c.target));
        EXPECT_EQ(answer.status, c.status) << c.target;
        EXPECT_EQ(answer.body, c.body) << c.target;
        EXPECT_EQ(answer.contentType, c.contentType) << c.target;
    }
}

// Both routes have the same path and one query condition each, and the request meets both. The tie
// goes to the one listed first in the manifest, although the request names the other's parameter
// first.
TEST_F(DemoFeedsTests, EqualRoutesKeepTheirOrder) {
    write("a.json", "a");
    write("b.json", "b");
    auto feeds = load(R"({"routes": [
        {"path": "/live/", "query": {"type": "lista"}, "file": "a.json"},
        {"path": "/live/", "query": {"output": "json"}, "file": "b.json"}
    ]})");
    ASSERT_TRUE(feeds);
    auto answer = feeds->answer(request("/live/?output=json&type=lista"));
    EXPECT_EQ(answer.body, "a");
    EXPECT_EQ(answer.contentType, "application/json");
}

TEST_F(DemoFeedsTests, EachAreaAddsItsOwnManifestAfterTheMainOne) {
    write("a.xml", "main");
    write("results/b.xml", "results");
    write("routes-results.json", R"({"routes": [
        {"path": "/db/", "file": "results/b.xml"},
        {"path": "/xml/", "file": "results/b.xml"}
    ]})");
    // The name does not end in .json, so this file must be passed over: its contents would make
    // the load fail if they were read as a manifest.
    write("routes-broken.json.bak", "not json");
    auto feeds = load(R"({"routes": [{"path": "/xml/", "file": "a.xml"}]})");
    ASSERT_TRUE(feeds);
    // One route from routes.json and two from routes-results.json.
    EXPECT_EQ(feeds->routeCount(), 3u);
    EXPECT_EQ(feeds->answer(request("/db/")).body, "results");
    EXPECT_EQ(feeds->answer(request("/xml/")).body, "main");  // equal routes: the main manifest's first

    // A bad route in an area's manifest fails the whole load, and the error has to name that
    // manifest, since a route number alone would not tell which file to look in.
    write("routes-zbad.json", R"({"routes": [{"path": "/c", "file": "missing.xml"}]})");
    auto broken = DemoFeeds::load(folder());
    ASSERT_FALSE(broken);
    EXPECT_NE(broken.error().localizedDescription().find("routes-zbad.json"), std::string::npos);
}

TEST_F(DemoFeedsTests, ABadFolderIsAnErrorNamingTheRoute) {
    write("a.xml", "a");
    struct Case {
        std::string routes;
        // A piece of text the error message must contain.
        std::string mentions;
    };
    // Routes are numbered from 0, so the missing file in the second route is reported as "route
    // 1". A route needs exactly one of "file" and "directory": having neither and having both give
    // the same "either" message. A directory also needs "prefix".
    const std::vector<Case> cases = {
        {"not json", "not JSON"},
        {R"({"pages": []})", "no \"routes\""},
        {R"({"routes": [3]})", "route 0"},
        {R"({"routes": [{"path": "xml", "file": "a.xml"}]})", "route 0"},
        {R"({"routes": [{"path": "/a", "file": "a.xml"}, {"path": "/b", "file": "missing.xml"}]})", "route 1"},
        {R"({"routes": [{"path": "/a", "file": "../outside.xml"}]})", "inside"},
        {R"({"routes": [{"path": "/a", "file": "/etc/hostname"}]})", "inside"},
        {R"({"routes": [{"path": "/a"}]})", "either"},
        {R"({"routes": [{"path": "/a", "file": "a.xml", "directory": "d", "prefix": true}]})", "either"},
        {R"({"routes": [{"path": "/a", "directory": "d"}]})", "prefix"},
        {R"({"routes": [{"path": "/a", "file": "a.xml", "status": 99}]})", "status"},
        {R"({"routes": [{"path": "/a", "file": "a.xml", "query": {"s": [1]}}]})", "query"},
    };
    for (const auto& c : cases) {
        // Replaces the manifest of the case before, while a.xml stays in place, so a case that
        // names it fails for its own reason and not for a missing file.
        write("routes.json", c.routes);
        auto feeds = DemoFeeds::load(folder());
        ASSERT_FALSE(feeds) << c.routes;
        EXPECT_TRUE(ns::contains(feeds.error().localizedDescription(), c.mentions))
            << c.routes << " gave: " << feeds.error().localizedDescription();
    }
    EXPECT_FALSE(DemoFeeds::load(homeDirectory() + "/nowhere"));
}

// A list answered by pages from any start: the app asks for as many as it has, after dropping
// duplicates, so starts are not multiples of the page size.
TEST_F(DemoFeedsTests, AListFileIsAnsweredByPagesFromAnyStart) {
    // The element after the list shows whether paging keeps what surrounds the items. The escaped
    // ampersand in the third article must stay escaped in the page, or the answer would no longer
    // be well-formed XML.
    write("list.xml", "<?xml version=\"1.0\"?>\n<kpl>\n  <articles>\n    <article><id>1</id></article>\n"
                      "    <article><id>2</id></article>\n    <article><id>3</id><t>a &amp; b</t></article>\n"
                      "    <article><id>4</id></article>\n  </articles>\n  <more/>\n</kpl>\n");
    // The first route uses the default parameter names, start and step; the second renames them to
    // from and count.
    auto feeds = load(R"({"routes": [
        {"path": "/xml/articles/", "file": "list.xml", "items": "/kpl/articles/article"},
        {"path": "/other/", "file": "list.xml", "items": "//article", "startParameter": "from", "stepParameter": "count"}
    ]})");
    ASSERT_TRUE(feeds);
    // Parses the page again and joins the ids it holds, so "23" means articles 2 and 3, in that
    // order. An unparsable body also gives an empty string, but the failed expectation has been
    // recorded by then.
    auto ids = [&](const std::string& target) {
        auto answer = feeds->answer(request(target));
        EXPECT_EQ(answer.status, 200) << target;
        EXPECT_EQ(answer.contentType, "text/xml; charset=utf-8") << target;
        auto document = xml::Document::fromString(answer.body);
        EXPECT_TRUE(document) << target << ": " << answer.body;
        std::string found;
        if (!document) return found;
        auto nodes = document->nodesForXPath("/kpl/articles/article/id");
        EXPECT_TRUE(nodes);
        if (nodes) {
            for (const auto& node : *nodes) found += node.stringValue();
        }
        EXPECT_TRUE(document->firstNodeForXPath("/kpl/more").value()) << "what follows the items stays: " << answer.body;
        return found;
    };
    // Start counts items from 0 and step is the page's length: start=1 with step=2 skips article 1
    // and gives 2 and 3, and start=3 with step=20 gives the one article left.
    EXPECT_EQ(ids("/xml/articles/?start=0&step=2"), "12");
    EXPECT_EQ(ids("/xml/articles/?start=1&step=2"), "23");
    EXPECT_EQ(ids("/xml/articles/?start=3&step=20"), "4");
    // A start at or past the end is no error: the answer is still 200 and well formed, with no
    // items in it.
    EXPECT_EQ(ids("/xml/articles/?start=4&step=20"), "");
    EXPECT_EQ(ids("/xml/articles/?start=38&step=20"), "");
    EXPECT_EQ(ids("/xml/articles/"), "1234");  // no start: from the first, twenty at most
    EXPECT_EQ(ids("/other/?from=2&count=1"), "3");
    // A start that is not a number, or is negative, is refused with 400 instead of being taken as
    // 0.
    EXPECT_EQ(feeds->answer(request("/xml/articles/?start=two")).status, 400);
    EXPECT_EQ(feeds->answer(request("/xml/articles/?start=-1")).status, 400);

    // Items that are not one run of siblings cannot be paged.
    write("routes.json", R"({"routes": [{"path": "/a", "file": "list.xml", "items": "//article | /kpl/more"}]})");
    EXPECT_FALSE(DemoFeeds::load(folder()));
    // The literal needs its own delimiter here, because the path ends in text() and the quote
    // after it would close a plain raw string. The expression selects text nodes, which cannot be
    // paged as items.
    write("routes.json", R"json({"routes": [{"path": "/a", "file": "list.xml", "items": "//id/text()"}]})json");
    EXPECT_FALSE(DemoFeeds::load(folder()));
    // The elements are never closed. A paged file is parsed at load, so the fault shows there and
    // not at the first request.
    write("bad.xml", "<kpl><articles>");
    write("routes.json", R"({"routes": [{"path": "/a", "file": "bad.xml", "items": "//article"}]})");
    EXPECT_FALSE(DemoFeeds::load(folder()));
}

// A search route answers every query that holds its name, whatever the case and accents.
TEST_F(DemoFeedsTests, StartDatesAreWrittenRelativeToTheProgramsClockAtLoad) {
    // The environment's clock stands at Sunday 20 October 2013, 12:00 UTC (14:00 in Rome).
    struct Case {
        std::string text;
        std::string resolved;
    };
    // Offsets are in seconds: 600 before 14:00:00 is 13:50:00, and 90 after it is 14:01:30. Braces
    // not followed directly by "start" are ordinary text and stay as they are.
    const std::vector<Case> cases = {
        {"<update>{{start-600}}</update>", "<update>2013-10-20T13:50:00+02:00</update>"},
        {"{{start}} and {{start+90}}", "2013-10-20T14:00:00+02:00 and 2013-10-20T14:01:30+02:00"},
        {"no marks {{ at all }}", "no marks {{ at all }}"},
    };
    for (const auto& c : cases) {
        auto resolved = host::resolveStartDates(c.text, clock().now(), "yyyy-MM-dd'T'HH:mm:ssxxx", "Europe/Rome");
        ASSERT_TRUE(resolved) << c.text;
        EXPECT_EQ(*resolved, c.resolved) << c.text;
    }
    // Once "{{start" is there, the rest must be a sign with digits, or nothing, and then the
    // closing braces. A missing close, a sign without digits, a number without a sign and a unit
    // after the number are all errors, not text to leave alone.
    for (const std::string bad : {"{{start", "{{start-}}", "{{start 600}}", "{{start-10m}}", "{{start+}}"}) {
        auto resolved = host::resolveStartDates(bad, clock().now(), "yyyy", "Europe/Rome");
        ASSERT_FALSE(resolved) << bad;
        EXPECT_TRUE(ns::contains(resolved.error().localizedDescription(), "malformed start date")) << bad;
    }
    // An unknown time zone is an error too; there is no fallback zone.
    EXPECT_FALSE(host::resolveStartDates("{{start}}", clock().now(), "yyyy", "Nowhere/Atlantis"));

    // In a paged list the marks are resolved before the paging; a later clock does not move them.
    write("albums.xml", "<vqs><albums><album><update>{{start-600}}</update></album>"
                        "<album><update>{{start-7200}}</update></album></albums></vqs>");
    auto feeds = load(R"({"routes": [{"path": "/xml/photos/", "file": "albums.xml", "items": "/vqs/albums/album",
        "startDates": {"format": "HH:mm", "zone": "UTC"}}]})");
    ASSERT_TRUE(feeds);
    // Moves the clock an hour on after the load. The second album stays at 10:00, which is 12:00
    // UTC less 7200 seconds; marks resolved at each request would give 11:00.
    advance(3600);
    auto answer = feeds->answer(request("/xml/photos/?start=1&step=1"));
    EXPECT_EQ(answer.status, 200);
    EXPECT_TRUE(ns::contains(answer.body, "<update>10:00</update>")) << answer.body;
    // 11:50 belongs to the first album, which start=1 leaves out.
    EXPECT_FALSE(ns::contains(answer.body, "11:50")) << answer.body;

    write("routes.json", R"({"routes": [{"path": "/a", "file": "albums.xml", "startDates": {"zone": "UTC"}}]})");
    auto missingFormat = DemoFeeds::load(folder());
    ASSERT_FALSE(missingFormat);
    EXPECT_TRUE(ns::contains(missingFormat.error().localizedDescription(), "\"startDates\" needs a \"format\""));
}

TEST_F(DemoFeedsTests, ASearchRouteAnswersTheQueriesThatNameIt) {
    write("ferri.xml", "ferri");
    write("none.xml", "none");
    auto feeds = load(R"({"routes": [
        {"path": "/s/", "query": {"q": "~ferri"}, "file": "ferri.xml"},
        {"path": "/s/", "query": {"q": "*"}, "file": "none.xml"}
    ]})");
    ASSERT_TRUE(feeds);
    // The last query decodes to "FERRÍ", which matches once case and accent are ignored; "marco
    // ferri" matches because the name may stand anywhere in the text.
    for (const std::string q : {"Ferri", "marco+ferri", "FERR%C3%8D"}) EXPECT_EQ(feeds->answer(request("/s/?q=" + q)).body, "ferri") << q;
    // "Ferr" is only part of the name, so it falls to the "*" route, which takes an empty query as
    // well.
    for (const std::string q : {"Ferr", "Sanna", ""}) EXPECT_EQ(feeds->answer(request("/s/?q=" + q)).body, "none") << q;
}

// The program's own demo feeds: every route's file exists and the lists the application asks for
// at launch are answered.
TEST_F(DemoFeedsTests, TheShippedDemoFeedsLoad) {
    auto feeds = DemoFeeds::load(::testing::sourceDir() + "/resources/demo-feeds");
    ASSERT_TRUE(feeds) << feeds.error().localizedDescription();
    for (const std::string target : {"/xml/articles/?step=20&charset=utf-8&start=0&s=0&c=kpl&q=ferri",
                                     "/xml/articles/?step=20&charset=utf-8&start=38&s=0&c=kpl&q=ferri",
                                     "/xml/articles/?step=20&charset=utf-8&start=57&s=kpl-demo.example-1",
                                     "/xml/update/?t=3&date=1382260000", "/xml/live/v1/?type=lista&start=0&step=20",
                                     "/thumbs/t0.png", "/images/p0.png"}) {
        EXPECT_EQ((*feeds)->answer(request(target)).status, 200) << target;
    }
    // Two albums were updated minutes before the server started, whenever that is.
    const auto albums = (*feeds)->answer(request("/xml/photos/?output=xml&start=0&step=20&type=album"));
    // Ten and twenty-five minutes before the environment's 14:00 in Rome. Fixed times can be
    // expected because the marks follow the program's clock, not the machine's.
    EXPECT_TRUE(ns::contains(albums.body, "<update>2013-10-20T13:50:00+02:00</update>")) << albums.body;
    EXPECT_TRUE(ns::contains(albums.body, "<update>2013-10-20T13:35:00+02:00</update>")) << albums.body;
}

// Answers that take turns, through the routes.
TEST_F(DemoFeedsTests, MatchingRequestsAreAnsweredByTheNextPathInTurn) {
    write("a.json", "A");
    write("b.json", "B");
    write("fixed.json", "fixed");
    // The answers of a turn are paths looked up in the feeds, so /turn/a and /turn/b need routes
    // of their own. /config has one as well, whose body "fixed" would show if the turn were passed
    // over.
    write("routes.json", R"({"routes": [{"path": "/turn/a", "file": "a.json"}, {"path": "/turn/b", "file": "b.json"},
                                        {"path": "/config", "file": "fixed.json"}]})");
    write("turns-demo.json", R"({"turns": [{"path": "/config", "query": {"unit": "banner"}, "answers": ["/turn/a", "/turn/b"]}]})");
    auto feeds = DemoFeeds::load(folder());
    auto turns = host::DemoTurns::load(folder());
    ASSERT_TRUE(feeds && turns);
    std::vector<std::string> bodies;
    for (int i = 0; i < 3; ++i) {
        // The extra parameter x does not stop the match: a turn, like a route, compares only the
        // parameters it names.
        auto answer = (*turns)->answer(request("/config?unit=banner&x=1"), **feeds);
        ASSERT_TRUE(answer);
        bodies.push_back(answer->body);
    }
    // With two answers, the third request starts again from the first.
    EXPECT_EQ(bodies, (std::vector<std::string>{"A", "B", "A"}));
    // Other requests are the routes' business.
    EXPECT_FALSE((*turns)->answer(request("/config?unit=interstitial"), **feeds));
    EXPECT_FALSE((*turns)->answer(request("/config"), **feeds));
}

TEST_F(DemoFeedsTests, AMalformedTurnsFileIsAnErrorAndNoFileMeansNoTurns) {
    // Nothing has been written yet, so there is no turns file to find: the load succeeds with no
    // turns.
    auto none = host::DemoTurns::load(folder());
    ASSERT_TRUE(none);
    EXPECT_EQ((*none)->turnCount(), 0u);
    // In order: a list where an object is expected, a path without its leading slash, no answers
    // at all, an answer that is not text, and JSON that breaks off.
    for (const char* bad : {"[]", R"({"turns": [{"path": "x", "answers": ["/a"]}]})", R"({"turns": [{"path": "/x", "answers": []}]})",
                            R"({"turns": [{"path": "/x", "answers": [3]}]})", "{"}) {
        write("turns-bad.json", bad);
        EXPECT_FALSE(host::DemoTurns::load(folder())) << bad;
    }
}

// The program's own turns answer through its routes.
TEST_F(DemoFeedsTests, TheShippedTurnsAnswer) {
    const std::string shipped = ::testing::sourceDir() + "/resources/demo-feeds";
    auto feeds = DemoFeeds::load(shipped);
    auto turns = host::DemoTurns::load(shipped);
    ASSERT_TRUE(feeds && turns);
    // Repeated requests move along the turn, so an answer path that no shipped route serves would
    // show up as a status other than 200.
    for (int i = 0; i < 3; ++i) {
        auto answer = (*turns)->answer(request("/mediation/v1/config?unit=demo-banner-mediation-0001"), **feeds);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
    }
}

TEST(LoopbackHTTPServerTests, QueryValuesAreDecoded) {
    LoopbackHTTPServer::Request r;
    // One query holds all the cases. "a" comes twice and its first value counts, "c" has no "="
    // and reads as empty, "%zz" is no valid escape and is kept as written, and the name "%73"
    // decodes to "s".
    r.query = "a=1&b=x+y%21&c&a=2&bad=%zz&%73=escaped";
    EXPECT_EQ(r.queryValue("a"), "1");
    EXPECT_EQ(r.queryValue("b"), "x y!");
    EXPECT_EQ(r.queryValue("c"), "");
    EXPECT_EQ(r.queryValue("bad"), "%zz");
    EXPECT_EQ(r.queryValue("s"), "escaped");
    // A parameter that is not there gives no value, unlike "c" above, which is there but empty.
    EXPECT_EQ(r.queryValue("missing"), std::nullopt);
}

}  // namespace
}  // namespace demo_feeds_tests
