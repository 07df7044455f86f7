/*
 * Follows an album from the choice of a quality to its pictures in the photo library, with a faked
 * photo list and image server. start shows the chooser and taps a row; the progress screen then
 * asks for the photo list and fetches and saves the pictures one after the other. When the work is
 * done the delegate hears of it after kCloseDelay, while an abort tells it at once, and in either
 * case it must hear it a single time. serve has to be called before start, since the tap sends the
 * first request.
 */
#include <gtest/gtest.h>

#include "Classes/controllers/media/KPLPhotogalleryDownloadProgressViewController.h"
#include "Classes/controllers/media/KPLPhotogalleryDownloadViewController.h"
#include "platform/graphics/Image.h"
#include "platform/net/LoadNotes.h"
#include "platform/services/PhotoLibrary.h"
#include "testing/MainLoop.h"
#include "tests/Classes/controllers/media/MediaScreensTestSupport.h"

namespace kpl_photogallery_download_tests {
namespace {

using mediatest::FakeURLProtocol;

// The list and the images are on different hosts, so requestsTo can tell the two kinds of request
// apart by prefix.
constexpr const char* kPhotoList = "http://photos.kpl-demo.example/webservice/";
constexpr const char* kImages = "http://img.kpl-demo.example/";

// Photos "p1".."pN" whose full, thumbnail and medium images are <n>-full.png, -thumb.png and
// -medium.png; `withoutImages` lists the photos that have no address at all.
std::string photoList(int count, std::set<int> withoutImages = {}) {
    // A photo without images still has its <photo> element and counts in the total: photoList(4,
    // {2}) has four photos, of which p2 has no address. A count of 0 gives a valid list with no
    // photos.
    std::string xml = "<vqs><photos>";
    for (int n = 1; n <= count; ++n) {
        const std::string base = std::string(kImages) + std::to_string(n);
        xml += "<photo><id>p" + std::to_string(n) + "</id>";
        if (!withoutImages.contains(n)) {
            xml += "<thumbs><thumb1>" + base + "-full.png</thumb1><thumb2>" + base + "-thumb.png</thumb2><thumb3>" + base +
                   "-medium.png</thumb3></thumbs>";
        }
        xml += "</photo>";
    }
    return xml + "</photos></vqs>";
}

// Counts the calls instead of noting that one came, so that a second message to the delegate is
// caught as well.
class Delegate : public KPLPhotogalleryDownloadDelegate {
public:
    void photogalleryDownloadControllerDidFinish() override { ++finished; }
    int finished = 0;
};

class KPLPhotogalleryDownloadTests : public mediatest::MediaScreenTest {
protected:
    void SetUp() override {
        MediaScreenTest::SetUp();
        // The body has to be a real picture, because the save refuses data it cannot decode. 2 x 2
        // pixels of four bytes each make the 16 bytes given here.
        auto data = cg::Image::withPixels(2, 2, std::vector<std::uint8_t>(16, 200))->PNGRepresentation();
        png.assign(data->begin(), data->end());
        album->setCode("1234");
        album->setTitle("Derby day");
    }

    // Answers the photo list with `list` and every image with the picture, but those named in
    // `missing` (404) and `held` (left waiting).
    void serve(std::optional<std::string> list, std::set<std::string> missing = {}, std::set<std::string> held = {}) {
        // The handler copies list, missing and held, as it runs after serve has returned, and
        // reaches png through this. Returning nullopt leaves a request waiting: that happens to
        // the photo list when none is given and to the names in held, which are looked up before
        // those in missing.
        FakeURLProtocol::respondWith([=, this](const net::URLRequest& request) -> std::optional<FakeURLProtocol::Answer> {
            const std::string url = request.url().absoluteString();
            if (url.starts_with(kPhotoList)) {
                if (!list) return std::nullopt;
                return FakeURLProtocol::Answer::text(*list, 200, "text/xml");
            }
            if (!url.starts_with(kImages)) return std::nullopt;
            const std::string name = url.substr(std::string(kImages).size());
            if (held.contains(name)) return std::nullopt;
            if (missing.contains(name)) return FakeURLProtocol::Answer::text("", 404);
            return FakeURLProtocol::Answer::data(png, "image/png");
        });
    }

