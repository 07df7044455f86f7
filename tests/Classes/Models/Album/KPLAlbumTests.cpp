/*
 * Checks the two values a KPLAlbum works out by itself: whether it counts as live, from its update
 * date against the clock, and the address of its page, from its code and the base host that the
 * fixture puts in the parameters.
 */
#include "Classes/Models/Album/KPLAlbum.h"

#include <gtest/gtest.h>

#include "tests/Classes/MainBundleFixture.h"

namespace kpl_album_tests {
namespace {

class KPLAlbumTests : public kpltest::MainBundleFixture {};

TEST_F(KPLAlbumTests, IsNowLiveWithinTheLastHalfHourOnly) {
    struct Case {
        const char* name;
        std::optional<double> updatedSecondsAgo;
        bool live;
    };
    const Case cases[] = {
        {"just now", 0, true},
        {"10 minutes ago", 600, true},
        {"exactly 30 minutes ago", 1800, true},
        {"30 minutes and a second ago", 1801, false},
        {"an hour ago", 3600, false},
        {"in the future", -1, false},
        {"never updated", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KPLAlbum album;
        // The cases count seconds into the past, hence the minus sign: 600 gives a date ten
        // minutes ago, -1 one a second ahead. Without a value the album keeps having no date.
        if (c.updatedSecondsAgo) album.setUpdateDate(ns::Date::withTimeIntervalSinceNow(-*c.updatedSecondsAgo));
        EXPECT_EQ(album.isNowLive(), c.live);
    }
}

TEST_F(KPLAlbumTests, URLIsTheAlbumPageOnTheOutletsSiteWithTheCodeEscaped) {
    KPLAlbum album;
    EXPECT_FALSE(album.URL().has_value());
    album.setCode("1234");
    EXPECT_EQ(album.URL()->absoluteString(), "http://www.kpl-demo.example/?action=foto&id_album=1234");
    album.setCode("12&action=x");
    EXPECT_EQ(album.URL()->absoluteString(), "http://www.kpl-demo.example/?action=foto&id_album=12%26action%3Dx");
}

}  // namespace
}  // namespace kpl_album_tests
