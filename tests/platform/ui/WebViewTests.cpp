/*
 * Drives a web view against network answers set up by the test and files written under its home
 * directory, then reads the outcome from the delegate's log, the sets of loaded and failed
 * pictures, and the page printed as text. Loads proceed on the run loop, so a test registers its
 * answers, starts the load and calls runUntilIdle before it looks. A page load first asks the
 * delegate, then starts, and ends in finish or fail. A picture that fails goes into the failed set
 * and leaves the page to finish. Further tests hold the view to its limits on concurrent loads,
 * body length, decoding memory and repeated wrapping.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>
#include <random>
#include <set>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ScreenPrinter.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/WebView.h"
#include "testing/FakeURLProtocol.h"
#include "testing/LargestAllocation.h"
#include "testing/TestEnvironment.h"
#include "tests/platform/graphics/ImageFixtures.h"

namespace web_view_tests {

using namespace ui;
using testing::FakeURLProtocol;

namespace {

// Turns the delegate's callbacks into one list of strings, so that a test can compare their order
// as well as their number. Addresses that begin with an entry of refuse are turned down.
struct Recorder : WebViewDelegate {
    std::vector<std::string> log;
    std::vector<std::string> refuse;
    bool webViewShouldStartLoadWithRequest(WebView&, const net::URLRequest& r, WebViewNavigationType type) override {
        // Logged before the decision, so a refused request still leaves an "ask" line, with no
        // "start" after it.
        log.push_back("ask " + r.url().absoluteString() + (type == WebViewNavigationType::LinkClicked ? " (link)" : ""));
        for (const auto& prefix : refuse) {
            // rfind with position 0 can match only at the beginning, which makes this a prefix
            // test.
            if (r.url().absoluteString().rfind(prefix, 0) == 0) return false;
        }
        return true;
    }
    void webViewDidStartLoad(WebView&) override { log.push_back("start"); }
    void webViewDidFinishLoad(WebView&) override { log.push_back("finish"); }
    void webViewDidFailLoadWithError(WebView&, const ns::Error& e) override { log.push_back("fail " + std::to_string(e.code())); }
};

// A PNG of `side` x `side` pixels, as a server sends it: flat, or of noise (which does not pack:
// about four bytes a pixel).
std::string pictureBytes(int side = 2, bool noise = false) {
    // Four bytes a pixel, so a side of 2 gives 16 bytes and a side of 512 gives 1,048,576.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * 4, 0x80);
    // The fixed seed makes the noise the same on each run, and so the size of the PNG too.
    std::mt19937 random(7);
    if (noise) {
        for (auto& byte : pixels) byte = static_cast<std::uint8_t>(random());
    }
    auto png = cg::Image::withPixels(side, side, std::move(pixels))->PNGRepresentation();
    // A failed encoding gives an empty string instead of stopping the test here.
    return png.ok() ? std::string(png->begin(), png->end()) : std::string();
}

// The page as a person reads it: the printer's lines under the web page's own.
std::string printed(const ui::WebView& web) {
    ui::ScreenDescription out(cg::Rect(0, 0, 320, 480));
    web.describe(out);
    return out.text();
}

// Gives each test a new web view and recorder. The delegate is not set here: a test that reads the
// log must call setDelegate before it loads.
class WebViewTests : public testing::TestEnvironment {
protected:
    // Put in place before the test body runs, so that the answers it registers serve the loads it
    // starts.
    void SetUp() override { FakeURLProtocol::install(); }
    std::shared_ptr<WebView> web = std::make_shared<WebView>(cg::Rect(0, 0, 320, 400));
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(WebViewTests, HTMLStringsFetchTheirImagesThroughTheLoadingSystemThenFinish) {
    web->setDelegate(recorder);
    // The bytes are a PNG although the answer calls them image/jpeg. The picture still counts as
    // loaded, so the declared type does not decide.
    FakeURLProtocol::respond("kplhttp://img.example/a.jpg", FakeURLProtocol::Answer::data(pictureBytes(), "image/jpeg"));
    // The page names this one as plain b.png; it is resolved against the base address before it is
    // asked for.
    FakeURLProtocol::respond("http://base.example/b.png", FakeURLProtocol::Answer::failure(ns::kURLErrorNotConnectedToInternet));
    web->loadHTMLString("<html><head><title> Derby </title></head><body><img src='kplhttp://img.example/a.jpg'>"
                        "<img src='b.png'><img src='kplhttp://img.example/a.jpg'></body></html>",
                        ns::URL::withString("http://base.example/"));
    // The load counts as under way as soon as the call returns, before the loop has run.
    EXPECT_TRUE(web->isLoading());
    runUntilIdle();
    // The failed b.png leaves no trace in the log: the page still finishes.
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"ask http://base.example/", "start", "finish"}));
    EXPECT_EQ(web->pageTitle(), "Derby");
    // The title is answered by the view itself and this script is not recorded. The scrollTo
    // script below gets an empty result and is kept in evaluatedScripts.
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.title;"), "Derby");
    EXPECT_EQ(web->imageURLs(), (std::vector<std::string>{"kplhttp://img.example/a.jpg", "http://base.example/b.png"}));
    // The page names this picture twice, but it is listed once and fetched once.
    EXPECT_EQ(FakeURLProtocol::requestCount("kplhttp://img.example/a.jpg"), 1);
    EXPECT_EQ(web->loadedImageURLs().count("kplhttp://img.example/a.jpg"), 1u);
    EXPECT_EQ(web->failedImageURLs().count("http://base.example/b.png"), 1u);
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("scrollTo(0,0)"), "");
    EXPECT_EQ(web->evaluatedScripts(), (std::vector<std::string>{"scrollTo(0,0)"}));
}

// A page of many large pictures: they come a few at a time, and each is held only from its first
// byte until it is decoded, so the page never holds more than a few of them, never all.
TEST_F(WebViewTests, ManyLargePicturesComeAFewAtATimeAndEachIsHeldOnlyUntilDecoded) {
    web->setDelegate(recorder);
    constexpr std::size_t kChunk = 64 * 1024;
    const std::string large = pictureBytes(512, true);
    // Sixteen chunks are 1,048,576 bytes, the raw size of the pixels. Noise does not compress, so
    // the PNG comes out larger and arrives in at least 17 pieces.
    ASSERT_GT(large.size(), 16 * kChunk);
    // The handler holds large by reference, so the string must outlive the loads; runUntilIdle
    // below completes them within the test.
    FakeURLProtocol::respondWith([&large](const net::URLRequest& request) -> std::optional<FakeURLProtocol::Answer> {
        if (request.url().lastPathComponent() == "gone.png") return FakeURLProtocol::Answer::failure(ns::kURLErrorTimedOut);
        FakeURLProtocol::Answer answer = FakeURLProtocol::Answer::data("", "image/png");
        // substr stops at the end of the string, so the last chunk may be shorter than the others.
        for (std::size_t at = 0; at < large.size(); at += kChunk) answer.chunks.push_back(large.substr(at, kChunk));
        return answer;
    });
    std::string html = "<html><body>";
    std::set<std::string> pictures;
    for (int i = 0; i < 12; ++i) {
        // The addresses differ because a repeated one would be fetched once, and the page would
        // then have a single load.
        const std::string address = "http://img.example/" + std::to_string(i) + ".png";
        html += "<p><img src='" + address + "'></p>";
        pictures.insert(address);
    }
    // A thirteenth picture that fails, to show that it holds up neither the others nor the end of
    // the page.
    html += "<img src='http://img.example/gone.png'></body></html>";
    // Created after the picture and the page text, just before the load it is to watch.
    testing::LargestAllocation largest;
    web->loadHTMLString(html, std::nullopt);
    runUntilIdle();
    // The bound is two pictures' worth, far below the twelve that the page names.
    EXPECT_LT(largest.bytes(), 2 * large.size());
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"ask about:blank", "start", "finish"}));
    EXPECT_EQ(web->loadedImageURLs(), pictures);
    EXPECT_EQ(web->failedImageURLs(), (std::set<std::string>{"http://img.example/gone.png"}));
    // The lower bound shows that pictures really load side by side; without it, loading them one
    // by one would pass as well.
    EXPECT_GT(FakeURLProtocol::maximumLoadsInProgress(), 1);
    EXPECT_LE(FakeURLProtocol::maximumLoadsInProgress(), static_cast<int>(WebView::kMaximumConcurrentImageLoads));
}

// Pictures still waiting to start are dropped with the page, as those under way are stopped.
TEST_F(WebViewTests, StoppingAPageStopsItsPicturesAndStartsNoMore) {
    web->setDelegate(recorder);
    std::string html;
    for (int i = 0; i < 10; ++i) html += "<img src='http://slow.example/" + std::to_string(i) + ".png'>";  // never answered
    web->loadHTMLString(html, std::nullopt);
    runUntilIdle();
    // Kept from before the stop, so that these same requests can be checked afterwards.
    const auto waiting = FakeURLProtocol::pendingRequests();
    ASSERT_EQ(waiting.size(), WebView::kMaximumConcurrentImageLoads);
    web->stopLoading();
    runUntilIdle();
    for (const auto& request : waiting) EXPECT_TRUE(request->isStopped());
    // Stopping frees the places of the loads under way. The total must stay at the limit, or
    // pictures still waiting have moved into those places.
    EXPECT_EQ(FakeURLProtocol::totalRequestCount(), static_cast<int>(WebView::kMaximumConcurrentImageLoads));
    EXPECT_FALSE(web->isLoading());
    EXPECT_EQ(recorder->log.back(), "fail " + std::to_string(ns::kURLErrorCancelled));
}

TEST_F(WebViewTests, PicturesOfTheDiskAreReadThereAndAMissingOneOrOneThatIsNoPictureIsNotLoaded) {
    web->setDelegate(recorder);
    // Makes the Pages folder and, inside it, a folder whose name ends like a picture's.
    std::filesystem::create_directories(homeDirectory() + "/Pages/folder.png");
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the page loads.
    std::ofstream(homeDirectory() + "/Pages/logo.png", std::ios::binary) << pictureBytes();
    std::ofstream(homeDirectory() + "/Pages/notes.png") << "not a picture";
    web->loadHTMLString("<html><body><img src='logo.png'><img src='gone.png'><img src='folder.png'><img src='notes.png'></body></html>",
                        ns::URL::fileURLWithPath(homeDirectory() + "/Pages", true));
    runUntilIdle();
    EXPECT_EQ(recorder->log.back(), "finish");
    // The address of a folder ends in a slash, so a file name can be added to it directly.
    const std::string folder = ns::URL::fileURLWithPath(homeDirectory() + "/Pages", true).absoluteString();
    EXPECT_EQ(web->loadedImageURLs(), (std::set<std::string>{folder + "logo.png"}));
    EXPECT_EQ(web->failedImageURLs(), (std::set<std::string>{folder + "gone.png", folder + "folder.png", folder + "notes.png"}));
}

// Which pictures of the disk a page may show depends on where the page came from, as browsers
// keep a person's files from web pages: a page of the disk any; a page the program made without an
// address only those of its main bundle (no path leads out of it); a page from the network none.
TEST_F(WebViewTests, APageShowsPicturesOfTheDiskOnlyWhenItComesFromTheDiskOrTheProgram) {
    std::filesystem::create_directories(homeDirectory() + "/Files");
    std::ofstream(homeDirectory() + "/Files/own.png", std::ios::binary) << pictureBytes();
    const std::string own = ns::URL::fileURLWithPath(homeDirectory() + "/Files/own.png").absoluteString();
    const std::string bundle = ns::Bundle::mainBundlePath();
    std::string bundled;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(bundle)) {
        // The file must decode as well as have the right extension; otherwise the cases below
        // could fail because of the picture and not because of where the page came from.
        if (entry.path().extension() == ".png" && cg::Image::imageWithContentsOfFile(entry.path().string())) {
            bundled = ns::URL::fileURLWithPath(entry.path().string()).absoluteString();
            break;
        }
    }
    // Without a picture in the bundle the cases would prove nothing, so the test ends here.
    ASSERT_FALSE(bundled.empty());
    // Out of the bundle by its parent folders, to the person's picture.
    std::string outOfTheBundle = ns::URL::fileURLWithPath(bundle).absoluteString();
    // One step up for each slash of the bundle's path reaches the root: a bundle at /a/b has two
    // slashes and gets /../.. added. The full path of the person's picture then follows from
    // there.
    for (auto depth = std::count(bundle.begin(), bundle.end(), '/'); depth > 0; --depth) outOfTheBundle += "/..";
    outOfTheBundle += ns::URL::fileURLWithPath(homeDirectory() + "/Files/own.png").path();

    struct Case {
        const char* page;
        std::optional<ns::URL> base;
        // Addresses are compared as the page wrote them, so the one that leads out of the bundle
        // keeps its ".." steps.
        std::set<std::string> shown;
    };
    const std::vector<Case> cases = {
        {"of the disk", ns::URL::fileURLWithPath(homeDirectory(), true), {own, bundled, outOfTheBundle}},
        {"made by the program", std::nullopt, {bundled}},
        {"from the network", ns::URL::withString("http://site.example/"), {}},
    };
    for (const auto& c : cases) {
        // One web view serves the three cases, so each load must also clear the picture sets of
        // the page before it.
        web->loadHTMLString("<img src='" + own + "'><img src='" + bundled + "'><img src='" + outOfTheBundle + "'>", c.base);
        runUntilIdle();
        EXPECT_EQ(web->loadedImageURLs(), c.shown) << c.page;
        // A picture that the page may not show counts as failed and is not dropped: the two sets
        // always add up to the three on the page.
        EXPECT_EQ(web->loadedImageURLs().size() + web->failedImageURLs().size(), 3u) << c.page;
        // The line break is part of the match, since a picture that is not shown has "(not
        // loaded)" before it. The path out of the bundle prints under the same name, but in each
        // case it is shown or refused together with own.png.
        EXPECT_EQ(ns::contains(printed(*web), "[image own.png]\n"), c.shown.contains(own)) << c.page << "\n" << printed(*web);
    }
}

TEST_F(WebViewTests, LinkTapsAskTheDelegateAndKeepAHistory) {
    web->setDelegate(recorder);
    recorder->refuse = {"x-command://"};
    FakeURLProtocol::respond("http://site.example/one", FakeURLProtocol::Answer::text("<title>One</title>", 200, "text/html"));
    FakeURLProtocol::respond("http://site.example/two", FakeURLProtocol::Answer::text("<title>Two</title>", 200, "text/html"));
    web->loadRequest(net::URLRequest(*ns::URL::withString("http://site.example/one")));
    runUntilIdle();
    // The result is the delegate's answer: a refused tap starts nothing and leaves the current
    // page and the history as they were.
    EXPECT_FALSE(web->simulateLinkTap("x-command://share"));
    EXPECT_TRUE(web->simulateLinkTap("two"));
    runUntilIdle();
    EXPECT_EQ(web->pageTitle(), "Two");
    EXPECT_TRUE(web->canGoBack());
    // Going back loads the page afresh: the log shows a new ask, without the link mark, then start
    // and finish.
    web->goBack();
    runUntilIdle();
    EXPECT_EQ(web->pageTitle(), "One");
    EXPECT_TRUE(web->canGoForward());
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"ask http://site.example/one", "start", "finish",
                                                       "ask x-command://share (link)", "ask http://site.example/two (link)",
                                                       "start", "finish", "ask http://site.example/one", "start", "finish"}));
}

TEST_F(WebViewTests, APageOrPictureLongerThanAPageIsFailsUnreadUnlessItsRequestAllowsIt) {
    web->setDelegate(recorder);
    // The filler alone is as long as the limit, and the tags and title add 26 characters, so the
    // body is just over it.
    const std::string huge = "<title>Huge</title><p>" + std::string(WebView::kMaximumPageLength, 'x') + "</p>";
    FakeURLProtocol::respond("http://site.example/huge", FakeURLProtocol::Answer::text(huge, 200, "text/html"));
    FakeURLProtocol::respond("http://site.example/small", FakeURLProtocol::Answer::text("<title>Small</title>", 200, "text/html"));
    FakeURLProtocol::respond("http://site.example/huge.jpg", FakeURLProtocol::Answer::data(huge, "image/jpeg"));

    web->loadRequest(net::URLRequest(*ns::URL::withString("http://site.example/huge")));
    runUntilIdle();
    // A page that loads between the two long ones shows that a failure does not carry over, and
    // gives the link tap a page to start from.
    web->loadRequest(net::URLRequest(*ns::URL::withString("http://site.example/small")));
    runUntilIdle();
    // True means only that the load was let through. The length is found out later and reported as
    // a failure.
    EXPECT_TRUE(web->simulateLinkTap("huge"));
    runUntilIdle();
    const std::string tooLong = "fail " + std::to_string(ns::kURLErrorDataLengthExceedsMaximum);
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"ask http://site.example/huge", "start", tooLong, "ask http://site.example/small",
                                                       "start", "finish", "ask http://site.example/huge (link)", "start", tooLong}));

    // A caller that expects a longer page says so in its request.
    net::URLRequest allowed(*ns::URL::withString("http://site.example/huge"));
    // The allowance belongs to this request alone; the earlier loads of the same address had none
    // and failed.
    allowed.setMaximumBodyLength(2 * WebView::kMaximumPageLength);
    web->loadRequest(allowed);
    runUntilIdle();
    EXPECT_EQ(web->pageTitle(), "Huge");

    web->loadHTMLString("<img src='http://site.example/huge.jpg'>", std::nullopt);
    runUntilIdle();
    // A picture that is too long fails by itself and does not take the page with it.
    EXPECT_EQ(recorder->log.back(), "finish");
    EXPECT_EQ(web->failedImageURLs(), (std::set<std::string>{"http://site.example/huge.jpg"}));
}

// A picture whose check waits for the working memory other decodes hold stops waiting when the
// page is stopped, rather than decoding for a page that is gone.
TEST_F(WebViewTests, StoppingAPageStopsThePictureCheckThatWaitsForWorkingMemory) {
    using Budget = cg::DecodingMemoryBudget;
    web->setDelegate(recorder);
    const ns::Data photo = fixtures::jpeg(600, 400, [](int, int) { return 0x336699u; }, {true, fixtures::JPEGLayout::Components::RGB, false});
    std::ofstream(homeDirectory() + "/photo.jpg", std::ios::binary).write(reinterpret_cast<const char*>(photo.data()),
                                                                          static_cast<std::streamsize>(photo.size()));
    Budget& shared = Budget::shared();
    // Takes the whole shared budget, so any other decode that asks for memory has to wait.
    auto holder = shared.reserve(Budget::kSharedBytes, "other picture");
    ASSERT_TRUE(holder);
    // Waits for the number of waiters to reach a count. The picture check runs on another thread,
    // so the value changes while this one polls; after 30 seconds it gives up with false, and the
    // test fails instead of hanging.
    const auto waitersReach = [&shared](int count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (shared.waiting() != count) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::yield();
        }
        return true;
    };
    web->loadHTMLString("<img src='photo.jpg'>", ns::URL::fileURLWithPath(homeDirectory(), true));
    runLoop().runOnce(ns::Date::now());  // the page shows and its picture's check starts
    ASSERT_TRUE(waitersReach(1));
    web->stopLoading();
    // The budget is still fully held at this point, so the waiter can have left only by giving up,
    // not by getting its memory.
    EXPECT_TRUE(waitersReach(0)) << "the check still waits for the memory";
    // Gives the memory back, and does so after the check above on purpose: released earlier, it
    // would let the waiting decode go ahead and hide the difference.
    holder.value() = {};
    runUntilIdle();
    EXPECT_TRUE(web->loadedImageURLs().empty());
    EXPECT_EQ(recorder->log.back(), "fail " + std::to_string(ns::kURLErrorCancelled));
}

TEST_F(WebViewTests, ANewLoadOrStopEndsTheLoadInFlightAsCancelled) {
    web->setDelegate(recorder);
    web->loadRequest(net::URLRequest(*ns::URL::withString("http://slow.example/")));  // never answered
    runUntilIdle();
    web->stopLoading();
    // The view stops counting as loading within the call, without a turn of the loop.
    EXPECT_FALSE(web->isLoading());
    FakeURLProtocol::respond("http://error.example/", FakeURLProtocol::Answer::failure(ns::kURLErrorTimedOut));
    web->loadRequest(net::URLRequest(*ns::URL::withString("http://error.example/")));
    runUntilIdle();
    // Each load has one ending of its own: -999 for the one that was stopped and -1001 for the one
    // that timed out. Nothing more comes from the stopped load once the next has begun.
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"ask http://slow.example/", "start", "fail -999",
                                                       "ask http://error.example/", "start", "fail -1001"}));
}

}  // namespace

namespace {

TEST_F(WebViewTests, ThePagePrintsAsTextWithItsPicturesMediaAndNumberedLinks) {
    FakeURLProtocol::respond("http://img.example/big.png", FakeURLProtocol::Answer::data(pictureBytes(), "image/png"));
    // Answers are registered under the full address with its query, while the printed name leaves
    // the query out.
    FakeURLProtocol::respond("http://img.example/body.jpg?w=300", FakeURLProtocol::Answer::failure(ns::kURLErrorTimedOut));
    FakeURLProtocol::respond("http://img.example/t.png", FakeURLProtocol::Answer::failure(ns::kURLErrorTimedOut));
    web->loadHTMLString(
        "<html><head><title>Derby</title><style>p { color: red }</style><script>var x = '<p>no</p>';</script></head>"
        "<body><img src='big.png'><h1>Derby  day</h1>\n<p class='date'>Newsroom - Sunday</p>"
        "<div><a href='x-command://share'>Share</a><a href='x-command://refresh'>Refresh</a></div>"
        "<div><p>First   paragraph,\n long enough to be wrapped at the width of the phone's screen when printed.</p>"
        "<p><img src='body.jpg?w=300'></p><p>Second with <a href='/more.html'>a link</a> inside.</p></div>"
        "<audio src='http://radio.example/live.mp3'></audio><video><source src='clip.mp4'></video>"
        "<a href='table.html'><img src='t.png'></a>"
        "<div class='box'><a href='x-bottombox://link~0'><div class='cell'><div class='title'>The table</div>"
        "<div class='subtitle'>Link</div></div></a></div></body></html>",
        ns::URL::withString("http://img.example/"));
    runUntilIdle();
    // Style and script text is left out, and runs of spaces and line breaks become one space.
    // Links are numbered in page order and listed at the end with their full addresses. The fourth
    // holds just a picture, so its number stands alone on a line; the fifth wraps two blocks,
    // whose texts are joined as "The table Link".
    EXPECT_EQ(printed(*web),
              "web page \"Derby\" <http://img.example/>\n"
              "  [image big.png]\n"
              "  # Derby day\n"
              "  Newsroom - Sunday\n"
              "  Share [1] Refresh [2]\n"
              "  First paragraph, long enough to be wrapped\n"
              "  at the width of the phone's screen when\n"
              "  printed.\n"
              "  [image body.jpg] (not loaded)\n"
              "  Second with a link [3] inside.\n"
              "  [audio http://radio.example/live.mp3]\n"
              "  [video http://img.example/clip.mp4]\n"
              "  [image t.png] (not loaded)\n"
              "  [4]\n"
              "  The table Link [5]\n"
              "  [1] <x-command://share>\n"
              "  [2] <x-command://refresh>\n"
              "  [3] <http://img.example/more.html>\n"
              "  [4] <http://img.example/table.html>\n"
              "  [5] <x-bottombox://link~0>\n");
    ASSERT_EQ(web->links().size(), 5u);
    EXPECT_EQ(web->links()[2].text, "a link");
    EXPECT_EQ(web->links()[2].href, "/more.html");
    EXPECT_EQ(web->links()[3].text, "");
    EXPECT_EQ(web->links()[4].text, "The table Link");
}

// A picture shows only when what came is a picture: an error answer (whatever its body), a body
// of something else, a picture damaged or cut short, and an address that does not parse (never
// asked for) print "(not loaded)", each under the last part of its address as the page wrote it.
TEST_F(WebViewTests, APictureThatDidNotArriveWholeAsAPicturePrintsNotLoadedUnderItsOwnName) {
    // Noise keeps the file long enough to be damaged in the middle.
    const std::string png = pictureBytes(64, true);
    using Answer = FakeURLProtocol::Answer;
    struct Case {
        std::string src;
        std::optional<Answer> answer;  // none: never asked for
        std::string printed;
    };
    // The 404 carries a good PNG and still fails, because an error status counts before the body.
    // The damaged picture keeps its first 40 bytes, which cover the PNG signature and header chunk
    // (8 + 25 = 33 bytes), so it begins like a picture and breaks after that. The port 99999 is
    // above the highest possible, 65535.
    const std::vector<Case> cases = {
        {"kplhttp://img.example/shown.png", Answer::data(png, "image/png"), "[image shown.png]"},
        {"kplhttp://img.example/missing.png", Answer::text(png, 404, "image/png"), "[image missing.png] (not loaded)"},
        {"kplhttp://img.example/text.jpg", Answer::text(std::string(1 << 20, 't'), 200, "text/plain"), "[image text.jpg] (not loaded)"},
        {"kplhttp://img.example/damaged.png", Answer::data(png.substr(0, 40) + std::string(png.size() - 40, 'x'), "image/png"),
         "[image damaged.png] (not loaded)"},
        {"kplhttp://img.example/cut.png?w=300", Answer::failure(ns::kURLErrorNetworkConnectionLost), "[image cut.png] (not loaded)"},
        {"kplhttp://img.example/with space.png", std::nullopt, "[image with space.png] (not loaded)"},
        {"kplhttp://img.example:99999/bad-port.png#top", std::nullopt, "[image bad-port.png] (not loaded)"},
    };
    std::string html;
    for (const auto& c : cases) {
        html += "<img src='" + c.src + "'>";
        // An address that should not be asked for gets no answer, and its request count is checked
        // at the end.
        if (c.answer) FakeURLProtocol::respond(c.src, *c.answer);
    }
    web->setDelegate(recorder);
    web->loadHTMLString(html, std::nullopt);
    runUntilIdle();
    EXPECT_EQ(recorder->log.back(), "finish");
    const std::string page = printed(*web);
    for (const auto& c : cases) {
        // The indent and the line break pin the match to a whole line, so "[image shown.png]" does
        // not match a line that goes on with "(not loaded)".
        EXPECT_TRUE(ns::contains(page, "  " + c.printed + "\n")) << c.src << "\n" << page;
        if (!c.answer) {
            EXPECT_EQ(FakeURLProtocol::requestCount(c.src), 0) << c.src;
        }
    }
}

// Describing the screen again wraps nothing again: the page's text is wrapped once for its width,
// and again when the width or the page changes.
TEST_F(WebViewTests, ThePageIsWrappedAgainOnlyWhenItOrItsWidthChanges) {
    std::string words;
    // Five characters 2000 times make 10,000, enough for a fresh wrap to stand out clearly in the
    // count of measured characters.
    for (int i = 0; i < 2000; ++i) words += "word ";
    web->loadHTMLString("<html><body><h1>Derby day</h1><p>" + words + "</p><img src='a.png'></body></html>", std::nullopt);
    runUntilIdle();
    // Returns how many characters were measured during one printing and hands back the text
    // through its argument. It takes a difference because the counter also holds what was measured
    // before.
    auto measuredWhilePrinting = [&](std::string& text) {
        const auto before = TextMetrics::measuredCharacterCount();
        text = printed(*web);
        return TextMetrics::measuredCharacterCount() - before;
    };
    std::string first, again, narrower, next;
    // At least the 10,000 characters of the paragraph are measured the first time, and none the
    // second, although the text is the same.
    EXPECT_GE(measuredWhilePrinting(first), words.size());
    EXPECT_EQ(measuredWhilePrinting(again), 0u);
    EXPECT_EQ(again, first);
    EXPECT_TRUE(first.find("\n  # Derby day\n  word word word") != std::string::npos) << first;

    // Only the view gets narrower; printed() still describes a screen 320 wide. The wrapping
    // therefore follows the view's own width.
    web->setFrame(cg::Rect(0, 0, 240, 400));
    EXPECT_GE(measuredWhilePrinting(narrower), words.size());
    EXPECT_GT(std::count(narrower.begin(), narrower.end(), '\n'), std::count(first.begin(), first.end(), '\n'));

    // The new page must replace the stored lines even though the width stays at 240. It has no
    // title, so its first line shows just the address about:blank.
    web->loadHTMLString("<html><body><p>Full time</p></body></html>", std::nullopt);
    runUntilIdle();
    measuredWhilePrinting(next);
    EXPECT_EQ(next, "web page <about:blank>\n  Full time\n");
}

}  // namespace
}  // namespace web_view_tests
