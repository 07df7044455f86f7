#include "advertising/ad-network-client/FWNImageDecoder.h"

#include <gtest/gtest.h>

#include <random>

#include "advertising/ad-network-client/UI4WImageDownloader.h"
#include "platform/graphics/Image.h"
#include "tests/advertising/ad-network-client/AdTestSupport.h"
#include "testing/FakeURLProtocol.h"
#include "testing/TestEnvironment.h"

namespace fwn_image_decoder_tests {
namespace {

using adtest::fixture;

std::shared_ptr<FWNImage> decode(const ns::Data& data, bool compressed = true) {
    FWNImageDecoder decoder;
    return decoder.imageWithData(data, compressed);
}

TEST(FWNImageDecoderTest, SplitsRealFiles) {
    struct Case {
        const char* file;
        std::size_t frames;
        double duration;
        bool animated;
    };
    const Case cases[] = {
        {"three_frames_10_20_0.gif", 3, 0.3, true},
        {"one_frame_delay_7.gif", 1, 0.07, false},
        {"delays_after_last_image.gif", 2, 0.4, true},
        {"no_graphic_control.gif", 2, 0, true},
        {"banner_30_frames.gif", 30, 1.8, true},
        {"version_87a.gif", 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto image = decode(fixture(c.file));
        ASSERT_EQ(image->frames().size(), c.frames);
        EXPECT_NEAR(image->duration(), c.duration, 1e-9);
        EXPECT_EQ(image->isAnimated(), c.animated);
        // Every frame has the size of the file's logical screen.
        auto reference = cg::Image::imageWithData(fixture(c.file));
        ASSERT_TRUE(reference);
        for (const auto& frame : image->frames()) {
            EXPECT_EQ(frame->pixelWidth(), reference->pixelWidth());
            EXPECT_EQ(frame->pixelHeight(), reference->pixelHeight());
        }
    }
}

TEST(FWNImageDecoderTest, FramesMatchThePlatformsOwnDecoding) {
    auto data = fixture("three_frames_10_20_0.gif");
    auto ours = decode(data, false);
    auto theirs = cg::Image::framesWithGIFData(data);
    ASSERT_TRUE(theirs);
    ASSERT_EQ(ours->frames().size(), theirs->size());
    for (std::size_t i = 0; i < theirs->size(); ++i) EXPECT_EQ(ours->frames()[i]->pixels(), (*theirs)[i].image->pixels()) << i;
}

TEST(FWNImageDecoderTest, ComposesAFrameWithALocalTableOverThePreviousOne) {
    auto data = fixture("local_table_offset_frame.gif");
    auto plain = decode(data, false);
    auto composed = decode(data, true);
    ASSERT_EQ(composed->frames().size(), 2u);
    const auto& second = *composed->frames()[1];
    EXPECT_EQ(second.pixelWidth(), 8);
    EXPECT_EQ(second.pixelHeight(), 6);
    // Inside the small frame: its own colour (yellow from its local table).
    EXPECT_EQ(second.pixelAt(2, 2), cg::Color::fromBytes(250, 250, 0));
    // Around it: uncomposed it is clear, composed it keeps the first frame's red.
    EXPECT_EQ(plain->frames()[1]->pixelAt(0, 0).alpha, 0);
    EXPECT_EQ(second.pixelAt(0, 0), cg::Color::fromBytes(200, 20, 20));
}

TEST(FWNImageDecoderTest, FrameDocumentsAreStandAloneGIFs) {
    FWNImageDecoder decoder;
    decoder.decodeGIF(fixture("three_frames_10_20_0.gif"));
    ASSERT_EQ(decoder.frameCount(), 3u);
    EXPECT_EQ(decoder.delays(), (std::vector<std::uint16_t>{10, 20, 0}));
    for (std::size_t i = 0; i < 3; ++i) {
        auto frame = decoder.getFrameAsDataAtIndex(i);
        ASSERT_TRUE(frame);
        EXPECT_EQ(std::string(frame->begin(), frame->begin() + 6), "GIF89a");
        EXPECT_EQ(frame->back(), 0x3B);
        // The frame's own graphic control extension comes before it: delays 10, 20 and 0.
        EXPECT_EQ((*frame)[6 + 7 + 12], 0x21);
        EXPECT_EQ((*frame)[6 + 7 + 12 + 1], 0xF9);
        EXPECT_EQ((*frame)[6 + 7 + 12 + 4], decoder.delays()[i]);
        EXPECT_TRUE(decoder.getFrameAsImageAtIndex(i));
    }
    EXPECT_FALSE(decoder.getFrameAsDataAtIndex(3));
    EXPECT_FALSE(decoder.getFrameAsImageAtIndex(3));
}

// Each frame is composed with the graphic control extension that precedes it in the file, not
// with the file's first: here only the second frame has a transparent colour (green), through
// which the first frame's red shows.
TEST(FWNImageDecoderTest, EachFrameHasItsOwnGraphicControl) {
    auto data = fixture("frame_with_its_own_transparency.gif");
    auto composed = decode(data, true);
    ASSERT_EQ(composed->frames().size(), 2u);
    EXPECT_NEAR(composed->duration(), 0.3, 1e-9);
    const cg::Color red = cg::Color::fromBytes(200, 20, 20), blue = cg::Color::fromBytes(20, 20, 200);
    EXPECT_EQ(composed->frames()[0]->pixelAt(0, 0), red);
    EXPECT_EQ(composed->frames()[1]->pixelAt(0, 0), red) << "the transparent half shows the frame before";
    EXPECT_EQ(composed->frames()[1]->pixelAt(3, 3), blue);
    EXPECT_EQ(decode(data, false)->frames()[1]->pixelAt(0, 0).alpha, 0);
    // As the platform's own decoder of every frame sees the file.
    auto theirs = cg::Image::framesWithGIFData(data);
    ASSERT_TRUE(theirs);
    EXPECT_EQ(decode(data, false)->frames()[1]->pixels(), (*theirs)[1].image->pixels());
}

// A file with neither a global nor a local colour table: the frame document says it has none,
// and the frame decodes (to clear pixels) instead of having the following bytes read as a table.
TEST(FWNImageDecoderTest, AFrameWithoutAColourTableIsNotMarkedAsHavingOne) {
    auto data = fixture("no_colour_table.gif");
    FWNImageDecoder decoder;
    decoder.decodeGIF(data);
    ASSERT_EQ(decoder.frameCount(), 1u);
    auto document = decoder.getFrameAsDataAtIndex(0);
    ASSERT_TRUE(document);
    EXPECT_EQ((*document)[10] & 0x80, 0);
    auto image = decode(data);
    ASSERT_EQ(image->frames().size(), 1u);
    EXPECT_EQ(image->frames()[0]->pixelWidth(), 3);
    EXPECT_EQ(image->frames()[0]->pixelAt(0, 0).alpha, 0);
}

// The pixels decoded and composed for one banner are bounded by the decoding limits and by what
// the file's bytes could pack, as one image's header is checked: a 230-byte file declaring a
// 264 x 2051 screen and nine empty frames asks for a screen of work per frame.
TEST(FWNImageDecoderTest, ThePixelsOfABannerAreBoundedByItsLimitsAndItsBytes) {
    auto pixelsOf = [](const FWNImage& image) {
        std::uint64_t pixels = 0;
        for (const auto& frame : image.frames()) pixels += std::uint64_t(frame->pixelWidth()) * std::uint64_t(frame->pixelHeight());
        return pixels;
    };
    auto png = cg::Image::withPixels(1100, 1000, std::vector<std::uint8_t>(1100 * 1000 * 4, 90))->PNGRepresentation();
    ASSERT_TRUE(png);
    struct Case {
        const char* name;
        ns::Data data;
        cg::ImageDecodingLimits limits;
        std::uint64_t most;    // pixels at most
        std::size_t frames;    // frames at least
    };
    const ns::Data tall = fixture("tall_screen_many_empty_frames.gif");
    const std::uint64_t packable = cg::Image::kPixelsFreeOfDataLength + cg::Image::kMaxPixelsPerByte * tall.size();
    const Case cases[] = {
        {"many tall frames for a banner", tall, FWNImageDecoder::kBannerDecodingLimits, 1'000'000, 1},
        {"many tall frames, no tighter limit", tall, cg::ImageDecodingLimits{}, packable, 1},
        {"a still image larger than a banner, made smaller", *png, FWNImageDecoder::kBannerDecodingLimits, 1'000'000, 1},
        {"the same still image for the photo library", *png, cg::ImageDecodingLimits{}, 1'100'000, 1},
        {"a real animated banner", fixture("banner_30_frames.gif"), FWNImageDecoder::kBannerDecodingLimits, 30 * 320 * 50, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FWNImageDecoder decoder;
        auto image = decoder.imageWithData(c.data, true, c.limits);
        EXPECT_LE(pixelsOf(*image), c.most);
        EXPECT_GE(image->frames().size(), c.frames);
    }
}

// A banner that the limits cut plays the frames it keeps for their own delays, not for the whole
// file's: an ordinary 320 x 50 banner of 63 frames (delays of 5, the last 100) reaches a banner's
// million pixels after 62 of them.
TEST(FWNImageDecoderTest, ABannerCutByItsLimitsLastsWhatTheFramesItKeepsDo) {
    const ns::Data banner = fixture("banner_63_frames.gif");
    struct Case {
        const char* name;
        cg::ImageDecodingLimits limits;
        std::size_t frames;
        double duration;
    };
    const Case cases[] = {
        {"a banner's limits", FWNImageDecoder::kBannerDecodingLimits, 62, 62 * 0.05},
        {"room for ten frames", cg::ImageDecodingLimits{10 * 320 * 50}, 10, 10 * 0.05},
        {"room for one frame and a half", cg::ImageDecodingLimits{24'000}, 1, 0.05},
        {"no tighter limit", cg::ImageDecodingLimits{}, 63, 62 * 0.05 + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FWNImageDecoder decoder;
        auto image = decoder.imageWithData(banner, true, c.limits);
        EXPECT_EQ(image->frames().size(), c.frames);
        EXPECT_NEAR(image->duration(), c.duration, 1e-9);
    }
}

TEST(FWNImageDecoderTest, NonGIF89aDataIsOneStillImageOrNone) {
    EXPECT_TRUE(decode(adtest::dataOf("GIF89")).get());
    EXPECT_TRUE(decode(adtest::dataOf("GIF89")).get()->frames().empty());
    EXPECT_FALSE(decode(adtest::dataOf("<html>not an image</html>"))->firstFrame());
    EXPECT_EQ(decode({})->frames().size(), 0u);
    auto png = cg::Image::withPixels(2, 2, std::vector<std::uint8_t>(16, 255))->PNGRepresentation();
    ASSERT_TRUE(png);
    auto still = decode(*png);
    ASSERT_EQ(still->frames().size(), 1u);
    EXPECT_EQ(still->duration(), 0);
}

TEST(FWNImageDecoderTest, CutCorruptAndAbsurdFilesNeverReadPastTheData) {
    // A file cut inside its third frame keeps the two complete ones.
    auto cut = decode(fixture("cut_in_third_frame.gif"));
    EXPECT_EQ(cut->frames().size(), 2u);
    // A logical screen of 60000 x 60000 pixels: every frame is dropped before decoding.
    EXPECT_TRUE(decode(fixture("absurd_screen_size.gif"))->frames().empty());

    // Every prefix of a real file, and the file with bytes overwritten at random.
    ns::Data whole = fixture("three_frames_10_20_0.gif");
    for (std::size_t length = 0; length <= whole.size(); ++length) {
        ns::Data prefix(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_LE(decode(prefix)->frames().size(), 3u) << length;
    }
    std::mt19937 random(15);
    for (int round = 0; round < 300; ++round) {
        ns::Data broken = whole;
        for (int i = 0; i < 6; ++i) broken[6 + random() % (broken.size() - 6)] = static_cast<std::uint8_t>(random());
        EXPECT_LE(decode(broken)->frames().size(), FWNImageDecoder::kMaxFrameCount);
    }
}

TEST(FWNImageDecoderTest, FirstFrameOfNothingIsNil) {
    FWNImage image;
    EXPECT_FALSE(image.firstFrame());
    EXPECT_FALSE(image.isAnimated());
}

// --- The downloader

struct RecordingImageDelegate : UI4WImageDownloaderDelegate {
    std::vector<std::shared_ptr<FWNImage>> images;
    void imageDownloaderDidFinishLoadingImage(UI4WImageDownloader&, const std::shared_ptr<FWNImage>& image) override {
        images.push_back(image);
    }
};

class UI4WImageDownloaderTest : public testing::TestEnvironment {
protected:
    UI4WImageDownloaderTest() {
        testing::FakeURLProtocol::install();
        downloader->setDelegate(delegate);
    }
    std::shared_ptr<UI4WImageDownloader> downloader = std::make_shared<UI4WImageDownloader>();
    std::shared_ptr<RecordingImageDelegate> delegate = std::make_shared<RecordingImageDelegate>();
};

TEST_F(UI4WImageDownloaderTest, DeliversTheDecodedImageNilOnFailureAndNothingWhenCancelled) {
    using testing::FakeURLProtocol;
    auto gif = fixture("three_frames_10_20_0.gif");
    FakeURLProtocol::respond("http://img/a.gif", FakeURLProtocol::Answer::data(std::string(gif.begin(), gif.end()), "image/gif"));
    FakeURLProtocol::respond("http://img/page", FakeURLProtocol::Answer::text("<html></html>", 200, "text/html"));
    FakeURLProtocol::respond("http://img/down", FakeURLProtocol::Answer::failure(-1004));
    // The banner with an error status: no picture, whatever came with it.
    auto gone = FakeURLProtocol::Answer::data(std::string(gif.begin(), gif.end()), "image/gif");
    gone.status = 404;
    FakeURLProtocol::respond("http://img/gone.gif", gone);
    // The banner followed by megabytes of junk: longer than a banner is, refused unread.
    FakeURLProtocol::respond("http://img/huge.gif",
                             FakeURLProtocol::Answer::data(std::string(gif.begin(), gif.end()) + std::string(2 * 1024 * 1024, 'x'), "image/gif"));
    struct Case {
        std::optional<std::string> url;
        bool image;
        std::size_t frames;
    };
    for (const Case& c : {Case{"http://img/a.gif", true, 3}, Case{"http://img/page", true, 0}, Case{"http://img/down", false, 0},
                          Case{"http://img/gone.gif", false, 0}, Case{"http://img/huge.gif", false, 0}, Case{std::nullopt, false, 0}}) {
        SCOPED_TRACE(c.url.value_or("no address"));
        delegate->images.clear();
        downloader->cancelDownload();
        downloader->setUrlString(c.url);
        downloader->startDownload();
        runUntilIdle();
        ASSERT_EQ(delegate->images.size(), 1u);
        ASSERT_EQ(delegate->images[0] != nullptr, c.image);
        if (c.image) {
            EXPECT_EQ(delegate->images[0]->frames().size(), c.frames);
        }
    }
    delegate->images.clear();
    downloader->setUrlString("http://img/a.gif");
    downloader->startDownload();
    downloader->cancelDownload();
    runUntilIdle();
    EXPECT_TRUE(delegate->images.empty());
}

}  // namespace
}  // namespace fwn_image_decoder_tests
