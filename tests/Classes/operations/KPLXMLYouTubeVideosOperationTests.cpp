/*
 * Checks the operation that turns an Atom feed with media elements into a list of videos. Most
 * tests share one feed whose four entries each break or bend a different rule, and makeOperation
 * wires an operation to an Outcome that records the handler's calls and arguments. The tests then
 * cover links and titles, dates, answers without videos, and cancellation both before the start
 * and between finding the entries and reading them.
 */
#include "Classes/operations/KPLXMLYouTubeVideosOperation.h"

#include <gtest/gtest.h>

#include "platform/foundation/DateFormatter.h"
#include "testing/TestEnvironment.h"

namespace kplxml_you_tube_videos_operation_tests {
namespace {

// The feed's prefixes differ from the operation's own ("xmlns", "media"): only the namespaces count.
constexpr const char* kFeed = R"(<?xml version="1.0" encoding="UTF-8"?>
<a:feed xmlns:a="http://www.w3.org/2005/Atom" xmlns:m="http://search.yahoo.com/mrss/">
  <a:entry>
    <a:published>2013-05-10T08:00:00.000Z</a:published>
    <a:title>First title</a:title>
    <a:title>Derby highlights</a:title>
    <m:group>
      <m:player url="http://videos.example/watch/1"/>
      <m:thumbnail url="http://videos.example/thumbs/1-a.jpg"/>
      <m:thumbnail url="http://videos.example/thumbs/1-b.jpg"/>
    </m:group>
  </a:entry>
  <a:entry>
    <a:published>2013-05-10T08:00:00Z</a:published>
    <a:title>No milliseconds</a:title>
    <m:group>
      <m:player url="https://videos.example/watch/2"/>
      <m:thumbnail url="/thumbs/2.jpg"/>
    </m:group>
  </a:entry>
  <a:entry>
    <a:published>2013-05-10T10:00:00.000+02:00</a:published>
    <a:title>Offset instead of Z</a:title>
    <m:group><m:player url="watch/3"/></m:group>
  </a:entry>
  <a:entry>
    <a:title>Without group</a:title>
    <a:group><a:player url="http://videos.example/wrong-namespace"/></a:group>
  </a:entry>
</a:feed>
)";

struct Outcome {
    int calls = 0;
    std::optional<KPLXMLYouTubeVideosOperation::Videos> videos;
    std::optional<ns::Error> error;
};

// The bytes of the body are copied into the operation, but the outcome is held by reference, so it
// must outlive any call of the handler. The operation is returned unstarted, which lets a test
// cancel it first.
std::shared_ptr<KPLXMLYouTubeVideosOperation> makeOperation(std::string_view body, Outcome& outcome) {
    auto operation = std::make_shared<KPLXMLYouTubeVideosOperation>();
    operation->setXMLData(ns::Data(body.begin(), body.end()));
    // The arguments are taken by value, so they can be moved into the outcome.
    operation->setCompletionHandler([&outcome](auto videos, auto error) {
        ++outcome.calls;
        outcome.videos = std::move(videos);
        outcome.error = std::move(error);
    });
    return operation;
}

class KPLXMLYouTubeVideosOperationTests : public testing::TestEnvironment {};

TEST_F(KPLXMLYouTubeVideosOperationTests, DecodesEntriesThroughTheRegisteredNamespaces) {
    Outcome outcome;
    makeOperation(kFeed, outcome)->start();
    ASSERT_EQ(outcome.calls, 1);
    ASSERT_TRUE(outcome.videos);
    EXPECT_FALSE(outcome.error);
    const auto& videos = *outcome.videos;
    // An entry with no usable link or date still becomes a video, which is why all four are
    // expected and can be indexed below.
    ASSERT_EQ(videos.size(), 4u);

    // The last title wins, the first thumbnail wins.
    EXPECT_EQ(videos[0]->title(), "Derby highlights");
    ASSERT_TRUE(videos[0]->URL());
    EXPECT_EQ(videos[0]->URL()->absoluteString(), "http://videos.example/watch/1");
    ASSERT_TRUE(videos[0]->iconURL());
    EXPECT_EQ(videos[0]->iconURL()->absoluteString(), "http://videos.example/thumbs/1-a.jpg");

    // An https player link is kept; a relative one, or one outside the media namespace, is not.
    ASSERT_TRUE(videos[1]->URL());
    EXPECT_EQ(videos[1]->URL()->scheme(), "https");
    // The thumbnail "/thumbs/2.jpg" is relative, so it is dropped just like the relative player
    // link "watch/3" of the next entry.
    EXPECT_FALSE(videos[1]->iconURL());
    EXPECT_FALSE(videos[2]->URL());
    // The fourth entry does have a player element, but it sits in the Atom namespace, so a match
    // on the local name alone would wrongly find it.
    EXPECT_FALSE(videos[3]->URL());
    EXPECT_EQ(videos[3]->title(), "Without group");
}

TEST_F(KPLXMLYouTubeVideosOperationTests, ReadsOnlyUTCDatesWithMilliseconds) {
    Outcome outcome;
    makeOperation(kFeed, outcome)->start();
    ASSERT_TRUE(outcome.videos);
    const auto& videos = *outcome.videos;
    // 08:00 UTC is 10:00 in Rome (UTC+2 in May).
    ASSERT_TRUE(videos[0]->date());
    ns::DateFormatter local;
    local.setDateFormat("HH:mm");
    // The formatter gets no zone here, so this also relies on the default zone being that of Rome.
    // If the closing "Z" were read as a mere letter in local time, the result would be "08:00".
    EXPECT_EQ(local.stringFromDate(*videos[0]->date()), "10:00");
    EXPECT_FALSE(videos[1]->date()) << "no milliseconds";
    EXPECT_FALSE(videos[2]->date()) << "an offset instead of the zone letter";
    EXPECT_FALSE(videos[3]->date()) << "no published element";
}

TEST_F(KPLXMLYouTubeVideosOperationTests, ReportsBadBodiesAndEmptyFeeds) {
    struct Case {
        const char* name;
        std::string body;
        bool error;
    };
    // A body that cannot be parsed gives an error, while a well-formed one without Atom entries
    // gives neither videos nor an error. The handler is called once in every case.
    const Case cases[] = {
        {"not XML", "<<< this is no feed", true},
        {"empty body", "", true},
        {"feed without entries", "<feed xmlns='http://www.w3.org/2005/Atom'><title>t</title></feed>", false},
        {"entries outside the Atom namespace", "<feed><entry><title>t</title></entry></feed>", false},
    };
    for (const auto& c : cases) {
        Outcome outcome;
        makeOperation(c.body, outcome)->start();
        EXPECT_EQ(outcome.calls, 1) << c.name;
        EXPECT_FALSE(outcome.videos) << c.name;
        EXPECT_EQ(outcome.error.has_value(), c.error) << c.name;
    }
}

TEST_F(KPLXMLYouTubeVideosOperationTests, ACancelledOperationCallsNoHandler) {
    Outcome before;
    auto cancelledFirst = makeOperation(kFeed, before);
    cancelledFirst->cancel();
    cancelledFirst->start();
    EXPECT_EQ(before.calls, 0);

    // Cancelled while it walks the entries: no partial array.
    Outcome during;
    auto walking = makeOperation(kFeed, during);
    auto document = xml::Document::fromString(kFeed);
    ASSERT_TRUE(document.ok());
    auto nodes = walking->videoNodesFromDocument_(*document);
    ASSERT_TRUE(nodes.ok());
    // The count proves that there were entries to read, so the nil result after cancel is not just
    // that of an empty list.
    ASSERT_EQ(nodes->size(), 4u);
    walking->cancel();
    EXPECT_FALSE(walking->videosFromNodes_(*nodes));
    // Starting after the cancellation must not reach the handler either.
    walking->start();
    EXPECT_EQ(during.calls, 0);
}

}  // namespace
}  // namespace kplxml_you_tube_videos_operation_tests
