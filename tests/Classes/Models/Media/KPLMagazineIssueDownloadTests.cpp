/*
 * Drives magazine issue downloads against an HTTP server on the loopback interface and checks what
 * they post, leave on disk and hold in memory. A test registers an answer on the server, starts a
 * download for an issue made on the spot, then runs the main loop until it ends or is stopped.
 * Meanwhile the fixture's observers collect the posted notifications in order, with the progress
 * values and the last error, and the assertions read these. Tests that run several cases in one
 * fixture must clear this record between cases, as it keeps growing. The disk checks look at the
 * issue's place in caches and at its temporary files.
 */
#include <filesystem>
#include "Classes/Models/MagazineIssue/KPLMagazineIssueDownload.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of the heap bytes in use (its header does not ship with every compiler).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/PDFDocument.h"
#include "platform/net/HTTPURLProtocol.h"
#include "platform/ui/Application.h"
#include "testing/LoopbackFeedServer.h"
#include "testing/MainLoop.h"
#include "testing/TestEnvironment.h"
#include "testing/SourcePaths.h"

namespace kpl_magazine_issue_download_tests {
namespace {

using testing::LoopbackFeedServer;

std::string fixturePDF() {
    // Binary mode and the stream buffer iterators keep each byte as it is, whitespace included,
    // since tests compare the downloaded file with this string. A missing fixture is recorded as a
    // failure but does not stop the test, which goes on with an empty string.
    std::ifstream in(::testing::fixturesDir() + "/media/issue_3_pages.pdf", std::ios::binary);
    EXPECT_TRUE(in);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The fixture grown to `size` bytes: comment lines after the document, then a second pointer to
// its cross-reference table and end-of-file marker, which readers take as the document's end.
std::string largePDF(std::size_t size) {
    std::string pdf = fixturePDF();
    // The fixture must contain this keyword: with no match, substr below would throw. The tail can
    // be repeated unchanged because padding goes after the document, so the table stays at the
    // offset the tail names.
    auto at = pdf.rfind("startxref");
    std::string tail = pdf.substr(at);
    std::string padding;
    padding.reserve(size);
    padding = pdf;
    // Each line is 1024 bytes: the percent sign, 1022 letters and the newline. The loop stops
    // before the next line would reach `size`, so a grown file ends up at most 1024 bytes short of
    // `size` and never reaches it. Checks on the length must therefore use the string's own size,
    // not the size asked for.
    const std::string line = "%" + std::string(1022, 'k') + "\n";
    while (padding.size() + line.size() + tail.size() < size) padding += line;
    padding += tail;
    return padding;
}

// Heap bytes in use now (sanitizer allocators keep freed blocks aside, which the resident size
// would count).
std::size_t heapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// Fixture that records each notification the downloads post, whichever download it came from. Two
// downloads in one test therefore share one list of events.
class KPLMagazineIssueDownloadTests : public testing::TestEnvironment {
protected:
    KPLMagazineIssueDownloadTests() {
        net::HTTPURLProtocol::setLoopbackOnly(true);
        auto center = ns::NotificationCenter::defaultCenter();
        // The pointer `name` is captured by value, so each observer keeps its own notification
        // name after the loop has moved on.
        for (const char* name : {KPLMagazineIssueDownloadProgressNotification, KPLMagazineIssueDownloadSuccessNotification,
                                 KPLMagazineIssueDownloadErrorNotification}) {
            tokens_.push_back(center->addObserver(name, nullptr, [this, name](const ns::Notification& notification) {
                events.push_back(name);
                // Going through string_view compares the text of the names, not their addresses.
                if (std::string_view(name) == KPLMagazineIssueDownloadProgressNotification) {
                    auto download = std::dynamic_pointer_cast<KPLMagazineIssueDownload>(notification.object);
                    // A notification whose object is not a download is recorded as -1, which
                    // breaks the ascending order the first test expects once a real value came
                    // before it.
                    progress.push_back(download ? download->progress() : -1);
                    // The sizes are unsigned, so growth counts as 0 while the heap is below the
                    // baseline instead of wrapping to a huge number. Outside the fifty megabyte
                    // test the baseline stays 0 and the result is not looked at.
                    peakHeapGrowth = std::max(peakHeapGrowth, heapInUse() > heapBaseline ? heapInUse() - heapBaseline : 0);
                }
                if (std::string_view(name) == KPLMagazineIssueDownloadErrorNotification) {
                    // Kept apart from `error` so that a test can tell a notification with no user
                    // info from one whose user info holds no error.
                    errorUserInfo = !notification.userInfo.empty();
                    error = KPLMagazineIssueDownload::errorOfNotification(notification);
                }
            }));
        }
    }

    // `announced`: the size the issue list gives the file (0: none).
    std::shared_ptr<KPLMagazineIssueDownload> start(const std::string& code, const std::string& path, std::int64_t announced = 0) {
        // The download has been started by the time this returns, so the server's route must be
        // registered before the call.
        KPLMagazineIssue issue;
        issue.setCode(code);
        issue.setDownloadURL(ns::URL::withString(server.url(path)));
        issue.setRemoteFileBytesCount(announced);
        auto download = KPLMagazineIssueDownload::initWithIssue(issue);
        download->startDownload();
        return download;
    }

    // Runs until the download ends.
    void finish(const std::shared_ptr<KPLMagazineIssueDownload>& download) {
        // A fatal assertion in a helper leaves just the helper: after a timeout the calling test
        // still runs its own checks.
        ASSERT_TRUE(testing::runMainLoopUntil([&] { return !download->isDownloading(); }, 120));
        // The download's flag can change before the loop has run everything queued, so the loop is
        // drained before a test looks at events, files or background tasks.
        EXPECT_TRUE(runUntilIdle());
    }

    static bool exists(const std::string& path) { return ns::FileManager::defaultManager()->fileExistsAtPath(path); }
    static std::string cachesFile(const std::string& code) {
        return ns::FileManager::defaultManager()->cachesDirectory() + "/KPLMagazine/" + code + ".pdf";
    }
    // The temporary files of the issue's downloads (".CODE.pdf.XXXXXX.kpltmp").
    static std::vector<std::string> temporaryFiles(const std::string& code) {
        std::vector<std::string> found;
        // With an error code given, a folder that does not exist yields an empty range instead of
        // an exception, so the result is an empty list when no download has made it yet.
        std::error_code none;
        const std::string folder = ns::FileManager::defaultManager()->temporaryDirectory() + "/KPLMagazine";
        for (const auto& entry : std::filesystem::directory_iterator(folder, none)) {
            // The dot after "pdf" and the full code before it keep issues apart: the files of
            // "mag-1" start with ".mag-1.pdf.", which does not match those of "mag-10".
            if (entry.path().filename().string().starts_with("." + code + ".pdf.")) found.push_back(entry.path().string());
        }
        return found;
    }

    LoopbackFeedServer server;
    std::vector<std::string> events;
    std::vector<float> progress;
    std::optional<ns::Error> error;
    bool errorUserInfo = false;
    std::size_t heapBaseline = 0;
    std::size_t peakHeapGrowth = 0;

private:
    // Declared last and so destroyed first, before the lists and values that the observers write
    // to through `this`.
    std::vector<ns::ObserverToken> tokens_;
};

TEST_F(KPLMagazineIssueDownloadTests, StreamsTheIssueReportsProgressAndMovesItIntoCaches) {
    const std::string pdf = fixturePDF();
    LoopbackFeedServer::Answer answer;
    answer.contentType = "application/pdf";
    answer.body = pdf;
    server.route("/issues/mag-1.pdf", answer);

    auto download = start("mag-1", "/issues/mag-1.pdf");
    EXPECT_TRUE(download->isDownloading());
    EXPECT_EQ(ui::Application::sharedApplication()->backgroundTaskCount(), 1u) << "it goes on in the background";
    finish(download);

    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), KPLMagazineIssueDownloadSuccessNotification);
    ASSERT_FALSE(progress.empty());
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);
    // Equal neighbours pass; a step backwards does not.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(ns::FileManager::defaultManager()->contentsAtPath(cachesFile("mag-1")), ns::Data(pdf.begin(), pdf.end()));
    EXPECT_TRUE(temporaryFiles("mag-1").empty());
    auto document = cg::PDFDocument::openFile(cachesFile("mag-1"));
    ASSERT_TRUE(document.ok());
    EXPECT_EQ((*document)->pageCount(), 3);
    EXPECT_EQ(ui::Application::sharedApplication()->backgroundTaskCount(), 0u);
}

