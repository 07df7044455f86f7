/*
 * Drives the InMobi ad downloader against replies canned in a fake URL protocol and checks what
 * its delegate is told. The fixture puts the fake, the simulated network interfaces, the delegate
 * and the site ID in place before a test body runs; a test then registers an answer, starts the
 * downloader and runs the loop until the reply has been parsed. Outcomes are read from the
 * delegate's record, and the posted form from the request the fake kept. The last two tests
 * exercise the helpers of FWNUtilities without a downloader.
 */
#include "advertising/ad-network-client/FWNInMobiAdsDownloader.h"

#include <gtest/gtest.h>

#include "advertising/ad-network-client/FWNUtilities.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/net/Reachability.h"
#include "platform/services/NetworkInterfaces.h"
#include "tests/advertising/ad-network-client/AdTestSupport.h"
#include "testing/FakeURLProtocol.h"
#include "testing/TestEnvironment.h"

namespace fwn_in_mobi_ads_downloader_tests {
namespace {

using adtest::dataOf;
using testing::FakeURLProtocol;

constexpr const char* kAPI = "http://api.inmobi.example/showad.asm";

// The two ads fill the same fields from different elements: ImageURL and LinkText in the first,
// AdTileURL and ImageAltText in the second.
const char* kTwoAds = R"(<?xml version="1.0"?>
<AdResponse><Ads number="2">
<Ad actionType="web"><ImageURL>http://img/1.png</ImageURL><AdURL>http://click/1</AdURL><LinkText>One</LinkText></Ad>
<Ad actionType="call"><AdTileURL>http://img/2.png</AdTileURL><AdURL>http://click/2</AdURL><ImageAltText>Two</ImageAltText></Ad>
</Ads></AdResponse>)";

// Turns a posted body back into its fields: splits at "&", then at "=", and decodes the value, so
// "mk-ads=3" gives {"mk-ads", "3"}. Names are taken undecoded. The body must be well formed, with
// a decodable value in each pair.
std::map<std::string, std::string> formOf(const net::URLRequest& request) {
    std::string body(request.httpBody().begin(), request.httpBody().end());
    std::map<std::string, std::string> out;
    for (const auto& pair : ns::split(body, "&")) {
        auto parts = ns::split(pair, "=");
        out[parts[0]] = *FWNUtilities::URLDecodeString(parts[1]);
    }
    return out;
}

class FWNInMobiTest : public testing::TestEnvironment {
protected:
    FWNInMobiTest() {
        FakeURLProtocol::install();
        svc::NetworkInterfaces::setSimulatedInterfaces(std::vector<svc::InterfaceAddress>{
            {"lo", "127.0.0.1", true}, {"en0", "192.168.1.20", false}, {"pdp_ip0", "10.2.3.4", false}});
        downloader->setDelegate(delegate);
        downloader->setSiteID("4028cb1e3a2f");
    }
    // Runs one download answered with `reply` and returns the delegate's record.
    void download(const std::string& reply) {
        // The answer must be registered before the start. Running until idle covers the parse as
        // well as the load, so the record is complete on return.
        FakeURLProtocol::respond(kAPI, FakeURLProtocol::Answer::text(reply, 200, "text/xml"));
        downloader->start();
        runUntilIdle();
    }
    std::shared_ptr<FWNInMobiAdsDownloader> downloader = std::make_shared<FWNInMobiAdsDownloader>();
    // Tests clear the record by assigning to the object, not by replacing the pointer, so the
    // downloader keeps reporting to the same delegate.
    std::shared_ptr<adtest::RecordingDownloaderDelegate> delegate = std::make_shared<adtest::RecordingDownloaderDelegate>();
};

TEST_F(FWNInMobiTest, ReadsEveryElementOfTheReply) {
    download(kTwoAds);
    ASSERT_EQ(delegate->loads.size(), 1u);
    const auto& ads = delegate->loads[0];
    ASSERT_EQ(ads.size(), 2u);
    EXPECT_EQ(ads[0].imageUrl(), "http://img/1.png");
    EXPECT_EQ(ads[0].clickUrl(), "http://click/1");
    EXPECT_EQ(ads[0].title(), "One");
    EXPECT_FALSE(ads[0].description());
    EXPECT_FALSE(ads[0].linkUrl());
    EXPECT_EQ(ads[1].imageUrl(), "http://img/2.png");
    EXPECT_EQ(ads[1].title(), "Two");
}

TEST_F(FWNInMobiTest, GrammarCases) {
    struct Case {
        const char* name;
        const char* reply;
        std::size_t ads;  // 0: a failure
        // Tells two failures apart: a reply that was read but holds no usable ad fails without an
        // error, while one that breaks before any complete ad fails with one.
        bool failureHasError;
        std::optional<std::string> image;
        std::optional<std::string> title;
    };
    // An empty optional means the element was absent, which differs from "": the CDATA case has a
    // LinkText element, so its title is present but empty. The number attribute can only take ads
    // away: 0 discards the ad that is in the list, while 3 over an empty list still gives a
    // failure. In the case that breaks off, the first Ad was already closed, so it is delivered as
    // a load and the parse error is not reported.
    const Case cases[] = {
        {"a search ad is skipped",
         "<AdResponse><Ads><Ad actionType=\"search\"><LinkText>S</LinkText></Ad><Ad><LinkText>W</LinkText></Ad></Ads></AdResponse>", 1,
         false, {}, "W"},
        {"ImageURL wins over an earlier AdTileURL",
         "<Ads><Ad><AdTileURL>tile</AdTileURL><ImageURL>image</ImageURL></Ad></Ads>", 1, false, "image", {}},
        {"AdTileURL after ImageURL is ignored", "<Ads><Ad><ImageURL>image</ImageURL><AdTileURL>tile</AdTileURL></Ad></Ads>", 1,
         false, "image", {}},
        {"ImageAltText alone is the title", "<Ads><Ad><ImageAltText>alt</ImageAltText></Ad></Ads>", 1, false, {}, "alt"},
        {"LinkText after ImageAltText wins", "<Ads><Ad><ImageAltText>alt</ImageAltText><LinkText>link</LinkText></Ad></Ads>", 1,
         false, {}, "link"},
        {"CDATA is not collected", "<Ads><Ad><LinkText><![CDATA[cdata]]></LinkText></Ad></Ads>", 1, false, {}, ""},
        {"text is not trimmed", "<Ads><Ad><LinkText> x </LinkText></Ad></Ads>", 1, false, {}, " x "},
        {"number 0 means no ad", "<AdResponse><Ads number=\"0\"><Ad><LinkText>x</LinkText></Ad></Ads></AdResponse>", 0, false, {}, {}},
        {"only search ads", "<Ads><Ad actionType=\"search\"/></Ads>", 0, false, {}, {}},
        {"zero ads", "<AdResponse><Ads number=\"3\"></Ads></AdResponse>", 0, false, {}, {}},
        {"a broken reply", "<AdResponse><Ads><Ad>", 0, true, {}, {}},
        {"an ad before the reply breaks off", "<Ads><Ad><LinkText>a</LinkText></Ad><Ad><Link", 1, false, {}, "a"},
        {"an empty reply", "", 0, true, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        *delegate = {};
        download(c.reply);
        ASSERT_EQ(delegate->outcomes(), 1);
        if (c.ads == 0) {
            ASSERT_EQ(delegate->failures.size(), 1u);
            EXPECT_EQ(delegate->failures[0].has_value(), c.failureHasError);
            continue;
        }
        ASSERT_EQ(delegate->loads.size(), 1u);
        ASSERT_EQ(delegate->loads[0].size(), c.ads);
        EXPECT_EQ(delegate->loads[0][0].imageUrl(), c.image);
        EXPECT_EQ(delegate->loads[0][0].title(), c.title);
    }
}

TEST_F(FWNInMobiTest, PostsTheForm) {
    download(kTwoAds);
    auto requests = FakeURLProtocol::requests();
    ASSERT_EQ(requests.size(), 1u);
    const net::URLRequest& request = requests[0];
    EXPECT_EQ(request.httpMethod(), "POST");
    EXPECT_EQ(request.valueForHTTPHeaderField("X-Mkhoj-SiteID"), "4028cb1e3a2f");
    EXPECT_EQ(request.valueForHTTPHeaderField("Content-Type"), "application/x-www-form-urlencoded");
    auto form = formOf(request);
    EXPECT_EQ(form.size(), 9u);  // no "u-latlong" without a position
    EXPECT_EQ(form["mk-siteid"], "4028cb1e3a2f");
    EXPECT_EQ(form["mk-carrier"], "192.168.1.20");
    EXPECT_EQ(form["d-netType"], "wifi");
    EXPECT_EQ(form["u-id"], "5476309096646898104555996658369799624102");
    EXPECT_EQ(form["d-localization"], "it_IT");
    EXPECT_EQ(form["mk-version"], "pr-SPEC-ATATA-20090521");
    EXPECT_EQ(form["mk-ad-slot"], "9");
    EXPECT_EQ(form["mk-ads"], "3");
    // Just the start is compared; what follows "HW " is left open.
    EXPECT_TRUE(ns::hasPrefix(form["h-user-agent"], "InMobi_Specs_iPhoneApp=1.0.2 (iPhone; iPhone OS 6.1; HW "));

    downloader->setLocation(std::make_shared<svc::Location>(svc::Coordinate2D{45.5, 9.25}, 100, ns::Date::now()));
    // Latitude comes first, and both numbers are written with six decimals: 45.5 and 9.25 become
    // "45.500000,9.250000". The request is only built here, not sent.
    EXPECT_EQ(formOf(FWNInMobiAdsDownloader::APIURLRequestWithSiteID_("s", downloader->location()))["u-latlong"], "45.500000,9.250000");
}

TEST_F(FWNInMobiTest, NetworkKindDecidesCarrierAddressAndType) {
    struct Case {
        const char* name;
        net::NetworkStatus status;
        std::vector<svc::InterfaceAddress> interfaces;
        const char* carrier;
        const char* netType;
    };
    const Case cases[] = {
        {"cellular", net::NetworkStatus::ReachableViaWWAN, {{"pdp_ip0", "10.2.3.4", false}}, "10.2.3.4", "carrier"},
        {"wi-fi without address", net::NetworkStatus::ReachableViaWiFi, {{"lo", "127.0.0.1", true}}, "127.0.0.1", "wifi"},
        {"no network at all", net::NetworkStatus::NotReachable, {}, "127.0.0.1", "wifi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        net::Reachability::setSimulatedStatus(c.status);
        svc::NetworkInterfaces::setSimulatedInterfaces(c.interfaces);
        auto form = formOf(FWNInMobiAdsDownloader::APIURLRequestWithSiteID_("s", nullptr));
        EXPECT_EQ(form["mk-carrier"], c.carrier);
        EXPECT_EQ(form["d-netType"], c.netType);
    }
    // The simulated status lives outside the fixture's objects, so it is put back to Wi-Fi, the
    // kind of network PostsTheForm expects.
    net::Reachability::setSimulatedStatus(net::NetworkStatus::ReachableViaWiFi);
}

TEST_F(FWNInMobiTest, StopAndRestartAbandonWhatIsUnderWay) {
    // The loop is run only until no load is in progress, which places the stop and the restart
    // after the reply has arrived but before its ads are delivered.
    FakeURLProtocol::respond(kAPI, FakeURLProtocol::Answer::text(kTwoAds));
    downloader->start();
    while (FakeURLProtocol::loadsInProgress() > 0) runLoop().runOnce(ns::Date::now());
    downloader->stop();  // the parse was queued or running
    runUntilIdle();
    EXPECT_EQ(delegate->outcomes(), 0);

    downloader->start();
    while (FakeURLProtocol::loadsInProgress() > 0) runLoop().runOnce(ns::Date::now());
    downloader->start();  // abandons the first run's parse
    runUntilIdle();
    // Two runs were started and a single outcome arrives; a first parse that was not abandoned
    // would make it two.
    EXPECT_EQ(delegate->outcomes(), 1);
}

TEST_F(FWNInMobiTest, ConnectionErrorsAreReported) {
    struct Case {
        const char* name;
        FakeURLProtocol::Answer answer;
        std::int64_t code;
    };
    const Case cases[] = {
        {"no network", FakeURLProtocol::Answer::failure(-1009), -1009},
        // Two good ads followed by a megabyte of blanks: more than any reply is.
        {"a reply longer than any list of ads", FakeURLProtocol::Answer::text(kTwoAds + std::string(1024 * 1024, ' '), 200, "text/xml"),
         ns::kURLErrorDataLengthExceedsMaximum},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        *delegate = {};
        FakeURLProtocol::respond(kAPI, c.answer);
        downloader->start();
        runUntilIdle();
        // The overlong reply begins with two good ads, and these must not be delivered either.
        EXPECT_TRUE(delegate->loads.empty());
        ASSERT_EQ(delegate->failures.size(), 1u);
        ASSERT_TRUE(delegate->failures[0]);
        EXPECT_EQ(delegate->failures[0]->code(), c.code);
    }
}

TEST(FWNUtilitiesTest, NamesAndEscaping) {
    EXPECT_EQ(FWNUtilities::nameOfAdProvider(0), "4Wnet");
    EXPECT_EQ(FWNUtilities::nameOfAdProvider(1), "InMobi");
    EXPECT_EQ(FWNUtilities::nameOfAdProvider(2), "4Wnet RON");
    EXPECT_FALSE(FWNUtilities::nameOfAdProvider(3));
    // A space becomes %20 rather than "+", and a literal "+" is escaped, while "," and "/" stay as
    // they are.
    EXPECT_EQ(FWNUtilities::URLEncodeString("a b?c=d&e+f,g/h"), "a%20b%3Fc%3Dd%26e%2Bf,g/h");
    EXPECT_EQ(FWNUtilities::URLEncodeString("città"), "citt%C3%A0");
    EXPECT_EQ(FWNUtilities::URLDecodeString("http%3A%2F%2Fimg%2Fa.png"), "http://img/a.png");
    EXPECT_FALSE(FWNUtilities::URLDecodeString("%zz"));
    // %C3 is valid escaping, but the byte it yields is an unfinished UTF-8 sequence, so there is
    // no string to return.
    EXPECT_FALSE(FWNUtilities::URLDecodeString("%C3"));
    EXPECT_EQ(FWNUtilities::formURLEncodedStringForDictionary({}), "");
    // Pairs keep the order given, b before a, and the "&" inside a value is escaped so that it
    // cannot be taken for a separator.
    EXPECT_EQ(FWNUtilities::formURLEncodedStringForDictionary({{"b", "1&2"}, {"a", "x y"}}), "b=1%262&a=x%20y");
}

TEST(FWNUtilitiesTest, LocalAddresses) {
    testing::TestEnvironment env;
    svc::NetworkInterfaces::setSimulatedInterfaces(std::vector<svc::InterfaceAddress>{
        {"lo", "127.0.0.1", true}, {"en0", "192.168.1.20", false}, {"en0", "192.168.1.21", false}});
    // With two addresses on en0, the first listed wins.
    EXPECT_EQ(FWNUtilities::localWiFiAddress(), "192.168.1.20");
    EXPECT_FALSE(FWNUtilities::localCellularAddress());
    // The loopback interface is refused here although networkInterfacesInfos lists it below.
    EXPECT_FALSE(FWNUtilities::localAddressForNetworkInterface("lo"));
    auto infos = FWNUtilities::networkInterfacesInfos();
    ASSERT_TRUE(infos);
    ASSERT_EQ(infos->size(), 3u);
    EXPECT_EQ((*infos)[0]["name"].toString(), "lo");
    EXPECT_EQ((*infos)[0]["address"].toString(), "127.0.0.1");
    svc::NetworkInterfaces::setSimulatedInterfaces(ns::Error::withDescription("NSPOSIXErrorDomain", 12, "Cannot allocate memory"));
    // Capturing has to begin before the failing call, as the message is written to stderr during
    // it.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(FWNUtilities::networkInterfacesInfos());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "getifaddrs: Cannot allocate memory\n");
    EXPECT_FALSE(FWNUtilities::localWiFiAddress());
}

}  // namespace
}  // namespace fwn_in_mobi_ads_downloader_tests
