/*
 * Decodes article XML into a result with title, body, links, photos and videos, and checks what is
 * kept, dropped or rewritten. The fixture class runs the operation on a real queue and waits for
 * it, with its own parameters and a bundle for the stop-word list; both influence the body, so
 * tests set them before decoding. The tests at the end call the static body functions directly,
 * without queue or XML, to pin how image addresses are found and moved to another scheme.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "Classes/operations/KPLNewsDetailOperation.h"
#include "Classes/services/KPLParameters.h"
#include "platform/foundation/OperationQueue.h"
#include "testing/TestEnvironment.h"
#include "tests/Classes/Models/NewsDetail/ArticleTestBundle.h"
#include "testing/SourcePaths.h"

namespace kpl_news_detail_operation_tests {
namespace {

using article_testing::TestBundle;

// Binary mode matters for the line-end fixture, whose "\r\n" must reach the XML parser unchanged
// on each platform.
std::string fixture(const std::string& name) {
    std::ifstream in(::testing::fixturesDir() + "/article/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    std::stringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

ns::Data bytes(const std::string& text) { return ns::Data(text.begin(), text.end()); }

// The three nested elements are the least the decoder needs to give a result; the children go in
// as raw XML, so markup meant for the body has to be escaped by the caller.
std::string articleWith(const std::string& children) {
    return "<kpl><articles><article>" + children + "</article></articles></kpl>";
}

class KPLNewsDetailOperationTests : public testing::TestEnvironment {
protected:
    // The parameters are a shared instance, so each test starts by putting back the setting that
    // leaves line ends alone, whatever an earlier test chose.
    KPLNewsDetailOperationTests() { setSubstituteNewLines(false); }

    void setSubstituteNewLines(bool substitute) {
        // Replaces the whole shared instance: after this call it holds this one setting and
        // nothing else.
        KPLParameters::setSharedInstance(std::make_shared<KPLParameters>(
            ns::Value::Dictionary{{"KPLNewsDetailSubstituteNewLines", substitute}}));
    }

    // Runs a new operation on a queue of width 1, as the article screen does.
    std::shared_ptr<KPLNewsDetailOperationResult> decode(const std::string& xml,
                                                         std::optional<std::string> scheme = "kplhttp") {
        // Everything is set before the operation is queued, since it may start at once on another
        // thread. The result is read only after waitUntilFinished(), when the operation no longer
        // writes to it. The result is null when the XML holds no article.
        auto operation = std::make_shared<KPLNewsDetailOperation>();
        operation->setXMLData(bytes(xml));
        operation->setBodyImagesURLScheme(std::move(scheme));
        queue_->addOperation(operation);
        operation->waitUntilFinished();
        return operation->result();
    }

    // Uses the home directory provided by the base class, which is constructed before the members.
    TestBundle bundle_{homeDirectory()};
    std::shared_ptr<ns::OperationQueue> queue_ = [] {
        auto queue = std::make_shared<ns::OperationQueue>();
        queue->setMaxConcurrentOperationCount(1);
        return queue;
    }();
};

TEST_F(KPLNewsDetailOperationTests, DecodesAFullArticle) {
    const auto result = decode(fixture("article_full.xml"));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->title(), "Derby della Lanterna: Ferrandi out for three weeks");
    EXPECT_EQ(result->author(), "Marco Bellini");
    EXPECT_EQ(result->source(), "Redazione KP&L");
    EXPECT_EQ(result->sourceURL(), ns::URL::withString("http://www.kpl-demo.example/news/40231-derby-ferrandi.html"));
    EXPECT_EQ(result->bigThumbnailURLString(), "http://img.feeds.example.net/thumbs/l/40231.jpg");
    // The picture and the link to the same picture both point at the Referer scheme.
    EXPECT_EQ(result->HTMLBody(),
              "<div class=\"article\"><p>The captain left training early on Monday.</p><p><img "
              "src=\"kplhttp://img.feeds.example.net/body/40231-1.jpg\" alt=\"Ferrandi\"/></p><p>Scans confirmed a thigh "
              "strain; see <a href=\"kplhttp://img.feeds.example.net/body/40231-1.jpg\">the picture</a>.</p></div>");

    // Links without an address, or whose address is no URL, are skipped.
    ASSERT_TRUE(result->links());
    ASSERT_EQ(result->links()->size(), 2u);
    EXPECT_EQ((*result->links())[0]->title(), "Ferrandi's last injury");
    EXPECT_EQ((*result->links())[0]->URL(), ns::URL::withString("http://www.kpl-demo.example/news/40190.html"));
    EXPECT_EQ((*result->links())[1]->title(), "Derby: the probable line-ups");

    ASSERT_TRUE(result->photos());
    ASSERT_EQ(result->photos()->size(), 2u);
    const auto& first = *(*result->photos())[0];
    // The first address is the small picture and the second the large one; either can be missing,
    // as the quirks test shows.
    EXPECT_EQ(first.image1URL(), ns::URL::withString("http://img.feeds.example.net/photos/s/1.jpg"));
    EXPECT_EQ(first.image2URL(), ns::URL::withString("http://img.feeds.example.net/photos/l/1.jpg"));
    EXPECT_EQ(first.mediaCaption(), "© Foto Rossi – Ferrandi at training");
    // A photo without author and caption stays in the list with both values absent, not as empty
    // text.
    EXPECT_FALSE((*result->photos())[1]->author().has_value());
    EXPECT_FALSE((*result->photos())[1]->caption().has_value());

    ASSERT_TRUE(result->videos());
    ASSERT_EQ(result->videos()->size(), 1u);
    const auto& video = *(*result->videos())[0];
    EXPECT_EQ(video.code(), "v-1");
    EXPECT_EQ(video.source(), KPLNewsVideoSourceYouTube);
    // The media kind follows from the source: YouTube gets a kind of its own, while an unknown
    // source is treated as a plain video in the quirks test.
    EXPECT_EQ(video.mediaKind(), JXKMediaAssetKindYouTubeVideo);
    EXPECT_EQ(video.URL(), ns::URL::withString("http://video.example.net/watch?v=abc123"));
    EXPECT_EQ(video.thumbnailURL(), ns::URL::withString("http://video.example.net/thumbs/abc123.jpg"));
}

TEST_F(KPLNewsDetailOperationTests, DecodesAnArticleWithoutOptionalParts) {
    const auto result = decode(fixture("article_minimal.xml"));
    ASSERT_TRUE(result);
    // The title is taken as it stands, with the blanks at both ends.
    EXPECT_EQ(result->title(), "  Untrimmed title  ");
    EXPECT_EQ(result->HTMLBody(), "<p>Short text without pictures.</p>");
    EXPECT_FALSE(result->author().has_value());
    EXPECT_FALSE(result->source().has_value());
    EXPECT_FALSE(result->sourceURL().has_value());
    EXPECT_FALSE(result->bigThumbnailURLString().has_value());
    // An element that isn't there leaves the list absent. That differs from an element without
    // entries, which gives a list of size zero, so callers have to handle both.
    EXPECT_FALSE(result->links().has_value());
    EXPECT_FALSE(result->photos().has_value());
    EXPECT_FALSE(result->videos().has_value());

    // An article without any children still gives a result; only a missing article element gives
    // none.
    const auto bare = decode(articleWith(""));
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->title().has_value());
    EXPECT_FALSE(bare->HTMLBody().has_value());
}

TEST_F(KPLNewsDetailOperationTests, MediaAndAddressQuirks) {
    const auto result = decode(fixture("article_media_quirks.xml"));
    ASSERT_TRUE(result);
    // Of several titles the last one is used, as with the author and source elements further down.
    EXPECT_EQ(result->title(), "Last title counts");
    // The big picture must begin with "http://"; the source address only with "http".
    EXPECT_FALSE(result->bigThumbnailURLString().has_value());
    EXPECT_EQ(result->sourceURL(), ns::URL::withString("https://www.kpl-demo.example/news/40103.html"));
    // A "links" element holding only blanks gives an empty list.
    ASSERT_TRUE(result->links());
    EXPECT_TRUE(result->links()->empty());

    ASSERT_TRUE(result->videos());
    ASSERT_EQ(result->videos()->size(), 2u);
    const auto& capitalised = *(*result->videos())[0];
    // The source name is compared with its exact case, so the capitalised spelling is unknown. The
    // video is kept all the same.
    EXPECT_EQ(capitalised.source(), KPLNewsVideoSourceUnknown);
    EXPECT_EQ(capitalised.mediaKind(), JXKMediaAssetKindVideo);
    const auto& mp4 = *(*result->videos())[1];
    EXPECT_EQ(mp4.source(), KPLNewsVideoSourceMP4);
    EXPECT_FALSE(mp4.code().has_value());
    EXPECT_FALSE(mp4.thumbnailURL().has_value());

    ASSERT_TRUE(result->photos());
    ASSERT_EQ(result->photos()->size(), 2u);
    const auto& onlyFull = *(*result->photos())[0];
    // A photo with a single address is kept, and that address stays in its own slot; the other
    // slot isn't filled from it.
    EXPECT_FALSE(onlyFull.image1URL().has_value());
    EXPECT_EQ(onlyFull.image2URL(), ns::URL::withString("http://img.feeds.example.net/photos/l/only2.jpg"));
    const auto& onlySmall = *(*result->photos())[1];
    EXPECT_EQ(onlySmall.image1URL(), ns::URL::withString("http://img.feeds.example.net/photos/s/only1.jpg"));
    EXPECT_EQ(onlySmall.mediaCaption(), "Only the small one");
}

TEST_F(KPLNewsDetailOperationTests, EmptyMediaGivesEmptyListsAndLastElementsCount) {
    // The input ends its media with an empty element, after which both lists exist and are empty.
    // The repeated author and source show the same rule for text: the last element counts even
    // when it is empty, so "First" is gone and the author is absent, while the source becomes
    // "New".
    const auto result = decode(articleWith(
        "<media><photo><thumb2>http://a/1.jpg</thumb2></photo></media><media/>"
        "<author>First</author><author></author><source>Old</source><source>New</source>"));
    ASSERT_TRUE(result);
    ASSERT_TRUE(result->photos());
    ASSERT_TRUE(result->videos());
    EXPECT_TRUE(result->photos()->empty());
    EXPECT_TRUE(result->videos()->empty());
    EXPECT_FALSE(result->author().has_value());
    EXPECT_EQ(result->source(), "New");
}

TEST_F(KPLNewsDetailOperationTests, InputsThatGiveNoResult) {
    // The row with another root has a complete article inside, so it shows that the path is
    // followed from "kpl" and an article elsewhere is not picked up.
    const std::pair<const char*, std::string> cases[] = {
        {"empty data", ""},
        {"not XML", "this is not xml at all"},
        {"no article", "<kpl><articles></articles></kpl>"},
        {"another root", "<feed><articles><article><title>x</title></article></articles></feed>"},
        {"truncated before the article", "<?xml version=\"1.0\"?><kpl><artic"},
    };
    for (const auto& [name, xml] : cases) EXPECT_FALSE(decode(xml)) << name;
}

TEST_F(KPLNewsDetailOperationTests, ACancelledOperationLeavesNoResult) {
    auto operation = std::make_shared<KPLNewsDetailOperation>();
    operation->setXMLData(bytes(fixture("article_full.xml")));
    // Cancelled before it is queued. The operation still has to reach its finished state, or the
    // wait below would never return; it just leaves no result.
    operation->cancel();
    queue_->addOperation(operation);
    operation->waitUntilFinished();
    EXPECT_FALSE(operation->result());
}

TEST_F(KPLNewsDetailOperationTests, DamagedAnswersNeverCrash) {
    // Every cut of a real answer, and bytes flipped at random: a result or none, never a crash.
    const std::string full = fixture("article_full.xml");
    // The results are ignored because a cut may leave enough for an article or not. Steps of 7
    // bytes keep the number of runs down while still cutting inside tags, addresses and text.
    for (std::size_t cut = 0; cut < full.size(); cut += 7) decode(full.substr(0, cut));
    // A fixed seed gives the same damage on each run, so a crash can be repeated. The ten
    // positions of a round may coincide, and a new byte may equal the old one.
    std::mt19937 random(7);
    for (int round = 0; round < 50; ++round) {
        std::string damaged = full;
        for (int i = 0; i < 10; ++i) damaged[random() % damaged.size()] = static_cast<char>(random() % 256);
        decode(damaged);
    }
}

TEST_F(KPLNewsDetailOperationTests, LineEndsBecomeBreaksAfterTheStopWords) {
    // A pair that would match across a line end if the markup came first.
    bundle_.writePropertyList("StopWords", ns::Value(ns::Value::Array{TestBundle::stopWord("<br />", "[broken]")}));
    // Switched on before decoding. If the breaks were inserted first, the stop word above would
    // turn them into "[broken]"; the expected body with its two breaks shows that the stop words
    // run earlier.
    setSubstituteNewLines(true);
    const auto result = decode(fixture("article_line_ends.xml"));
    ASSERT_TRUE(result);
    // The parser reads "\r\n" as "\n", so each line end becomes one break.
    EXPECT_EQ(result->HTMLBody(), "<p>First line<br />Second line</p><br />Third line");

    // The same input with the setting off keeps plain line ends in the body.
    setSubstituteNewLines(false);
    EXPECT_EQ(decode(fixture("article_line_ends.xml"))->HTMLBody(), "<p>First line\nSecond line</p>\nThird line");
}

TEST_F(KPLNewsDetailOperationTests, StopWordsApplyToTheBodyOnly) {
    // The stop word must be written before the article is decoded. The body loses the double blank
    // as well as the short name, while the title, with the same words, keeps both.
    bundle_.writePropertyList("StopWords", ns::Value(ns::Value::Array{TestBundle::stopWord("Juve", "Juventus")}));
    const auto result = decode(articleWith("<title>Juve  wins</title><text>&lt;p&gt;Juve  wins&lt;/p&gt;</text>"));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->HTMLBody(), "<p>Juventus wins</p>");
    EXPECT_EQ(result->title(), "Juve  wins");
}

TEST_F(KPLNewsDetailOperationTests, BodyOfSeveralElementsGetsItsImagesRedirected) {
    // The body has two paragraphs side by side, a named HTML entity and unclosed images, so it is
    // no well-formed XML document. The addresses are redirected even so, and the rest, such as the
    // capitals in IMG SRC and the escaped ampersand, stays as written.
    const auto result = decode(fixture("article_body_of_siblings.xml"));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->HTMLBody(),
              "<p>Before&nbsp;the match: <img src=\"kplhttp://img.feeds.example.net/body/a.jpg\"></p>\n"
              "<p>After the match: <IMG SRC=\"kplhttp://img.feeds.example.net/body/b.jpg?w=640&amp;h=480\"></p>");
}

TEST(KPLNewsDetailOperationBodyTests, RedirectsImageAddressesToTheScheme) {
    struct Case {
        const char* name;
        const char* body;
        const char* expected;
    };
    // An address found in an image is replaced wherever it occurs in the body, ignoring case, and
    // only its scheme changes. The overlapping rows guard against a double prefix: a.jpg is the
    // beginning of a.jpg?size=big, yet each gets "kplhttp" once, and an address already redirected
    // is left alone. Secure and relative addresses stay, and so does a link that is no image's
    // address.
    const Case cases[] = {
        {"one element", "<p><img src=\"http://i.example/a.jpg\"/></p>", "<p><img src=\"kplhttp://i.example/a.jpg\"/></p>"},
        {"sibling paragraphs", "<p><img src=\"http://i.example/a.jpg\"></p><p><img src=\"http://i.example/b.jpg\"></p>",
         "<p><img src=\"kplhttp://i.example/a.jpg\"></p><p><img src=\"kplhttp://i.example/b.jpg\"></p>"},
        {"named HTML entity", "<p>Ciao&nbsp;<img src=\"http://i.example/a.jpg\"/></p>",
         "<p>Ciao&nbsp;<img src=\"kplhttp://i.example/a.jpg\"/></p>"},
        {"the same image twice", "<p><img src=\"http://i.example/a.jpg\"/><img src=\"http://i.example/a.jpg\"/></p>",
         "<p><img src=\"kplhttp://i.example/a.jpg\"/><img src=\"kplhttp://i.example/a.jpg\"/></p>"},
        {"scheme in capitals", "<p><img src=\"HTTP://i.example/A.jpg\"/></p>", "<p><img src=\"kplhttp://i.example/A.jpg\"/></p>"},
        {"address with different case elsewhere", "<p><img src=\"http://i.example/a.jpg\"/> HTTP://I.EXAMPLE/A.JPG</p>",
         "<p><img src=\"kplhttp://i.example/a.jpg\"/> kplhttp://I.EXAMPLE/A.JPG</p>"},
        {"an address containing another",
         "<p><img src=\"http://i.example/a.jpg\"/><img src=\"http://i.example/a.jpg?size=big\"/></p>",
         "<p><img src=\"kplhttp://i.example/a.jpg\"/><img src=\"kplhttp://i.example/a.jpg?size=big\"/></p>"},
        {"an address inside another's query",
         "<p><img src=\"http://p.example/?u=http://i.example/a.jpg\"/><img src=\"http://i.example/a.jpg\"/></p>",
         "<p><img src=\"kplhttp://p.example/?u=kplhttp://i.example/a.jpg\"/><img src=\"kplhttp://i.example/a.jpg\"/></p>"},
        {"already redirected", "<p><img src=\"kplhttp://i.example/a.jpg\"/><img src=\"http://i.example/a.jpg\"/></p>",
         "<p><img src=\"kplhttp://i.example/a.jpg\"/><img src=\"kplhttp://i.example/a.jpg\"/></p>"},
        {"escaped ampersand", "<p><img src=\"http://i.example/a.jpg?w=1&amp;h=2\"/></p>",
         "<p><img src=\"kplhttp://i.example/a.jpg?w=1&amp;h=2\"/></p>"},
        {"https and relative addresses stay", "<p><img src=\"https://i.example/a.jpg\"/><img src=\"/b.jpg\"/><img src=\"\"/></p>",
         "<p><img src=\"https://i.example/a.jpg\"/><img src=\"/b.jpg\"/><img src=\"\"/></p>"},
        {"no image", "<p>Only <a href=\"http://i.example/\">text</a></p>", "<p>Only <a href=\"http://i.example/\">text</a></p>"},
        {"plain text", "Just words", "Just words"},
        {"empty body", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KPLNewsDetailOperation::HTMLBody(c.body, "kplhttp"), c.expected) << c.name;
        // Without a scheme the body must come back unchanged for each row, including those with
        // images.
        EXPECT_EQ(KPLNewsDetailOperation::HTMLBody(c.body, std::nullopt), c.body) << c.name << " without scheme";
    }
}

TEST(KPLNewsDetailOperationBodyTests, FindsImageAddressesInDocumentOrder) {
    // Addresses come back unescaped, "a&amp;b.jpg" as "a&b.jpg", so they can't be searched for in
    // the body text as they are. An image without an address is passed over, and capitals in the
    // tag make no difference.
    EXPECT_EQ(KPLNewsDetailOperation::imagesURLStringsInHTMLBody(
                  "<div><img src=\"b.jpg\"></div><p><img alt=\"none\"><IMG SRC=\"a&amp;b.jpg\"></p>"),
              (std::vector<std::string>{"b.jpg", "a&b.jpg"}));
    // No picture gives an absent value and not an empty list, and the empty body is treated the
    // same way.
    EXPECT_FALSE(KPLNewsDetailOperation::imagesURLStringsInHTMLBody("<p>no pictures</p>").has_value());
    EXPECT_FALSE(KPLNewsDetailOperation::imagesURLStringsInHTMLBody("").has_value());
}

}  // namespace
}  // namespace kpl_news_detail_operation_tests