    // The chooser shown, then its row tapped: the progress screen on top.
    std::shared_ptr<KPLPhotogalleryDownloadProgressViewController> start(int row) {
        // Each call makes a new chooser for the same delegate, so a test that loops has to reset
        // the delegate's count. If an image is held, the wait for idle ends with the progress
        // screen still in the middle of the album.
        chooser = KPLPhotogalleryDownloadViewController::initWithDelegate(delegate, album);
        show(chooser);
        runUntilIdle();
        chooser->tableViewDidSelectRowAtIndexPath(*chooser->tableView(), {0, row});
        runUntilIdle();
        auto progress = std::dynamic_pointer_cast<KPLPhotogalleryDownloadProgressViewController>(
            navigation->viewControllers().back());
        EXPECT_TRUE(progress);
        return progress;
    }

    // Lists the pictures that were requested, including those that failed; saved() counts the ones
    // that reached the library.
    static std::vector<std::string> imagesAsked() {
        std::vector<std::string> names;
        for (const auto& request : requestsTo(kImages)) names.push_back(request.url().absoluteString().substr(std::string(kImages).size()));
        return names;
    }
    // The library is shared and its count keeps growing within a test, so tests compare it with a
    // number taken beforehand.
    static std::size_t saved() { return svc::PhotoLibrary::sharedInstance()->savedImagePaths().size(); }
    static std::string status(const KPLPhotogalleryDownloadProgressViewController& screen) { return screen.statusLabel()->text(); }