TEST_F(KPLMagazineIssueDownloadTests, RefusedAnswersPostTheErrorAndLeaveNoFile) {
    const std::string pdf = fixturePDF();
    struct Case {
        const char* name;
        LoopbackFeedServer::Answer answer;
        // True where the transfer itself is refused: broken off, a bad status or too many bytes.
        // False where the answer ends normally but its body is not a whole PDF; the notification
        // then comes without an error.
        bool carriesError;
        std::int64_t announced = 0;
    };
    LoopbackFeedServer::Answer truncated;
    truncated.body = pdf;
    truncated.truncateAfter = pdf.size() / 2;
    // The body is a good PDF, so the status is the one reason to refuse it.
    LoopbackFeedServer::Answer notFound = LoopbackFeedServer::Answer::text(pdf, 404, "application/pdf");
    LoopbackFeedServer::Answer errorPage = LoopbackFeedServer::Answer::text("<html><body>Service unavailable</body></html>", 200, "text/html");
    LoopbackFeedServer::Answer cutPDFWithoutLength;
    // With the last 200 bytes gone and no length announced, nothing in the transfer shows the cut;
    // it has to be found in the file's content.
    cutPDFWithoutLength.body = pdf.substr(0, pdf.size() - 200);
    cutPDFWithoutLength.announceLength = false;
    LoopbackFeedServer::Answer empty = LoopbackFeedServer::Answer::text("", 200, "application/pdf");
    // A whole PDF, but megabytes longer than the issue list said it would be.
    LoopbackFeedServer::Answer longer;
    // The announced size is that of the plain fixture. The limit test at the end allows a small
    // issue one megabyte more than announced, and this body is about three megabytes over.
    longer.body = largePDF(pdf.size() + 3 * 1024 * 1024);
    // With no length to compare in advance, the excess has to be noticed from the bytes that
    // arrive.
    LoopbackFeedServer::Answer longerWithoutLength = longer;
    longerWithoutLength.announceLength = false;
    const auto announced = static_cast<std::int64_t>(pdf.size());
    const Case cases[] = {
        {"truncated body", truncated, true},
        {"404 with a PDF body", notFound, true},
        {"HTML error page", errorPage, false},
        {"PDF cut short, no length announced", cutPDFWithoutLength, false},
        {"empty body", empty, false},
        {"longer than announced", longer, true, announced},
        {"longer than announced, no length announced", longerWithoutLength, true, announced},
    };
    // The cases share one issue code and one path, so a file left behind by one of them would also
    // upset the checks of the next.
    for (const auto& c : cases) {
        events.clear();
        error.reset();
        errorUserInfo = false;
        server.route("/issues/bad.pdf", c.answer);
        auto download = start("bad", "/issues/bad.pdf", c.announced);
        finish(download);
        ASSERT_FALSE(events.empty()) << c.name;
        EXPECT_EQ(events.back(), KPLMagazineIssueDownloadErrorNotification) << c.name;
        // Exactly one error: a failure reported both by the transfer and by the check of the file
        // would be counted twice.
        EXPECT_EQ(std::count(events.begin(), events.end(), KPLMagazineIssueDownloadErrorNotification), 1) << c.name;
        EXPECT_EQ(error.has_value(), c.carriesError) << c.name;
        if (c.announced > 0 && error) {
            EXPECT_EQ(error->code(), ns::kURLErrorDataLengthExceedsMaximum) << c.name;
        }
        EXPECT_EQ(errorUserInfo, c.carriesError) << c.name << ": no error means no user info at all";
        EXPECT_FALSE(exists(cachesFile("bad"))) << c.name;
        EXPECT_TRUE(temporaryFiles("bad").empty()) << c.name;
        EXPECT_EQ(ui::Application::sharedApplication()->backgroundTaskCount(), 0u) << c.name;
    }
}

