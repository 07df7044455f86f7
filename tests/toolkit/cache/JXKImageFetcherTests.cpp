#include "toolkit/cache/JXKImageFetcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/net/HTTPURLProtocol.h"
#include "platform/net/LoadNotes.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Application.h"
#include "testing/FakeURLProtocol.h"
#include "tests/platform/graphics/ImageFixtures.h"
#include "testing/LoopbackFeedServer.h"
#include "testing/MainLoop.h"
#include "testing/TestEnvironment.h"
#include "testing/SourcePaths.h"

namespace jxk_image_fetcher_tests {
namespace {

using testing::FakeURLProtocol;
using testing::LoopbackFeedServer;

std::string fixture(const std::string& name) {
    std::ifstream file(::testing::fixturesDir() + "/toolkit/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

std::string fixturePath(const std::string& name) { return ::testing::fixturesDir() + "/toolkit/" + name; }

ns::URL urlOf(const std::string& text) { return *ns::URL::withString(text); }

struct Result {
    bool image = false;
    cg::Size size;
    JXKImageFetcherSearchDomain domain = 99;
    bool operator==(const Result&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Result& r) {
    return os << "(" << (r.image ? "image" : "nil") << ", " << r.domain << ")";
}
const Result kNil0{false, {}, 0};
Result imageFrom(JXKImageFetcherSearchDomain domain) { return Result{true, {8, 6}, domain}; }
Result nilFrom(JXKImageFetcherSearchDomain domain) { return Result{false, {}, domain}; }

class JXKImageFetcherTest : public testing::TestEnvironment {
protected:
    JXKImageFetcherTest() { net::HTTPURLProtocol::setLoopbackOnly(true); }

    JXKImageFetcher::CompletionHandler record() {
        return [this](const std::shared_ptr<cg::Image>& image, JXKImageFetcherSearchDomain domain) {
            results.push_back(Result{image != nullptr, image ? image->size() : cg::Size{}, domain});
        };
    }
    std::string cacheFileOf(const std::string& url) {
        return fetcher_->cache()->fileCacheURLForKey(JXKObjectCacheKey(urlOf(url)))->path();
    }

    // The notes of the loads that came to nothing, "what url: why", from now to the test's end.
    const std::vector<std::string>& listenToNotes() {
        net::LoadNotes::setListener([this](const std::string& what, const ns::URL& url, const std::string& why) {
            notes_.push_back(what + " " + url.absoluteString() + ": " + why);
        });
        return notes_;
    }
    ~JXKImageFetcherTest() override { net::LoadNotes::setListener(nullptr); }

    std::shared_ptr<JXKImageFetcher> fetcher_ = std::make_shared<JXKImageFetcher>();
    std::vector<Result> results;
    std::vector<std::string> notes_;
};

TEST_F(JXKImageFetcherTest, DownloadsWithTheCallersRefererAndFindsTheImageAgainInBothCaches) {
    LoopbackFeedServer server;
    LoopbackFeedServer::Answer jpeg;
    jpeg.contentType = "image/jpeg";
    jpeg.body = fixture("thumbnail.jpg");
    server.route("/img/a.jpg", jpeg);
    server.requireHeader("/img/a.jpg", "Referer", "iphone.example.it");
    const std::string url = server.url("/img/a.jpg");

    // Without the header the image server refuses: nothing is an image, nothing is cached.
    fetcher_->loadImageForURL(urlOf(url), 11, 3, record());
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(results, (std::vector<Result>{nilFrom(8)}));
    EXPECT_FALSE(ns::FileManager::defaultManager()->fileExistsAtPath(cacheFileOf(url)));

    auto connection = JXKImageFetcher::standardConnectionForImageAtURL(urlOf(url));
    auto request = *connection->request();
    request.setValueForHTTPHeaderField("Referer", "iphone.example.it");
    connection->setRequest(request);
    results.clear();
    fetcher_->loadImageForURL(urlOf(url), 11, 3, connection, record());
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(results, (std::vector<Result>{imageFrom(8)}));
    EXPECT_EQ(server.hitCount("/img/a.jpg"), 2);

    // The file holds the JPEG as it was downloaded, not encoded again.
    auto bytes = ns::FileManager::defaultManager()->contentsAtPath(cacheFileOf(url));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), fixture("thumbnail.jpg"));

    results.clear();
    fetcher_->loadImageForURL(urlOf(url), 11, 3, record());
    EXPECT_EQ(results, (std::vector<Result>{imageFrom(1)}));  // before the call returned
    fetcher_->cache()->cleanMemoryCache();
    fetcher_->loadImageForURL(urlOf(url), 11, 3, record());
    ASSERT_TRUE(runUntilIdle());
    fetcher_->loadImageForURL(urlOf(url), 1, 0, record());  // the file hit was put back in memory
    EXPECT_EQ(results, (std::vector<Result>{imageFrom(1), imageFrom(2), imageFrom(1)}));
    EXPECT_EQ(server.hitCount("/img/a.jpg"), 2);
}

TEST_F(JXKImageFetcherTest, EachCallerOfTheSameURLDownloadsWithItsOwnConnectionAndLocations) {
    FakeURLProtocol::install();
    const std::string url = "http://images.example.test/b.png";
    FakeURLProtocol::respond(url, FakeURLProtocol::Answer::data(fixture("thumbnail.png"), "image/png"));
    net::URLRequest withReferer(urlOf(url));
    withReferer.setValueForHTTPHeaderField("Referer", "iphone.example.test");
    auto vetoed = JXKImageFetcher::standardConnectionForImageAtURL(urlOf(url));
    fetcher_->setShouldStartConnectionHandler([vetoed](const std::shared_ptr<JXKURLConnection>& c) { return c != vetoed; });

    fetcher_->loadImageForURL(urlOf(url), 8, 1, record());
    fetcher_->loadImageForURL(urlOf(url), 8, 0, vetoed, record());
    fetcher_->loadImageForURL(urlOf(url), 8, 0, JXKURLConnection::initWithRequest(withReferer), record());
    ASSERT_TRUE(runUntilIdle());

    // The vetoed caller alone got nothing; the others loaded with their own requests.
    EXPECT_EQ(results, (std::vector<Result>{imageFrom(8), imageFrom(8)}));
    const auto requests = FakeURLProtocol::requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_FALSE(requests[0].valueForHTTPHeaderField("Referer").has_value());
    EXPECT_EQ(requests[1].valueForHTTPHeaderField("Referer"), "iphone.example.test");
    // Stored only where each caller asked: the first into memory, none into the file.
    EXPECT_EQ(fetcher_->cache()->memoryCacheCount(), 1u);
    EXPECT_FALSE(ns::FileManager::defaultManager()->fileExistsAtPath(cacheFileOf(url)));
}

TEST_F(JXKImageFetcherTest, DownloadedBodiesAreDecodedOrGiveNilWithoutCaching) {
    FakeURLProtocol::install();
    struct Case {
        const char* name;
        std::string body;
        bool image;
        int status = 200;
    };
    // An error answer is no picture, whatever its body: nothing to show or to cache.
    const Case cases[] = {
        {"jpeg", fixture("thumbnail.jpg"), true},
        {"png", fixture("thumbnail.png"), true},
        {"gif", fixture("thumbnail.gif"), true},
        {"an HTML error page", fixture("not_an_image.html"), false},
        {"a truncated JPEG", fixture("truncated.jpg"), false},
        {"nothing", "", false},
        {"a png answered 404", fixture("thumbnail.png"), false, 404},
        {"a png answered 500", fixture("thumbnail.png"), false, 500},
        {"a jpeg answered 503", fixture("thumbnail.jpg"), false, 503},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        results.clear();
        const std::string url = "http://images.example.test/" + std::to_string(++index);
        auto answer = FakeURLProtocol::Answer::data(c.body, "image/jpeg");
        answer.status = c.status;
        FakeURLProtocol::respond(urlOf(url).absoluteString(), answer);
        fetcher_->loadImageForURL(urlOf(url), 8, 3, record());
        ASSERT_TRUE(runUntilIdle());
        EXPECT_EQ(results, (std::vector<Result>{c.image ? imageFrom(8) : nilFrom(8)}));
        EXPECT_EQ(ns::FileManager::defaultManager()->fileExistsAtPath(cacheFileOf(urlOf(url).absoluteString())), c.image);
    }
}

TEST_F(JXKImageFetcherTest, AStandardConnectionTakesAPictureOfItsKindAndNothingLonger) {
    FakeURLProtocol::install();
    // A picture followed by padding up to the length asked: it decodes either way.
    auto padded = [](std::int64_t length) {
        std::string body = fixture("thumbnail.png");
        body.resize(static_cast<std::size_t>(length), '\0');
        return body;
    };
    using Make = std::shared_ptr<JXKURLConnection> (*)(const ns::URL&);
    struct Case {
        const char* name;
        Make make;
        std::int64_t length;
        bool announced;
        bool kept;
    };
    const auto thumbnail = JXKImageFetcher::kMaximumThumbnailDownloadLength;
    const auto full = JXKImageFetcher::kMaximumImageDownloadLength;
    const Case cases[] = {
        {"a thumbnail as long as one may be", &JXKImageFetcher::standardConnectionForThumbnailAtURL, thumbnail, true, true},
        {"a thumbnail a byte longer", &JXKImageFetcher::standardConnectionForThumbnailAtURL, thumbnail + 1, true, false},
        {"a longer thumbnail of no announced length", &JXKImageFetcher::standardConnectionForThumbnailAtURL, thumbnail + 1, false, false},
        {"a full picture as long as a thumbnail may not be", &JXKImageFetcher::standardConnectionForImageAtURL, thumbnail + 1, true, true},
        {"a full picture a byte longer than one may be", &JXKImageFetcher::standardConnectionForImageAtURL, full + 1, true, false},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        results.clear();
        const std::string url = "http://images.example.test/long/" + std::to_string(++index) + ".png";
        auto answer = FakeURLProtocol::Answer::data(padded(c.length), "image/png");
        answer.announceLength = c.announced;
        FakeURLProtocol::respond(url, answer);
        fetcher_->loadImageForURL(urlOf(url), 8, 3, c.make(urlOf(url)), record());
        ASSERT_TRUE(runUntilIdle());
        // A refused download is a failed one: nothing reported, nothing cached.
        EXPECT_EQ(results.size(), c.kept ? 1u : 0u);
        EXPECT_EQ(ns::FileManager::defaultManager()->fileExistsAtPath(cacheFileOf(url)), c.kept);
    }
}

// A picture that cannot be had (an error page, damaged bytes, too long or too large) is asked for
// once in the run, however often it is shown; a network failure is not held against it. The
// failures are forgotten on a reload the person asks for and when the network comes back.
TEST_F(JXKImageFetcherTest, APictureThatCannotBeHadIsAskedForOnceUntilAReloadOrTheNetworkComesBack) {
    FakeURLProtocol::install();
    std::string damaged = fixture("thumbnail.png");
    damaged.resize(damaged.size() / 2);
    // More pixels than a fetcher decodes (4 million), in a few kilobytes, as a GIF (a JPEG or a PNG
    // would come smaller).
    const ns::Data huge = fixtures::gif(2100, 2000, {0x808080}, {{0, 0, 2100, 2000, std::vector<std::uint8_t>(2100u * 2000u, 0)}});
    struct Case {
        const char* name;
        FakeURLProtocol::Answer answer;
        bool remembered;
        std::string why;  // the start of the reason noted ("": none)
    };
    const Case cases[] = {
        {"an error status", FakeURLProtocol::Answer::text("<html>Not Found</html>", 404, "text/html"), true,
         "an error status (404 not found)"},
        {"an HTML page", FakeURLProtocol::Answer::data(fixture("not_an_image.html"), "text/html"), true, "not a picture"},
        {"a damaged picture", FakeURLProtocol::Answer::data(damaged, "image/png"), true, "damaged ("},
        {"a picture too large to decode", FakeURLProtocol::Answer::data(std::string(huge.begin(), huge.end()), "image/gif"), true,
         "too large to decode ("},
        {"a body too long", FakeURLProtocol::Answer::failure(ns::kURLErrorDataLengthExceedsMaximum), true,
         "too long (more than " + std::to_string(JXKImageFetcher::kMaximumImageDownloadLength) + " bytes)"},
        {"no connection", FakeURLProtocol::Answer::failure(ns::kURLErrorCannotConnectToHost), false, ""},
        {"a time-out", FakeURLProtocol::Answer::failure(ns::kURLErrorTimedOut), false, ""},
        {"a connection lost", FakeURLProtocol::Answer::failure(ns::kURLErrorNetworkConnectionLost), false, ""},
    };
    const auto& notes = listenToNotes();
    constexpr int kShowings = 21;
    const auto showAll = [this](const std::string& url, int times) {
        for (int i = 0; i < times; ++i) {
            fetcher_->loadImageForURL(urlOf(url), 11, 3, record());
            ASSERT_TRUE(runUntilIdle());
        }
    };
    int index = 0;
    std::vector<std::string> remembered;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        results.clear();
        notes_.clear();
        const std::string url = "http://images.example.test/failing/" + std::to_string(++index) + ".png";
        FakeURLProtocol::respond(url, c.answer);
        showAll(url, kShowings);
        EXPECT_EQ(FakeURLProtocol::requestCount(url), c.remembered ? 1 : kShowings);
        // Each failure of the picture's own is said once, with why.
        if (c.why.empty()) {
            EXPECT_TRUE(notes.empty()) << notes.front();
        } else {
            ASSERT_EQ(notes.size(), 1u);
            EXPECT_TRUE(notes[0].starts_with("picture failed " + url + ": " + c.why)) << notes[0];
        }
        for (const auto& result : results) EXPECT_FALSE(result.image);
        // Another fetcher (another screen) does not ask for it either.
        auto other = std::make_shared<JXKImageFetcher>();
        other->loadImageForURL(urlOf(url), 8, 0, record());
        ASSERT_TRUE(runUntilIdle());
        EXPECT_EQ(FakeURLProtocol::requestCount(url), c.remembered ? 1 : kShowings + 1);
        if (c.remembered) remembered.push_back(url);
    }

    // A reload the person asks for forgets them all: each is asked for once again.
    JXKImageFetcher::forgetFailedImages();
    for (const auto& url : remembered) showAll(url, 3);
    for (const auto& url : remembered) EXPECT_EQ(FakeURLProtocol::requestCount(url), 2) << url;

    // So does the network coming back, not its going.
    auto watcher = net::Reachability::reachabilityWithHostName("images.example.test");
    ASSERT_TRUE(watcher->startNotifier());
    net::Reachability::setSimulatedStatus(net::NetworkStatus::NotReachable);
    for (const auto& url : remembered) showAll(url, 1);
    for (const auto& url : remembered) EXPECT_EQ(FakeURLProtocol::requestCount(url), 2) << url;
    net::Reachability::setSimulatedStatus(net::NetworkStatus::ReachableViaWiFi);
    for (const auto& url : remembered) showAll(url, 3);
    for (const auto& url : remembered) EXPECT_EQ(FakeURLProtocol::requestCount(url), 3) << url;
}

// A remembered failure holds only for the requests it would fail again: a body too long for a
// thumbnail's request is asked for by a full picture's, which allows more (one address for a
// thumbnail and its photo); a picture too large to decode in a box is asked for in a smaller box;
// an error status holds for any request.
TEST_F(JXKImageFetcherTest, ARememberedFailureHoldsOnlyForTheRequestsItWouldFailAgain) {
    FakeURLProtocol::install();
    const auto longest = static_cast<std::size_t>(JXKImageFetcher::kMaximumThumbnailDownloadLength);
    std::string photo = fixture("thumbnail.png");
    photo.resize(longest + longest / 2, '\0');  // a picture, padded past a thumbnail's length
    const ns::Data huge = fixtures::gif(2100, 2000, {0x808080}, {{0, 0, 2100, 2000, std::vector<std::uint8_t>(2100u * 2000u, 0)}});
    const std::string tooLong = "http://images.example.test/one/photo.png";
    const std::string tooLarge = "http://images.example.test/one/huge.png";
    const std::string error = "http://images.example.test/one/missing.png";
    FakeURLProtocol::respond(tooLong, FakeURLProtocol::Answer::data(photo, "image/png"));
    FakeURLProtocol::respond(tooLarge, FakeURLProtocol::Answer::data(std::string(huge.begin(), huge.end()), "image/gif"));
    auto notFound = FakeURLProtocol::Answer::data(fixture("thumbnail.png"), "image/png");
    notFound.status = 404;
    FakeURLProtocol::respond(error, notFound);

    using Make = std::shared_ptr<JXKURLConnection> (*)(const ns::URL&);
    const Make thumbnail = &JXKImageFetcher::standardConnectionForThumbnailAtURL;
    const Make full = &JXKImageFetcher::standardConnectionForImageAtURL;
    // Fetchers showing their images in boxes of these points (none: whole).
    const auto fetcherIn = [](std::optional<cg::Size> points) {
        auto fetcher = std::make_shared<JXKImageFetcher>();
        fetcher->setDisplaySize(points);
        return fetcher;
    };
    const auto box = fetcherIn(cg::Size{68, 68});
    const auto largerBox = fetcherIn(cg::Size{300, 300});
    const auto smallerBox = fetcherIn(cg::Size{20, 20});
    const auto whole = fetcherIn(std::nullopt);
    struct Step {
        const char* name;
        std::shared_ptr<JXKImageFetcher> fetcher;
        std::string url;
        Make make;
        int requests;  // of the URL so far
        bool image;
    };
    const Step steps[] = {
        {"a thumbnail too long", box, tooLong, thumbnail, 1, false},
        {"the same thumbnail again", whole, tooLong, thumbnail, 1, false},
        {"the same address as a full picture", box, tooLong, full, 2, true},
        {"a picture too large in a box", box, tooLarge, full, 1, false},
        {"the same in the same box", box, tooLarge, full, 1, false},
        {"the same in a larger box", largerBox, tooLarge, full, 1, false},
        {"the same whole", whole, tooLarge, full, 1, false},
        {"the same in a smaller box", smallerBox, tooLarge, full, 2, false},
        {"a picture answered 404 as a thumbnail", box, error, thumbnail, 1, false},
        {"the same as a full picture", whole, error, full, 1, false},
        {"the same in a smaller box", smallerBox, error, full, 1, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        results.clear();
        // From the network alone, cached nowhere: each load that is not refused at once asks.
        step.fetcher->loadImageForURL(urlOf(step.url), JXKImageFetcherSearchDomainRemote, 0, step.make(urlOf(step.url)), record());
        ASSERT_TRUE(runUntilIdle());
        EXPECT_EQ(FakeURLProtocol::requestCount(step.url), step.requests);
        EXPECT_EQ(!results.empty() && results.back().image, step.image);
    }
}

// A downloaded picture is decoded off the main thread, where a large one waits for the working
// memory other decodes hold; the owner's cancel stops it there at once, and it reports nothing.
TEST_F(JXKImageFetcherTest, ADecodeWaitingForWorkingMemoryStopsWhenTheLoadsAreCancelled) {
    FakeURLProtocol::install();
    const ns::Data photo = fixtures::jpeg(1600, 1200, [](int, int) { return 0x336699u; }, {true, fixtures::JPEGLayout::Components::RGB, false});
    const std::string url = "http://images.example.test/photo.jpg";
    FakeURLProtocol::respond(url, FakeURLProtocol::Answer::data(std::string(photo.begin(), photo.end()), "image/jpeg"));
    auto& budget = cg::DecodingMemoryBudget::shared();
    // Another decode holds nearly all of it (reserved off the main thread, which never waits).
    auto held = std::async(std::launch::async, [&] { return budget.reserve(budget.totalBytes() - 1024, "other picture"); }).get();
    ASSERT_TRUE(held);

    fetcher_->loadImageForURL(urlOf(url), 8, 3, record());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The download ends on the main loop; the decode then waits on the fetcher's queue.
    while (budget.waiting() == 0 && std::chrono::steady_clock::now() < deadline) {
        ns::RunLoop::WaitBound noWait(0);
        (void)runUntilIdle();
        std::this_thread::yield();
    }
    ASSERT_EQ(budget.waiting(), 1);
    fetcher_->cancelAllLoads();
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(budget.waiting(), 0);
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(fetcher_->cache()->memoryCacheCount(), 0u);

    // A later load decodes once the memory is free.
    held.value() = {};
    fetcher_->loadImageForURL(urlOf(url), 8, 3, record());
    ASSERT_TRUE(runUntilIdle());
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].image);
}

// Each load carries its own cancellation flag to its decode: a load of the file cache cancelled
// while it waited for its turn decodes nothing, so it holds no later load behind a wait for
// working memory.
TEST_F(JXKImageFetcherTest, ALoadCancelledBeforeItsDecodeDecodesNothing) {
    const ns::Data photo = fixtures::jpeg(1600, 1200, [](int, int) { return 0x336699u; }, {true, fixtures::JPEGLayout::Components::RGB, false});
    const std::string thumbnailBytes = fixture("thumbnail.png");
    const std::string waiting = "http://images.example.test/cached/1.jpg";
    const std::string queued = "http://images.example.test/cached/2.jpg";
    const std::string later = "http://images.example.test/cached/3.png";
    auto files = ns::FileManager::defaultManager();
    for (const auto& [url, bytes] : {std::pair{waiting, photo}, std::pair{queued, photo},
                                     std::pair{later, ns::Data(thumbnailBytes.begin(), thumbnailBytes.end())}}) {
        ASSERT_TRUE(files->createHomeDirectoryAtPath(ns::FileManager::folderOfPath(cacheFileOf(url))).ok());
        ASSERT_TRUE(files->writeAtomically(cacheFileOf(url), bytes).ok());
    }
    auto& budget = cg::DecodingMemoryBudget::shared();
    // Another decode holds nearly all of it (reserved off the main thread, which never waits).
    auto held = std::async(std::launch::async, [&] { return budget.reserve(budget.totalBytes() - 1024, "other picture"); }).get();
    ASSERT_TRUE(held);

    fetcher_->loadImageForURL(urlOf(waiting), JXKImageFetcherSearchDomainFileCache, 0, record());
    ASSERT_TRUE(testing::runMainLoopUntil([&] { return budget.waiting() == 1; }));
    fetcher_->loadImageForURL(urlOf(queued), JXKImageFetcherSearchDomainFileCache, 0, record());
    fetcher_->cancelAllLoads();
    fetcher_->loadImageForURL(urlOf(later), JXKImageFetcherSearchDomainFileCache, 0, record());
    // The first gives up its wait, the second does not start one: the third comes.
    EXPECT_TRUE(testing::runMainLoopUntil([&] { return !results.empty(); }));
    EXPECT_EQ(budget.waiting(), 0);
    held.value() = {};
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(results, (std::vector<Result>{imageFrom(2)}));
}

// A download's body goes to a temporary file beside its key's file: it becomes the key's file when
// the picture decodes and the caller asked for the file, and is gone otherwise.
TEST_F(JXKImageFetcherTest, ADownloadLeavesItsBodyAsTheKeysFileOrNothing) {
    FakeURLProtocol::install();
    auto notFound = FakeURLProtocol::Answer::data(fixture("thumbnail.png"), "image/png");
    notFound.status = 404;
    struct Case {
        const char* name;
        FakeURLProtocol::Answer answer;
        JXKObjectCacheLocation cacheTo;
        bool cancelled;
        bool kept;
    };
    const Case cases[] = {
        {"a picture for the file", FakeURLProtocol::Answer::data(fixture("thumbnail.png"), "image/png"), 3, false, true},
        {"a picture for memory alone", FakeURLProtocol::Answer::data(fixture("thumbnail.png"), "image/png"), 1, false, false},
        {"an error answer", notFound, 3, false, false},
        {"a damaged picture", FakeURLProtocol::Answer::data(fixture("truncated.jpg"), "image/jpeg"), 3, false, false},
        {"a connection lost", FakeURLProtocol::Answer::failure(ns::kURLErrorNetworkConnectionLost), 3, false, false},
        {"a download cancelled", FakeURLProtocol::Answer::data(fixture("thumbnail.png"), "image/png"), 3, true, false},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string url = "http://images.example.test/kept/" + std::to_string(++index) + ".png";
        if (c.cancelled) {
            fetcher_->loadImageForURL(urlOf(url), 8, c.cacheTo, record());
            ASSERT_TRUE(testing::runMainLoopUntil([] { return FakeURLProtocol::pendingRequests().size() == 1; }));
            fetcher_->cancelAllLoads();
        } else {
            FakeURLProtocol::respond(url, c.answer);
            fetcher_->loadImageForURL(urlOf(url), 8, c.cacheTo, record());
        }
        ASSERT_TRUE(runUntilIdle());
        const std::string file = cacheFileOf(url);
        EXPECT_EQ(ns::FileManager::defaultManager()->fileExistsAtPath(file), c.kept);
        auto names = ns::FileManager::defaultManager()->contentsOfDirectoryAtPath(ns::FileManager::folderOfPath(file));
        ASSERT_TRUE(names.ok());
        for (const auto& name : *names) EXPECT_FALSE(ns::TemporaryFile::isTemporaryFileName(name)) << name;
    }
}

TEST_F(JXKImageFetcherTest, SearchDomainsDecideWhereToLookAndWhatIsReported) {
    FakeURLProtocol::install();
    const std::string remote = "http://images.example.test/c.png";
    const auto local = ns::URL::fileURLWithPath(fixturePath("thumbnail.png"));
    const auto missingLocal = ns::URL::fileURLWithPath(fixturePath("missing.png"));

    // Answers that need no file or network work come before the call returns.
    fetcher_->loadImageForURL(std::nullopt, 15, 3, record());
    fetcher_->loadImageForURL(urlOf(remote), 0, 3, record());
    fetcher_->loadImageForURL(urlOf(remote), 4, 3, record());  // a remote URL is no local file
    fetcher_->loadImageForURL(urlOf(remote), 1, 3, record());
    EXPECT_EQ(results, (std::vector<Result>{kNil0, kNil0, nilFrom(4), nilFrom(1)}));

    results.clear();
    // One at a time: each local file is read on a queue of its own, so their order is free.
    fetcher_->loadImageForURL(urlOf(remote), 2, 3, record());  // in no cache
    ASSERT_TRUE(runUntilIdle());
    fetcher_->loadImageForURL(local, 6, 3, record());  // the file cache is skipped for files
    ASSERT_TRUE(runUntilIdle());
    fetcher_->loadImageForURL(missingLocal, 4, 3, record());
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(results, (std::vector<Result>{nilFrom(2), imageFrom(4), nilFrom(4)}));
    EXPECT_FALSE(ns::FileManager::defaultManager()->fileExistsAtPath(cacheFileOf(local.absoluteString())));
    EXPECT_EQ(FakeURLProtocol::totalRequestCount(), 0);

    // Domains 10 with the image in the file cache: no download; stored into memory for the next time.
    auto image = cg::Image::imageWithData([] {
        auto bytes = fixture("thumbnail.png");
        return ns::Data(bytes.begin(), bytes.end());
    }());
    fetcher_->cache()->saveObject(image, JXKObjectCacheKey(urlOf(remote)), 2);
    ASSERT_TRUE(runUntilIdle());
    results.clear();
    fetcher_->loadImageForURL(urlOf(remote), 10, 3, record());
    ASSERT_TRUE(runUntilIdle());
    fetcher_->loadImageForURL(urlOf(remote), 1, 3, record());
    EXPECT_EQ(results, (std::vector<Result>{imageFrom(2), imageFrom(1)}));
    EXPECT_EQ(FakeURLProtocol::totalRequestCount(), 0);
}

TEST_F(JXKImageFetcherTest, DownloadsRunOneAtATimeAndAVetoedOrFailedOneReportsNothing) {
    FakeURLProtocol::install();
    const std::string first = "http://images.example.test/1.png";
    const std::string second = "http://images.example.test/2.png";
    const std::string failing = "http://images.example.test/3.png";
    FakeURLProtocol::respond(first, FakeURLProtocol::Answer::data(fixture("thumbnail.png"), "image/png"));
    FakeURLProtocol::respond(second, FakeURLProtocol::Answer::data(fixture("thumbnail.png"), "image/png"));
    FakeURLProtocol::respond(failing, FakeURLProtocol::Answer::failure(ns::kURLErrorNetworkConnectionLost));

    std::vector<std::string> asked;
    fetcher_->setShouldStartConnectionHandler([&](const std::shared_ptr<JXKURLConnection>& connection) {
        asked.push_back(connection->request()->url().lastPathComponent());
        return connection->request()->url().absoluteString() != first;
    });
    // Nobody may replace the fetcher's queue handlers.
    fetcher_->connectionQueue()->setConnectionWillStartHandler(nullptr);

    for (const auto& url : {first, second, failing}) fetcher_->loadImageForURL(urlOf(url), 8, 0, record());
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(asked, (std::vector<std::string>{"1.png", "2.png", "3.png"}));
    EXPECT_EQ(results, (std::vector<Result>{imageFrom(8)}));
    EXPECT_EQ(FakeURLProtocol::requestCount(first), 0);
    EXPECT_EQ(FakeURLProtocol::maximumLoadsInProgress(), 1);

    // Once vetoed, the same image can be asked again and loads.
    fetcher_->setShouldStartConnectionHandler(nullptr);
    fetcher_->loadImageForURL(urlOf(first), 8, 0, record());
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(results.size(), 2u);
}

TEST_F(JXKImageFetcherTest, AFetcherDroppedWithDownloadsPendingStillFillsItsCacheAndLeavesNothingBehind) {
    FakeURLProtocol::install();
    const std::string first = "http://images.example.test/1.png";
    const std::string second = "http://images.example.test/2.png";
    std::vector<std::string> files;
    for (const auto& url : {first, second}) {
        fetcher_->loadImageForURL(urlOf(url), 8, 3, record());
        files.push_back(cacheFileOf(url));
    }
    ASSERT_TRUE(testing::runMainLoopUntil([] { return FakeURLProtocol::pendingRequests().size() == 1; }));
    std::weak_ptr<JXKURLConnectionQueue> queue = fetcher_->connectionQueue();
    std::weak_ptr<JXKObjectCache> cache = fetcher_->cache();
    std::weak_ptr<JXKImageFetcher> fetcher = fetcher_;

    fetcher_.reset();  // the screen that owned it went away
    EXPECT_TRUE(fetcher.expired());
    ASSERT_TRUE(FakeURLProtocol::answerPending(first, FakeURLProtocol::Answer::data(fixture("thumbnail.png"), "image/png")));
    ASSERT_TRUE(testing::runMainLoopUntil([] { return FakeURLProtocol::pendingRequests().size() == 1; }));
    ASSERT_TRUE(FakeURLProtocol::answerPending(second, FakeURLProtocol::Answer::data(fixture("thumbnail.png"), "image/png")));
    ASSERT_TRUE(testing::runMainLoopUntil([&] { return queue.expired() && cache.expired(); }));

    EXPECT_EQ(results, (std::vector<Result>{imageFrom(8), imageFrom(8)}));
    for (const auto& file : files) EXPECT_TRUE(ns::FileManager::defaultManager()->fileExistsAtPath(file)) << file;
    EXPECT_EQ(ui::Application::sharedApplication()->backgroundTaskCount(), 0u);
}

}  // namespace
}  // namespace jxk_image_fetcher_tests

