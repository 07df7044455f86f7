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
    const char* root;                   // the feed's root element
};

const Feed kNews{"news list", "/xml/articles/", {}, {}, "kpl"};
const Feed kSearch{"search", "/xml/articles/", {}, {"search Ferri"}, "kpl"};
const Feed kAlbums{"albums", "/xml/photos/", {{"type", "album"}}, {"tab Photogalleries"}, "vqs"};
const Feed kAlbum{"an album's photos", "/xml/photos/", {{"type", "photo"}}, {"tab Photogalleries", "row 0 0"}, "vqs"};
const Feed kMagazine{"magazine", "/webservice/v1/", {}, {"tab Magazine"}, "vqs"};
const Feed kVideos{"videos", "/feeds/api/videos", {}, {"tab Videos"}, "feed"};
const Feed kStandings{"standings", "/webservice/classifica/", {}, {"tab Results"}, "classifica"};
const Feed kFixtures{"fixtures", "/webservice/calendario/", {}, {"tab Results", "tap Calendar"}, "calendario"};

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

// The feed's own root element with elements nested 100,000 deep inside, beyond what the parser
// reads: the part it read lists nothing, which must not show as a feed that lists nothing.
std::string nestedIn(const char* root) {
    std::string body = std::string("<") + root + ">";
    for (int level = 0; level < 100'000; ++level) body += "<a>";
    for (int level = 0; level < 100'000; ++level) body += "</a>";
    return body + "</" + root + ">";
}

TEST_F(MalformedAnswerProgramTests, EveryFeedsScreenSaysItCouldNotReadAnAnswerThatIsNotItsFeed) {
    struct Body {
        const char* name;
        std::string text;
    };
    for (const Feed& feed : {kNews, kSearch, kAlbums, kAlbum, kMagazine, kVideos, kStandings, kFixtures}) {
        const std::vector<Body> bodies = {
            {"not XML", "{\"error\": \"maintenance\"}"},
            {"an error page", "<html><body><h1>Service unavailable</h1></body></html>"},
            {"empty", ""},
            {"nested", nestedIn(feed.root)},
        };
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