TEST_F(KPLMagazineIssueDownloadTests, AWriteErrorCancelsTheDownloadAndReportsIt) {
    LoopbackFeedServer::Answer answer;
    answer.body = fixturePDF();
    server.route("/issues/full.pdf", answer);
    // Writes of the download's temporary file, and of its folder.
    const auto isFile = [](const std::string& path) { return path.ends_with(ns::TemporaryFile::kMark); };
    struct Case {
        const char* name;
        // `writes` counts writes to the temporary file, the current one included. For the full
        // disk, `writes > 1` lets the first write through (1) and fails from the second on (2), so
        // part of the body is already stored when the error comes.
        std::function<bool(const std::string& path, int writes)> fails;
    };
    const Case cases[] = {
        {"the folder cannot be made", [&](const std::string& path, int) { return !isFile(path); }},
        {"the disk fills up while the body arrives", [&](const std::string& path, int writes) { return isFile(path) && writes > 1; }},
    };
    auto files = ns::FileManager::defaultManager();
    for (const auto& c : cases) {
        events.clear();
        error.reset();
        // A new counter for each case, held by pointer so that the hook can raise it although its
        // captures are const.
        auto writes = std::make_shared<int>(0);
        files->setWriteFault([&c, &isFile, writes](const std::string& path) -> std::optional<ns::Error> {
            // Writes elsewhere go through untouched, so the fault hits nothing but the magazine's
            // files.
            if (path.find("/KPLMagazine") == std::string::npos) return std::nullopt;
            if (isFile(path)) ++*writes;
            if (!c.fails(path, *writes)) return std::nullopt;
            return ns::Error(ns::kCocoaErrorDomain, ns::kFileWriteOutOfSpaceError);
        });
        auto download = start("full", "/issues/full.pdf");
        finish(download);
        // The file manager is shared and the hook refers to locals of this test, so it must be
        // removed before they go out of scope, and before the checks that may leave the test
        // early.
        files->setWriteFault(nullptr);
        ASSERT_FALSE(events.empty()) << c.name;
        EXPECT_EQ(events.back(), KPLMagazineIssueDownloadErrorNotification) << c.name;
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->code(), ns::kFileWriteOutOfSpaceError) << c.name;
        EXPECT_FALSE(exists(cachesFile("full"))) << c.name;
        EXPECT_TRUE(temporaryFiles("full").empty()) << c.name;
    }
}