namespace jxk_image_fetcher_display_size_tests {
namespace {

ns::Data flatPNG(int width, int height) {
    return cg::Image::withPixels(width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4, 0x80))
        ->PNGRepresentation()
        .value();
}

class JXKImageFetcherDisplaySizeTest : public testing::TestEnvironment {};

TEST_F(JXKImageFetcherDisplaySizeTest, ImagesAreKeptAtTheSizeTheyAreShownWhileTheirFilesKeepTheBytesThatCame) {
    testing::FakeURLProtocol::install();
    const std::string url = "http://img.example/big.png";
    const ns::Data big = flatPNG(2000, 1000);
    testing::FakeURLProtocol::respond(url, testing::FakeURLProtocol::Answer::data(std::string(big.begin(), big.end()), "image/png"));
    auto fetcher = std::make_shared<JXKImageFetcher>();
    // 68 points on a screen of scale 2: 272 x 136 pixels fill them.
    fetcher->setDisplaySize(cg::Size{68, 68});
    std::vector<std::shared_ptr<cg::Image>> images;
    auto keep = [&images](const std::shared_ptr<cg::Image>& image, JXKImageFetcherSearchDomain) { images.push_back(image); };

    fetcher->loadImageForURL(*ns::URL::withString(url), JXKImageFetcherSearchDomainRemote, JXKObjectCacheLocationMemory | JXKObjectCacheLocationFile,
                             keep);
    ASSERT_TRUE(runUntilIdle());
    fetcher->cache()->cleanMemoryCache();
    fetcher->loadImageForURL(*ns::URL::withString(url), JXKImageFetcherSearchDomainFileCache, JXKObjectCacheLocationMemory, keep);
    ASSERT_TRUE(runUntilIdle());
    ASSERT_EQ(images.size(), 2u);
    for (const auto& image : images) {
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->pixelWidth(), 272);
        EXPECT_EQ(image->pixelHeight(), 136);
        EXPECT_NEAR(image->size().width, 2000, 0.5);
        EXPECT_NEAR(image->size().height, 1000, 4);
    }
    const auto file = fetcher->cache()->fileCacheURLForKey(JXKObjectCacheKey(*ns::URL::withString(url)))->path();
    EXPECT_EQ(ns::FileManager::defaultManager()->contentsAtPath(file), big);
}

}  // namespace
}  // namespace jxk_image_fetcher_display_size_tests
