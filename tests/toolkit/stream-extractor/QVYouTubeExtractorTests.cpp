/*
 * Feeds hand-built pages to the page-parsing operation and then drives the whole extractor against
 * faked network answers. The page helpers write the escaped script text, and parse() runs one
 * operation and reduces it to an address or an error code. The fixture collects what completion
 * handlers report in one shared list, so a late or repeated report shows up as an extra entry. The
 * download tests spin the main loop until a condition holds and, where silence matters, let it go
 * idle before they look at that list.
 */
#include "toolkit/stream-extractor/QVYouTubeExtractor.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/net/HTTPURLProtocol.h"
#include "testing/FakeURLProtocol.h"
#include "testing/MainLoop.h"
#include "testing/TestEnvironment.h"
#include "toolkit/stream-extractor/QVYouTubeExtractorOperation_.h"

namespace qv_you_tube_extractor_tests {
namespace {

using testing::FakeURLProtocol;

// A page as the service's mobile site writes it: the data block is a script string whose quotes
// and ampersands are escaped.
std::string pageWithBlock(const std::string& escapedJSON, bool blankAfterComma = true) {
    // The guard characters )]}' sit inside the script string, directly before the JSON, so a
    // parser has to step over them before reading the block. The blank after the comma is optional
    // because both spellings of the marker must be recognised.
    return std::string("<html><script>var ls = window.localStorage;") + "ls.setItem('PIGGYBACK_DATA'," +
           (blankAfterComma ? " " : "") + "\")]}'" + escapedJSON + "\");</script></html>";
}

// Builds the block in its escaped form: each quote reaches the page as a backslash and a quote.
// Addresses are inserted as given, so the caller escapes them. The comma is written before every
// entry but the first, so an empty vector gives an empty list rather than a broken one.
std::string streams(const std::vector<std::string>& urls) {
    std::string list;
    for (const auto& url : urls) list += std::string(list.empty() ? "" : ",") + "{\\\"url\\\": \\\"" + url + "\\\"}";
    return "{\\\"content\\\": {\\\"video\\\": {\\\"fmt_stream_map\\\": [" + list + "]}}}";
}

// Both fields are optional so that a test can tell a missing address or error from one with an
// empty or zero value.
struct Outcome {
    std::optional<std::string> url;
    std::optional<std::int64_t> code;
};

// Runs one operation on the calling thread and reads its results as soon as start() returns, so it
// depends on start() having finished the parsing by then. Data and quality have to be set before
// that call.
Outcome parse(const std::string& page, QVYouTubeVideoQuality quality = QVYouTubeVideoQualityLast) {
    auto operation = std::make_shared<QVYouTubeExtractorOperation_>();
    operation->setData(ns::Data(page.begin(), page.end()));
    operation->setVideoQuality(quality);
    operation->start();
    Outcome outcome;
    if (operation->extractedURL()) outcome.url = operation->extractedURL()->absoluteString();
    if (operation->error()) {
        // Every error that passes through this helper must belong to the extractor's domain,
        // otherwise its code could match a listed one by accident. EXPECT is used because a
        // function returning a value cannot contain a fatal ASSERT.
        EXPECT_EQ(operation->error()->domain(), QVYouTubeExtractorErrorDomain);
        outcome.code = operation->error()->code();
    }
    return outcome;
}

// The quality selects by position, counted here on three streams: 0 gives the third, 1 the second
// and 2 the first. A value with no meaning of its own, such as 9, falls back to the last stream
// instead of failing.
TEST(QVYouTubeExtractorOperationTest, PicksTheStreamByQualityWithEitherMarker) {
    const auto three = streams({"http://v.example/1.mp4", "http://v.example/2.mp4", "http://v.example/3.mp4"});
    struct Case {
        const char* name;
        std::string page;
        QVYouTubeVideoQuality quality;
        const char* url;
    };
    // The ampersand case is escaped twice. The page holds two backslashes before u0026, script
    // unescaping leaves one, and the JSON reader then turns that escape into the ampersand.
    const Case cases[] = {
        {"default quality takes the last", pageWithBlock(three), 0, "http://v.example/3.mp4"},
        {"quality 2 takes the first", pageWithBlock(three), 2, "http://v.example/1.mp4"},
        {"quality 1 takes the second-to-last", pageWithBlock(three), 1, "http://v.example/2.mp4"},
        {"an unknown quality takes the last", pageWithBlock(three), 9, "http://v.example/3.mp4"},
        {"marker without the blank", pageWithBlock(three, false), 0, "http://v.example/3.mp4"},
        {"escaped ampersand in the address", pageWithBlock(streams({"http://v.example/v?a=1\\\\u0026b=2"})), 0,
         "http://v.example/v?a=1&b=2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto outcome = parse(c.page, c.quality);
        // Compares an optional with a C string: an empty optional is unequal to it, so a missing
        // address fails here without being dereferenced.
        EXPECT_EQ(outcome.url, c.url);
        EXPECT_FALSE(outcome.code.has_value());
    }
}

// The codes follow the stage that gives up: bytes that yield no text, then a page without a usable
// block, then a readable block without a usable address.
TEST(QVYouTubeExtractorOperationTest, PagesWithoutAUsableStreamFailWithTheirCode) {
    struct Case {
        const char* name;
        std::string page;
        QVYouTubeVideoQuality quality;
        std::int64_t code;
    };
    // With a single stream, quality 1 asks for a second-to-last entry that does not exist. That is
    // an error, not a fallback to the one stream there is, unlike the unknown quality in the test
    // above.
    const Case cases[] = {
        {"empty body", "", 0, QVYouTubeExtractorErrorCodeNoHTML},
        {"not UTF-8", "\xff\xfe\xfd", 0, QVYouTubeExtractorErrorCodeNoHTML},
        {"no marker", "<html>nothing here</html>", 0, QVYouTubeExtractorErrorCodeNoJSONData},
        {"empty block", pageWithBlock(""), 0, QVYouTubeExtractorErrorCodeNoJSONData},
        {"block ending in a lone backslash", pageWithBlock("{}\\"), 0, QVYouTubeExtractorErrorCodeNoJSONData},
        {"no stream map", pageWithBlock("{\\\"content\\\": {\\\"video\\\": {}}}"), 0, QVYouTubeExtractorErrorCodeNoStreamURL},
        {"empty stream map", pageWithBlock(streams({})), 0, QVYouTubeExtractorErrorCodeNoStreamURL},
        {"stream map of another type", pageWithBlock("{\\\"content\\\": {\\\"video\\\": {\\\"fmt_stream_map\\\": 3}}}"), 0,
         QVYouTubeExtractorErrorCodeNoStreamURL},
        {"entries that are not dictionaries",
         pageWithBlock("{\\\"content\\\": {\\\"video\\\": {\\\"fmt_stream_map\\\": [\\\"x\\\", 4]}}}"), 0,
         QVYouTubeExtractorErrorCodeNoStreamURL},
        {"entry without url", pageWithBlock("{\\\"content\\\": {\\\"video\\\": {\\\"fmt_stream_map\\\": [{}]}}}"), 0,
         QVYouTubeExtractorErrorCodeNoStreamURL},
        {"an address that is no URL", pageWithBlock(streams({"http://exa mple/ not a url"})), 0,
         QVYouTubeExtractorErrorCodeNoStreamURL},
        {"quality 1 with a single stream", pageWithBlock(streams({"http://v.example/1.mp4"})), 1,
         QVYouTubeExtractorErrorCodeNoStreamURL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto outcome = parse(c.page, c.quality);
        // The streamed dereference is evaluated only when the expectation fails, which is exactly
        // when the address exists.
        EXPECT_FALSE(outcome.url.has_value()) << *outcome.url;
        EXPECT_EQ(outcome.code, c.code);
    }
    // A block that is no JSON gives the JSON reader's own error, not one of the extractor.
    auto operation = std::make_shared<QVYouTubeExtractorOperation_>();
    // This text contains no backslash, so unescaping leaves it as it is and the failure comes from
    // the JSON step. It is run without parse(), whose domain check would reject the expected
    // foreign error.
    const std::string page = pageWithBlock("{not json");
    operation->setData(ns::Data(page.begin(), page.end()));
    operation->start();
    // Has to be fatal, because the next line dereferences the error.
    ASSERT_TRUE(operation->error().has_value());
    EXPECT_NE(operation->error()->domain(), QVYouTubeExtractorErrorDomain);
}

// Unescaping works on script string escapes before any JSON is read, and it answers nil when the
// text cannot be decoded.
TEST(QVYouTubeExtractorOperationTest, UnescapingDecodesScriptEscapes) {
    EXPECT_EQ(QVYouTubeExtractorOperation_::unescapeString("a\\u0026b"), "a&b");
    // Quotes that carry no backslash pass through unchanged beside the escaped ones.
    EXPECT_EQ(QVYouTubeExtractorOperation_::unescapeString("say \\\"hi\\\" \"there\""), "say \"hi\" \"there\"");
    // The last two escapes are a surrogate pair and must be joined into the single code point
    // U+1F600, which takes four bytes in UTF-8. Encoding the halves separately would give invalid
    // text.
    EXPECT_EQ(QVYouTubeExtractorOperation_::unescapeString("caf\\u00e9 \\ud83d\\ude00"), "caf\xc3\xa9 \xf0\x9f\x98\x80");
    EXPECT_EQ(QVYouTubeExtractorOperation_::unescapeString("line\\nnext\\/"), "line\nnext/");
    // A backslash with nothing after it is an incomplete escape, so the whole result is nil. The
    // lone-backslash page above ends in the no-JSON code for this reason.
    EXPECT_EQ(QVYouTubeExtractorOperation_::unescapeString("end\\"), std::nullopt);
}

// Shared ground for the download tests: the fake protocol is installed before the test body runs,
// so answers can be registered and requests counted from its first line.
class QVYouTubeExtractorTest : public testing::TestEnvironment {
protected:
    QVYouTubeExtractorTest() {
        net::HTTPURLProtocol::setLoopbackOnly(true);
        FakeURLProtocol::install();
    }

    // The handler writes one line per report, prefixed with the page, so reports of several
    // extractors in one test can be told apart. It captures the fixture by pointer, so the fixture
    // must outlive any report. A report with neither address nor error would read "error 0".
    std::shared_ptr<QVYouTubeExtractor> extractorFor(const std::string& page) {
        auto extractor = std::make_shared<QVYouTubeExtractor>();
        extractor->setYouTubeURL(ns::URL::withString(page));
        extractor->setCompletionHandler([this, page](const std::optional<ns::URL>& url, const std::optional<ns::Error>& error) {
            reports.push_back(page + " -> " + (url ? url->absoluteString() : "error " + std::to_string(error ? error->code() : 0)));
        });
        return extractor;
    }

    static std::string answerFor(const std::string& stream) { return pageWithBlock(streams({stream})); }

    // Filled in order of arrival by all extractors of a test, so the sizes awaited below are
    // running totals, not counts for one extractor.
    std::vector<std::string> reports;
};

TEST_F(QVYouTubeExtractorTest, DownloadsThePageAsAPhoneAndReportsOnce) {
    const std::string page = "http://video.example.test/watch?v=abc";
    FakeURLProtocol::respond(page, FakeURLProtocol::Answer::data(answerFor("http://v.example/abc.mp4"), "text/html"));
    auto extractor = extractorFor(page);
    extractor->start();
    // Waiting for the report alone would not show that the run has ended, so the condition also
    // asks for isRunning() to turn false.
    ASSERT_TRUE(testing::runMainLoopUntil([&] { return !reports.empty() && !extractor->isRunning(); }));
    // Gives a second report the chance to arrive; the comparison with a list of exactly one entry
    // would then fail.
    runUntilIdle();
    EXPECT_EQ(reports, std::vector<std::string>{page + " -> http://v.example/abc.mp4"});
    ASSERT_EQ(FakeURLProtocol::requests().size(), 1u);
    EXPECT_EQ(FakeURLProtocol::requests()[0].valueForHTTPHeaderField("User-Agent"), QVYouTubeExtractor::kUserAgent);

    const std::string missing = "http://video.example.test/watch?v=gone";
    // A transport failure must reach the handler with its own code, not be turned into one of the
    // extractor's codes.
    FakeURLProtocol::respond(missing, FakeURLProtocol::Answer::failure(ns::kURLErrorNetworkConnectionLost));
    auto failing = extractorFor(missing);
    failing->start();
    ASSERT_TRUE(testing::runMainLoopUntil([&] { return reports.size() == 2; }));
    EXPECT_EQ(reports[1], missing + " -> error " + std::to_string(ns::kURLErrorNetworkConnectionLost));

    // A page with its stream, but megabytes longer than a video page is, is refused unread.
    const std::string padded = "http://video.example.test/watch?v=padded";
    // 6 * 1024 * 1024 adds 6,291,456 spaces behind a complete page. If the length were not
    // limited, the parser would find the stream and report its address, so the expected error can
    // come only from the size.
    FakeURLProtocol::respond(padded, FakeURLProtocol::Answer::data(answerFor("http://v.example/padded.mp4") +
                                                                       std::string(6 * 1024 * 1024, ' '), "text/html"));
    auto refused = extractorFor(padded);
    refused->start();
    ASSERT_TRUE(testing::runMainLoopUntil([&] { return reports.size() == 3; }));
    EXPECT_EQ(reports[2], padded + " -> error " + std::to_string(ns::kURLErrorDataLengthExceedsMaximum));
}

// An extractor whose owner acts the moment the page has downloaded, while it is being parsed.
class InterruptedExtractor : public QVYouTubeExtractor {
public:
    std::function<void(QVYouTubeExtractor&)> onDownloaded;
    void connectionDidFinishLoading(net::URLConnection& connection) override {
        // The base class goes first, so the hook finds the extractor in the state that follows a
        // finished download.
        QVYouTubeExtractor::connectionDidFinishLoading(connection);
        // The hook is moved out and cleared before it is called. It therefore runs once even if it
        // starts the same extractor again, the function stays alive while it runs, and a test can
        // wait for the member to become empty.
        if (auto act = std::exchange(onDownloaded, nullptr)) act(*this);
    }
};

TEST_F(QVYouTubeExtractorTest, CancellingDuringTheDownloadOrTheParsingReportsNothing) {
    const std::string page = "http://video.example.test/watch?v=slow";
    auto extractor = extractorFor(page);
    extractor->start();
    // No answer is registered for this page yet, so the request stays pending and the cancel falls
    // in the middle of the download.
    ASSERT_TRUE(testing::runMainLoopUntil([] { return FakeURLProtocol::pendingRequests().size() == 1; }));
    // Keeps a handle on the request, so that its stopped state can still be read after the cancel.
    auto pending = FakeURLProtocol::pendingRequests().front();
    extractor->cancel();
    runUntilIdle();
    EXPECT_TRUE(pending->isStopped());
    EXPECT_FALSE(extractor->isRunning());

    // From here on the page has an answer, so the second extractor completes its download and is
    // cancelled at the next stage.
    FakeURLProtocol::respond(page, FakeURLProtocol::Answer::data(answerFor("http://v.example/slow.mp4"), "text/html"));
    auto parsing = std::make_shared<InterruptedExtractor>();
    parsing->setYouTubeURL(ns::URL::withString(page));
    parsing->setCompletionHandler([this](const auto&, const auto&) { reports.push_back("reported"); });
    parsing->onDownloaded = [](QVYouTubeExtractor& e) { e.cancel(); };
    parsing->start();
    // The hook empties itself just before it cancels. Letting the loop run idle afterwards gives a
    // finished parse time to deliver the report that must not come.
    ASSERT_TRUE(testing::runMainLoopUntil([&] { return !parsing->onDownloaded; }));
    runUntilIdle();
    // Covers both halves of the test, since both handlers write to the same list.
    EXPECT_TRUE(reports.empty()) << reports.front();
}

// One extractor is reused while its cancelled parse may still be winding up. That leftover must
// neither report the first address nor end the second run.
TEST_F(QVYouTubeExtractorTest, TheLeftoversOfACancelledRunNeverTouchTheNextOne) {
    const std::string first = "http://video.example.test/watch?v=first";
    const std::string second = "http://video.example.test/watch?v=second";
    FakeURLProtocol::respond(first, FakeURLProtocol::Answer::data(answerFor("http://v.example/first.mp4"), "text/html"));
    auto extractor = std::make_shared<InterruptedExtractor>();
    // Only the first address has a registered answer. The second stays pending, which holds the
    // new run open while the old one clears away.
    extractor->setYouTubeURL(ns::URL::withString(first));
    extractor->setCompletionHandler([this](const std::optional<ns::URL>& url, const auto&) {
        reports.push_back(url ? url->absoluteString() : "error");
    });
    // The first page is being parsed when the carousel moves on to the second.
    extractor->onDownloaded = [second](QVYouTubeExtractor& e) {
        // The order matters: the old run is cancelled before the address changes, and the new
        // address is in place before start() reads it.
        e.cancel();
        e.setYouTubeURL(ns::URL::withString(second));
        e.start();
    };
    extractor->start();
    ASSERT_TRUE(testing::runMainLoopUntil([] { return FakeURLProtocol::pendingRequests().size() == 1; }));
    runUntilIdle();  // the first run's clean-up has come and gone
    // If the cancelled run's clean-up reset the shared state, the extractor would no longer count
    // as running here, although its second request is still open.
    EXPECT_TRUE(extractor->isRunning());
    EXPECT_TRUE(reports.empty());
    ASSERT_TRUE(FakeURLProtocol::answerPending(second, FakeURLProtocol::Answer::data(answerFor("http://v.example/second.mp4"), "text/html")));
    ASSERT_TRUE(testing::runMainLoopUntil([&] { return !reports.empty(); }));
    runUntilIdle();
    // Exactly one entry, with the second address: nothing from the first run came before it or
    // after it.
    EXPECT_EQ(reports, std::vector<std::string>{"http://v.example/second.mp4"});
}

}  // namespace
}  // namespace qv_you_tube_extractor_tests