TEST_F(KPLMagazineIssueDownloadTests, AStoppedDownloadKeepsNothingAndPostsNothing) {
    LoopbackFeedServer::Answer answer;
    answer.body = largePDF(2 * 1024 * 1024);
    // A first piece at once, the rest slowly: the test stops the download meanwhile, before the
    // body could end (a connection broken off instead would race the stop with its own error).
    answer.dripBytes = 256 * 1024;
    // The body is just under 2 MiB, so at 256 KiB a piece it takes eight pieces, with seven still
    // to come when the test stops the download.
    answer.dripInterval = 30;
    server.route("/issues/slow.pdf", answer);
    auto download = start("slow", "/issues/slow.pdf");
    // The first piece is on disk (a body without a length announces no progress).
    ASSERT_TRUE(testing::runMainLoopUntil([&] {
        std::error_code unknown;
        const auto files = temporaryFiles("slow");
        // On failure file_size returns the largest possible value, which cannot equal one piece,
        // so a file that vanishes between the listing and this call just means another pass.
        return files.size() == 1 && std::filesystem::file_size(files[0], unknown) == 256 * 1024;
    }));
    download->stopDownload();
    // The second call checks that stopping a stopped download does no harm.
    download->stopDownload();
    EXPECT_FALSE(download->isDownloading());
    EXPECT_TRUE(runUntilIdle());
    // The two notifications that end a download are what is ruled out here; progress ones are not
    // checked.
    EXPECT_EQ(std::count(events.begin(), events.end(), KPLMagazineIssueDownloadErrorNotification), 0);
    EXPECT_EQ(std::count(events.begin(), events.end(), KPLMagazineIssueDownloadSuccessNotification), 0);
    EXPECT_FALSE(exists(cachesFile("slow")));
    EXPECT_TRUE(temporaryFiles("slow").empty());
    EXPECT_EQ(ui::Application::sharedApplication()->backgroundTaskCount(), 0u);
}

