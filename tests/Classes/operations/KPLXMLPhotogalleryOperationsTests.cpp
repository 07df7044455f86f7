/*
 * Checks two operations that decode photo gallery XML, one into albums and one into the photos of
 * an album. The decode helpers set the data and a completion handler, start the operation and
 * return what the handler received together with the number of calls. That count lets the tests
 * tell one answer from none or several. The results fall into three kinds that must stay distinct:
 * records, no records without an error, and an error; a cancelled operation reports none of them.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <iterator>

#include "Classes/operations/KPLXMLPhotogalleriesOperation.h"
#include "Classes/operations/KPLXMLPhotogalleryOperation.h"
#include "platform/xml/Document.h"
#include "testing/TestEnvironment.h"
#include "testing/SourcePaths.h"

namespace kplxml_photogallery_operations_tests {
namespace {

// An unreadable file gives a recorded failure and empty data, and the calling test goes on.
ns::Data fixture(const std::string& name) {
    std::ifstream in(::testing::fixturesDir() + "/photogalleries/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return ns::Data(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct AlbumsOutcome {
    int calls = 0;
    std::optional<KPLXMLPhotogalleriesOperation::Albums> albums;
    std::optional<ns::Error> error;
};

AlbumsOutcome decodeAlbums(ns::Data data) {
    AlbumsOutcome outcome;
    auto operation = std::make_shared<KPLXMLPhotogalleriesOperation>();
    operation->setXMLData(std::move(data));
    // The handler writes to a local variable by reference. This is valid because the tests expect
    // it to run before start returns; a handler called later would write to an object that no
    // longer exists.
    operation->setCompletionHandler([&](const auto& albums, const auto& error) {
        ++outcome.calls;
        outcome.albums = albums;
        outcome.error = error;
    });
    operation->start();
    return outcome;
}

struct PhotosOutcome {
    int calls = 0;
    std::optional<KPLXMLPhotogalleryOperation::Photos> photos;
    std::optional<ns::Error> error;
};

PhotosOutcome decodePhotos(ns::Data data) {
    PhotosOutcome outcome;
    auto operation = std::make_shared<KPLXMLPhotogalleryOperation>();
    operation->setXMLData(std::move(data));
    // As with the albums, the values are copied into the outcome, so they outlive the operation,
    // which is released when this function returns.
    operation->setCompletionHandler([&](const auto& photos, const auto& error) {
        ++outcome.calls;
        outcome.photos = photos;
        outcome.error = error;
    });
    operation->start();
    return outcome;
}

// Seconds since 1970 of a UTC time.
double utc(int year, int month, int day, int hour, int minute, int second) {
    std::tm parts{};
    // The C structure counts years from 1900 and months from 0, so October 2013 is stored as year
    // 113 and month 9.
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    // timegm reads the parts as UTC, whereas mktime would apply the zone of the machine and make
    // the expected values depend on where the tests run.
    return static_cast<double>(timegm(&parts));
}

class KPLXMLPhotogalleryOperationsTests : public testing::TestEnvironment {};

TEST_F(KPLXMLPhotogalleryOperationsTests, AlbumsKeepDocumentOrderAndReadEachChildByTheRules) {
    const auto outcome = decodeAlbums(fixture("albums_quirks.xml"));
    ASSERT_EQ(outcome.calls, 1);
    EXPECT_FALSE(outcome.error.has_value());
    ASSERT_TRUE(outcome.albums.has_value());
    const auto& albums = *outcome.albums;
    // The size must be fatal, because the checks below index up to albums[3].
    ASSERT_EQ(albums.size(), 4u);  // the two without a usable id are dropped

    EXPECT_EQ(albums[0]->code(), "101");
    EXPECT_EQ(albums[0]->title(), "Derby day");
    ASSERT_TRUE(albums[0]->date().has_value());
    EXPECT_EQ(albums[0]->date()->timeIntervalSince1970(), utc(2013, 10, 20, 11, 30, 0));
    EXPECT_EQ(albums[0]->updateDate()->timeIntervalSince1970(), utc(2013, 10, 20, 11, 45, 0));
    EXPECT_EQ(albums[0]->tags(), (std::vector<std::string>{"calcio", "serie-a"}));
    EXPECT_EQ(albums[0]->thumbnailURL()->absoluteString(), "http://img.example.test/albums/101/t.jpg");

    EXPECT_EQ(albums[1]->code(), "102");  // the last "id" counts
    // An https address is accepted as well as an http one.
    EXPECT_EQ(albums[1]->thumbnailURL()->absoluteString(), "https://img.example.test/albums/102/t.jpg");
    EXPECT_EQ(albums[1]->date()->timeIntervalSince1970(), utc(2013, 10, 19, 9, 5, 0));
    // Missing tags give an empty list, while a missing update date gives nil.
    EXPECT_TRUE(albums[1]->tags().empty());
    EXPECT_FALSE(albums[1]->updateDate().has_value());

    EXPECT_FALSE(albums[2]->thumbnailURL().has_value());  // "//host/..." is no http address
    EXPECT_FALSE(albums[2]->date().has_value());          // a date that does not fit leaves nil
    EXPECT_FALSE(albums[3]->thumbnailURL().has_value());  // empty thumb2
}

TEST_F(KPLXMLPhotogalleryOperationsTests, AnswersWithoutRecordsAreTold) {
    struct Case {
        const char* file;
        bool albumsNil;      // nil rather than an empty array
        bool hasError;
    };
    // The first two answers parse well but differ: without any album the result is nil, while
    // albums that are all dropped for lack of a code leave an empty array. Only text that is not
    // XML brings an error.
    const Case cases[] = {
        {"albums_empty.xml", true, false},
        {"albums_without_codes.xml", false, false},
        {"not_xml.txt", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto outcome = decodeAlbums(fixture(c.file));
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_EQ(!outcome.albums.has_value(), c.albumsNil);
        if (outcome.albums) {
            EXPECT_TRUE(outcome.albums->empty());
        }
        EXPECT_EQ(outcome.error.has_value(), c.hasError);
    }
    const auto photos = decodePhotos(fixture("photos_empty.xml"));
    EXPECT_EQ(photos.calls, 1);
    EXPECT_FALSE(photos.photos.has_value());
    EXPECT_FALSE(photos.error.has_value());
    // Empty data counts as unreadable and gives an error, unlike the well-formed answer without
    // photos just above.
    EXPECT_TRUE(decodePhotos(ns::Data()).error.has_value());
}

TEST_F(KPLXMLPhotogalleryOperationsTests, PhotosReadTheirImagesAsTheyStandAndTolerateBadNumbersAndDates) {
    const auto outcome = decodePhotos(fixture("photos_quirks.xml"));
    ASSERT_EQ(outcome.calls, 1);
    ASSERT_TRUE(outcome.photos.has_value());
    ASSERT_EQ(outcome.photos->size(), 2u);
    const auto& first = *(*outcome.photos)[0];
    EXPECT_EQ(first.code(), "9001");
    EXPECT_EQ(first.image1URLString(), "http://img.example.test/photos/9001/full.jpg");
    EXPECT_EQ(first.image2URLString(), "http://img.example.test/photos/9001/thumb.jpg");
    // The three image addresses are plain strings, which the checks on the second photo show to be
    // unfiltered.
    EXPECT_EQ(first.image3URLString(), "http://img.example.test/photos/9001/medium.jpg");
    EXPECT_EQ(first.source(), "Agency");
    EXPECT_EQ(first.width(), 1024);
    EXPECT_EQ(first.height(), 683);  // the leading number
    EXPECT_EQ(first.date()->timeIntervalSince1970(), utc(2013, 10, 20, 12, 10, 5));
    EXPECT_EQ(first.mediaCaption(), "© Ann – Goal");
    // The media accessors give the addresses of the second and first image as URLs, so a photo
    // without a second image has no thumbnail either.
    EXPECT_EQ(first.mediaThumbnailURL()->absoluteString(), "http://img.example.test/photos/9001/thumb.jpg");
    EXPECT_EQ(first.mediaURL()->absoluteString(), "http://img.example.test/photos/9001/full.jpg");

    const auto& second = *(*outcome.photos)[1];
    EXPECT_EQ(second.image1URLString(), "ftp://as.it.stands/full.jpg");
    EXPECT_FALSE(second.image2URLString().has_value());
    EXPECT_FALSE(second.mediaThumbnailURL().has_value());
    // A width or height that cannot be read becomes 0, while a date that cannot be read becomes
    // nil. The photo itself is kept in both cases.
    EXPECT_EQ(second.width(), 0);
    EXPECT_EQ(second.height(), 0);
    EXPECT_FALSE(second.date().has_value());
}

TEST_F(KPLXMLPhotogalleryOperationsTests, ACancelledOperationCallsNoHandler) {
    int calls = 0;
    auto operation = std::make_shared<KPLXMLPhotogalleriesOperation>();
    operation->setXMLData(fixture("albums_quirks.xml"));
    operation->setCompletionHandler([&](const auto&, const auto&) { ++calls; });
    operation->cancel();
    operation->start();
    EXPECT_EQ(calls, 0);

    // Cancelled while it builds records: gives up after the element it was on.
    auto building = std::make_shared<KPLXMLPhotogalleryOperation>();
    building->setCompletionHandler([&](const auto&, const auto&) { ++calls; });
    auto document = xml::Document::fromData(fixture("photos_quirks.xml"));
    ASSERT_TRUE(document.ok());
    auto nodes = document->nodesForXPath("/vqs/photos/photo");
    ASSERT_TRUE(nodes.ok());
    // The nodes are selected before the cancellation, so photosWithNodes gets real elements and
    // its nil result can only come from the cancelled state. A partial or empty array would be
    // wrong here.
    building->cancel();
    EXPECT_FALSE(building->photosWithNodes(*nodes).has_value());
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace kplxml_photogallery_operations_tests