    std::shared_ptr<KPLAlbum> album = std::make_shared<KPLAlbum>();
    std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();
    std::shared_ptr<KPLPhotogalleryDownloadViewController> chooser;
    std::string png;
};

TEST_F(KPLPhotogalleryDownloadTests, TheChooserOffersThreeQualitiesUnderItsHeader) {
    chooser = KPLPhotogalleryDownloadViewController::initWithDelegate(delegate, album);
    show(chooser);
    runUntilIdle();
    const std::string screen = printed();
    for (const char* text : {"\"Low\"", "\"Medium\"", "\"High\"", "\"Choose Quality\"", "[Abort]"}) {
        EXPECT_NE(screen.find(text), std::string::npos) << text << "\n" << screen;
    }
    struct Case {
        int row;
        KPLPhotoQuality quality;
    };
    // Row 7 lies beyond the three rows on offer and gives the high quality too.
    for (const Case& c : {Case{0, KPLPhotoQualityLow}, Case{1, KPLPhotoQualityMedium}, Case{2, KPLPhotoQualityHigh}, Case{7, KPLPhotoQualityHigh}}) {
        EXPECT_EQ(KPLPhotogalleryDownloadViewController::qualityForCellAtIndexPath({0, c.row}), c.quality) << c.row;
    }
    chooser->abortButtonPressed();
    EXPECT_EQ(delegate->finished, 1);
}

TEST_F(KPLPhotogalleryDownloadTests, EveryPhotoIsSavedInTheChosenQualityOneAfterTheOtherThenTheScreensClose) {
    struct Case {
        int row;
        const char* suffix;
    };
    for (const Case& c : {Case{2, "-full.png"}, Case{0, "-thumb.png"}, Case{1, "-medium.png"}}) {
        // Installing the protocol again clears the requests of the round before; otherwise the
        // single list request expected below would be counted together with the older ones.
        FakeURLProtocol::install();
        serve(photoList(3));
        delegate->finished = 0;
        const std::size_t before = saved();
        auto progress = start(c.row);
        ASSERT_TRUE(progress);
        const auto lists = requestsTo(kPhotoList);
        ASSERT_EQ(lists.size(), 1u);
        EXPECT_EQ(lists[0].url().absoluteString(), std::string(kPhotoList) + "?method=getFotoByIdAlbum&start=0&step=9999&rest=0&id=1234");
        // The referer goes with the image requests and not with the photo list.
        EXPECT_EQ(lists[0].valueForHTTPHeaderField("Referer"), std::nullopt);
        EXPECT_EQ(imagesAsked(), (std::vector<std::string>{std::string("1") + c.suffix, std::string("2") + c.suffix, std::string("3") + c.suffix}));
        EXPECT_EQ(requestsTo(kImages)[0].valueForHTTPHeaderField("Referer"), "iphone.kpl-demo.example");
        EXPECT_EQ(saved(), before + 3);
        EXPECT_EQ(status(*progress), "Gallery has been downloaded");
        EXPECT_EQ(progress->titleLabel()->text(), "Downloading 'Derby day'...");
        // The pictures are saved and the status says so, but the delegate is told after the
        // closing delay, which leaves time to read the status.
        EXPECT_EQ(delegate->finished, 0);
        advance(KPLPhotogalleryDownloadProgressViewController::kCloseDelay);
        EXPECT_EQ(delegate->finished, 1);
    }
}

TEST_F(KPLPhotogalleryDownloadTests, SkippedPhotosAreCountedInTheFinalStatus) {
    // The second has no address, the third is missing on the server, the fourth is no picture.
    serve(photoList(4, {2}), {"3-full.png"});
    // This address has its own answer, which must win over the handler from serve: that one would
    // send a good picture for photo 4.
    FakeURLProtocol::respond(std::string(kImages) + "4-full.png", FakeURLProtocol::Answer::text("not a picture", 200, "image/png"));
    std::vector<std::string> notes;
    net::LoadNotes::setListener([&notes](const std::string& what, const ns::URL& url, const std::string& why) {
        notes.push_back(what + " " + url.absoluteString() + ": " + why);
    });
    auto progress = start(2);
    // The listener refers to the local notes, so it is taken off as soon as the download has
    // ended.
    net::LoadNotes::setListener(nullptr);
    EXPECT_EQ(imagesAsked(), (std::vector<std::string>{"1-full.png", "3-full.png", "4-full.png"}));
    EXPECT_EQ(progress->savedPhotoCount(), 1u);
    // Photo 1 is the only one saved, and the total still includes the three skipped: the one
    // without an address, the 404 and the one that is no picture.
    EXPECT_EQ(status(*progress), "Gallery has been downloaded: 1 of 4 photos saved");
    // Each photo skipped says why to whoever watches the loads.
    ASSERT_EQ(notes.size(), 2u);
    // Photo 2 was never requested and leaves no note, so there are two notes for three skipped
    // photos. Photo 4 passes the status check with its 200 and fails when it is saved.
    EXPECT_EQ(notes[0], "picture failed " + std::string(kImages) + "3-full.png: an error status (404 not found)");
    EXPECT_TRUE(notes[1].starts_with("picture failed " + std::string(kImages) + "4-full.png: not saved (Invalid data: ")) << notes[1];
    advance(KPLPhotogalleryDownloadProgressViewController::kCloseDelay);
    EXPECT_EQ(delegate->finished, 1);
}

TEST_F(KPLPhotogalleryDownloadTests, APhotoListThatCannotBeReadIsAnErrorAndNothingCloses) {
    struct Case {
        const char* name;
        std::optional<std::string> list;
        int status;
        std::string expected;
    };
    // The first case arrives with status 200 and fails on its content, the second fails on its
    // status. Both have to end in the same kind of message.
    for (const Case& c : {Case{"not XML", std::string("no list today"), 200, "Cannot download gallery: "},
                          Case{"server error", std::string("busy"), 503, "Cannot download gallery: "}}) {
        FakeURLProtocol::install();
        FakeURLProtocol::respondToPrefix(kPhotoList, FakeURLProtocol::Answer::text(*c.list, c.status, "text/xml"));
        delegate->finished = 0;
        auto progress = start(2);
        EXPECT_TRUE(status(*progress).starts_with(c.expected)) << c.name << ": " << status(*progress);
        // The status must be longer than the fixed beginning, so that a reason follows it.
        EXPECT_GT(status(*progress).size(), c.expected.size()) << c.name;
        advance(10);
        EXPECT_EQ(delegate->finished, 0) << c.name;
        EXPECT_TRUE(imagesAsked().empty()) << c.name;
    }
    // A list without photos is an album of none.
    FakeURLProtocol::install();
    // An empty album is a success and ends with the usual final status, unlike a list that cannot
    // be read.
    serve(photoList(0));
    auto progress = start(2);
    EXPECT_EQ(status(*progress), "Gallery has been downloaded");
}

TEST_F(KPLPhotogalleryDownloadTests, AbortStopsTheChainAndTellsTheDelegateOnce) {
    // Photo 3 is held, so the chain stops there with two pictures saved and photo 4 not yet asked
    // for.
    serve(photoList(4), {}, {"3-full.png"});
    const std::size_t before = saved();
    auto progress = start(2);
    ASSERT_TRUE(testing::runMainLoopUntil([] { return FakeURLProtocol::pendingRequests().size() == 1; }));
    auto third = FakeURLProtocol::pendingRequests().front();
    // The status counts photos from 1, while progressForPhotoAtIndex counts from 0, so photo 3 has
    // index 2.
    EXPECT_EQ(status(*progress), "Downloading photo 3 of 4...");
    EXPECT_EQ(saved(), before + 2);
    // Halfway through the third photo of four.
    EXPECT_FLOAT_EQ(progress->progressForPhotoAtIndex(2, 50, 100), 0.625f);

    progress->abortButtonPressed();
    runUntilIdle();
    EXPECT_TRUE(third->isStopped());
    EXPECT_EQ(delegate->finished, 1);
    // Nothing more: no fourth photo, no write, no second word to the delegate.
    progress->abort();
    // Stands for a save that reports back after the abort. It must not start the next photo or
    // tell the delegate again, and neither may the second abort above.
    progress->imageDidFinishSavingWithError(std::nullopt);
    advance(10);
    EXPECT_EQ(imagesAsked().size(), 3u);
    EXPECT_EQ(saved(), before + 2);
    EXPECT_EQ(delegate->finished, 1);
}

TEST_F(KPLPhotogalleryDownloadTests, AbortWhileTheCloseWaitsEndsOnce) {
    serve(photoList(1));
    // With a single photo the download is over when start returns, so the closing delay is already
    // running when the abort comes.
    auto progress = start(2);
    EXPECT_EQ(status(*progress), "Gallery has been downloaded");
    progress->abortButtonPressed();
    EXPECT_EQ(delegate->finished, 1);
    advance(KPLPhotogalleryDownloadProgressViewController::kCloseDelay);
    EXPECT_EQ(delegate->finished, 1);  // the pending close does nothing now
}

TEST_F(KPLPhotogalleryDownloadTests, ProgressStaysWithinTheAlbumWhateverTheLengths) {
    // The first image is held so that the list of four has been read while the download is still
    // open; the fractions below are parts of that four.
    serve(photoList(4), {}, {"1-full.png"});
    auto progress = start(2);
    struct Case {
        std::size_t index;
        std::int64_t received, expected;
        float progress;
    };
    // The result is (index + received / expected) / 4, with the inner fraction kept between 0 and
    // 1. Half of photo index 2 gives 2.5 / 4 = 0.625. An unknown or zero length counts as nothing
    // received, so -1 gives 2 / 4 = 0.5. 300 of 100 bytes count as one whole photo, 4 / 4 = 1, and
    // -5 bytes as none, 1 / 4 = 0.25.
    for (const Case& c : {Case{2, 50, 100, 0.625f}, Case{2, 50, -1, 0.5f}, Case{0, 10, 0, 0}, Case{3, 300, 100, 1},
                          Case{1, -5, 100, 0.25f}}) {
        EXPECT_FLOAT_EQ(progress->progressForPhotoAtIndex(c.index, c.received, c.expected), c.progress)
            << c.index << " " << c.received << "/" << c.expected;
    }
}

TEST_F(KPLPhotogalleryDownloadTests, TheAlbumCodeGoesAsEscapedText) {
    struct Case {
        const char* code;
        const char* sent;
    };
    // The code is text and not a number: "0042" must keep its zeros, and the twenty digits would
    // not fit in a 64-bit integer. Unescaped, the "&" in the third code would end the id and begin
    // another parameter.
    for (const Case& c : {Case{"1234", "1234"}, Case{"0042", "0042"}, Case{"12 a&b=c", "12%20a%26b%3Dc"}, Case{"99999999999999999999", "99999999999999999999"}}) {
        KPLAlbum coded;
        coded.setCode(c.code);
        auto request = KPLPhotogalleryDownloadProgressViewController::photoListRequestForAlbum(coded);
        ASSERT_TRUE(request) << c.code;
        EXPECT_EQ(request->url().absoluteString(), std::string(kPhotoList) + "?method=getFotoByIdAlbum&start=0&step=9999&rest=0&id=" + c.sent);
    }
    // An album without a code has nothing to ask for, so no request is made.
    EXPECT_FALSE(KPLPhotogalleryDownloadProgressViewController::photoListRequestForAlbum(KPLAlbum()));
}

}  // namespace
}  // namespace kpl_photogallery_download_tests