TEST_F(KPLMagazineIssueDownloadTests, NeverReplacesAFileAlreadyInCaches) {
    LoopbackFeedServer::Answer answer;
    answer.body = fixturePDF();
    server.route("/issues/mag-2.pdf", answer);
    auto files = ns::FileManager::defaultManager();
    // No download has run in this test yet, so the folder has to be made before the file can be
    // put there.
    ASSERT_TRUE(files->createDirectoryAtPath(files->cachesDirectory() + "/KPLMagazine", true).ok());
    // These three bytes are no PDF. That sets this test apart from the next one, where the file
    // found in place is a whole issue and the download counts as a success.
    ASSERT_TRUE(files->writeAtomically(cachesFile("mag-2"), ns::Data{'o', 'l', 'd'}).ok());
    finish(start("mag-2", "/issues/mag-2.pdf"));
    EXPECT_EQ(events.back(), KPLMagazineIssueDownloadErrorNotification);
    ASSERT_TRUE(error);
    // The extra parentheses are needed: the preprocessor would otherwise split the macro's
    // arguments at the commas inside the braces.
    EXPECT_EQ(files->contentsAtPath(cachesFile("mag-2")), (ns::Data{'o', 'l', 'd'}));
}

// Two downloads of one issue at once (two runs on one home): the second to end found the first's
// file in its place and failed ("File exists"), the issue whole on the disk. Now the one that finds
// a whole issue there counts as downloaded too; the file there stays and no temporary file is left.
TEST_F(KPLMagazineIssueDownloadTests, ASecondDownloadOfTheSameIssueEndsDownloadedToo) {
    LoopbackFeedServer::Answer answer;
    answer.body = fixturePDF();
    server.route("/issues/mag-3.pdf", answer);
    // Both are started before the loop runs, so neither finds a finished file at its start.
    // Waiting for the first may also carry the second to its end, which is why the events are
    // counted after both waits.
    auto first = start("mag-3", "/issues/mag-3.pdf");
    auto second = start("mag-3", "/issues/mag-3.pdf");
    finish(first);
    finish(second);
    EXPECT_EQ(std::count(events.begin(), events.end(), KPLMagazineIssueDownloadSuccessNotification), 2);
    EXPECT_EQ(std::count(events.begin(), events.end(), KPLMagazineIssueDownloadErrorNotification), 0);
    EXPECT_EQ(ns::FileManager::defaultManager()->contentsAtPath(cachesFile("mag-3")), ns::Data(answer.body.begin(), answer.body.end()));
    EXPECT_TRUE(temporaryFiles("mag-3").empty());
}

