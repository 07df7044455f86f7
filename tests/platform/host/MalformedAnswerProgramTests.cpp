// The program on the demo feeds with one feed answering 200 with something that is not that feed:
// the screen that asked says it could not read the answer, as it says its other errors, instead
// of an empty list that reads as "nothing published". A feed that is well-formed but lists
// nothing keeps the screen's own words for that.
#include <gtest/gtest.h>

#include <map>

#include "Classes/controllers/results/KPLResultsViewController.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/platform/host/ProgramTestFixture.h"

namespace malformed_answer_program_tests {
namespace {

constexpr const char* kUnreadable = "The server's answer could not be read.";

struct Feed {
    const char* name;
    const char* path;
    std::map<std::string, std::string> query;
    std::vector<const char*> commands;  // after the launch, to the screen of the feed
};

const Feed kNews{"news list", "/xml/articles/", {}, {}};
const Feed kSearch{"search", "/xml/articles/", {}, {"search Ferri"}};
const Feed kAlbums{"albums", "/xml/photos/", {{"type", "album"}}, {"tab Photogalleries"}};
const Feed kAlbum{"an album's photos", "/xml/photos/", {{"type", "photo"}}, {"tab Photogalleries", "row 0 0"}};
const Feed kMagazine{"magazine", "/webservice/v1/", {}, {"tab Magazine"}};
const Feed kVideos{"videos", "/feeds/api/videos", {}, {"tab Videos"}};
const Feed kStandings{"standings", "/webservice/classifica/", {}, {"tab Results"}};
const Feed kFixtures{"fixtures", "/webservice/calendario/", {}, {"tab Results", "tap Calendar"}};

class MalformedAnswerProgramTests : public ProgramTestFixture {
protected:
    // Launches with `feed` answering `body` (status 200) and goes to its screen.
    std::string screenOf(const Feed& feed, const std::string& body) {
        if (session_) session_->terminate();
        session_.reset();
        ns::resetSharedInstances();
        startServer();
        // The results tab opens on the segment it showed last: each case starts on the standings.
        ns::UserDefaults::standardUserDefaults()->removeObjectForKey(KPLResultsViewControllerLastSelectedSegmentIndexKey);
        host::LoopbackHTTPServer::Answer answer;
        answer.contentType = "text/xml";
        answer.body = body;
        server_->answerPathWith(feed.path, feed.query, answer);
        launch();
        std::string screen = session_->screen();
        for (const char* command : feed.commands) screen = run(command);
        return screen;
    }
};

TEST_F(MalformedAnswerProgramTests, EveryFeedsScreenSaysItCouldNotReadAnAnswerThatIsNotItsFeed) {
    struct Body {
        const char* name;
        std::string text;
    };
    const std::vector<Body> bodies = {
        {"not XML", "{\"error\": \"maintenance\"}"},
        {"an error page", "<html><body><h1>Service unavailable</h1></body></html>"},
        {"empty", ""},
    };
    for (const Feed& feed : {kNews, kSearch, kAlbums, kAlbum, kMagazine, kVideos, kStandings, kFixtures}) {
        for (const auto& body : bodies) {
            SCOPED_TRACE(std::string(feed.name) + ", " + body.name);
            const std::string screen = screenOf(feed, body.text);
            EXPECT_TRUE(ns::contains(screen, kUnreadable)) << screen;
        }
    }
}

TEST_F(MalformedAnswerProgramTests, AFeedThatListsNothingKeepsTheScreensOwnWords) {
    struct Case {
        Feed feed;
        const char* body;
        const char* shows;  // nullptr: no text at all
    };
    const std::vector<Case> cases = {
        {kNews, "<kpl><articles/></kpl>", "No Results"},
        {kAlbums, "<vqs><albums/></vqs>", nullptr},
        {kMagazine, "<vqs><magazines/></vqs>", nullptr},
        {kVideos, "<feed xmlns=\"http://www.w3.org/2005/Atom\"/>", nullptr},
        {kStandings, "<classifica/>", "No classification"},
        {kFixtures, "<calendario anno=\"2013\"/>", "Calendar is not available"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.feed.name);
        const std::string screen = screenOf(c.feed, c.body);
        EXPECT_FALSE(ns::contains(screen, kUnreadable)) << screen;
        if (c.shows) {
            EXPECT_TRUE(ns::contains(screen, c.shows)) << screen;
        }
    }
}

}  // namespace
}  // namespace malformed_answer_program_tests