TEST_F(KPLMagazineIssueDownloadTests, AFiftyMegabyteIssueStreamsWithFlatMemory) {
    constexpr std::size_t kSize = 50 * 1024 * 1024;
    LoopbackFeedServer::Answer answer;
    // Held through a shared pointer, so copies of the answer share one body instead of each taking
    // another 50 MiB of the heap being measured.
    answer.sharedBody = std::make_shared<const std::string>(largePDF(kSize));
    // Both rounds use the same issue code. The first round's file is removed before the second
    // starts, as a whole issue already in place would make the second succeed whatever it had
    // received.
    for (bool announced : {true, false}) {
        SCOPED_TRACE(announced ? "length announced" : "chunked, no length");
        events.clear();
        // More than ten values left from the announced round would fail the progress check of the
        // round without a length.
        progress.clear();
        answer.announceLength = announced;
        server.route("/issues/big.pdf", answer);
        (void)ns::FileManager::defaultManager()->removeItemAtPath(cachesFile("big"));
        // Taken after the body is built and the route set, so the server's copy of the issue does
        // not count as growth caused by the download.
        heapBaseline = heapInUse();
        peakHeapGrowth = 0;
        auto download = start("big", "/issues/big.pdf");
        // Measured on every pass of the loop, as a body without a length announces no progress.
        ASSERT_TRUE(testing::runMainLoopUntil(
            [&] {
                peakHeapGrowth = std::max(peakHeapGrowth, heapInUse() > heapBaseline ? heapInUse() - heapBaseline : 0);
                return !download->isDownloading();
            },
            120));
        EXPECT_TRUE(runUntilIdle());
        ASSERT_FALSE(events.empty());
        ASSERT_EQ(events.back(), KPLMagazineIssueDownloadSuccessNotification);
        auto attributes = ns::FileManager::defaultManager()->attributesOfItemAtPath(cachesFile("big"));
        ASSERT_TRUE(attributes.ok());
        // The size comes from the file's attributes, which spares reading 50 MiB back into memory.
        EXPECT_EQ(attributes->size, answer.sharedBody->size());
        // Holds in both directions: more than ten progress values with a length, at most ten
        // without one.
        EXPECT_EQ(progress.size() > 10, announced);
        // The body waits in the socket while the main thread is behind: never more than a few
        // megabytes of it in memory, whatever its size.
        EXPECT_LT(peakHeapGrowth, 16u * 1024 * 1024);
    }
}

// Never longer than the longest file an issue has, which the list takes for damaged when it finds
// a longer one in an issue's place.
TEST_F(KPLMagazineIssueDownloadTests, TheLongestBodyFollowsTheAnnouncedSizeUpToTheLongestIssue) {
    constexpr std::int64_t MB = 1024 * 1024;
    constexpr std::int64_t longestIssue = KPLMagazineIssue::kMaximumFileLength;
    struct Case {
        const char* name;
        std::int64_t announced;
        std::int64_t longest;
    };
    // The expected limit is the announced size plus a megabyte or plus a quarter, whichever is
    // more, capped at the longest issue. For 2 MB a quarter gives 2.5 and a megabyte more gives 3,
    // so 3; for 40 MB they give 50 and 41, so 50; for 480 MB a quarter more is 600, so the cap
    // applies. In the last case even adding a megabyte would overflow the signed 64-bit range, so
    // the limit has to be worked out without that sum.
    const Case cases[] = {
        {"no size announced", 0, longestIssue},
        {"a small issue: a megabyte more", 2 * MB, 3 * MB},
        {"a quarter more", 40 * MB, 50 * MB},
        {"a quarter more would pass the longest issue", 480 * MB, longestIssue},
        {"above the longest issue", 600 * MB, longestIssue},
        {"a size no addition may pass", INT64_MAX - 10, longestIssue},
    };
    // The answer does not matter: the request is examined right after the start, before this test
    // runs the loop, and the download is then stopped.
    server.route("/issues/any.pdf", LoopbackFeedServer::Answer::text("", 404));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto download = start("any", "/issues/any.pdf", c.announced);
        // Fatal, because the next line dereferences the connection.
        ASSERT_TRUE(download->connection());
        const net::URLRequest& request = download->connection()->originalRequest();
        EXPECT_EQ(request.maximumBodyLength(), c.longest);
        // The transfer may take as long as its longest body needs at a slow mobile speed.
        EXPECT_GE(request.resourceTimeoutInterval(),
                  static_cast<double>(c.longest) / KPLMagazineIssueDownload::kSlowestBytesPerSecond);
        download->stopDownload();
    }
}

}  // namespace
}  // namespace kpl_magazine_issue_download_tests
