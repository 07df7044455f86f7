/*
 * Drives the radio screen through a fake network and reads the HTML of its web view to see which
 * stream address was filled in. A test gives the fake protocol its answers first, then shows the
 * screen for a station named in the shared parameters and waits until nothing is left to run. The
 * page text, the list of requests sent and the logged analytics calls are then the evidence.
 * Answers have to be registered before the screen is shown, because the lookup starts with it.
 */
#include "Classes/controllers/media/KPLRadioViewController.h"

#include "platform/services/AnalyticsClient.h"
#include "platform/ui/Device.h"
#include "tests/Classes/controllers/media/MediaScreensTestSupport.h"

namespace kpl_radio_view_controller_tests {
namespace {

using mediatest::FakeURLProtocol;

// Answers are registered and requests counted under these exact addresses, so they must stay equal
// to the ones the controller asks for.
constexpr const char* kSportivaPlaylist = "http://playlists.kpl-radio.example/tunein.php/radiosportiva/playlist.pls";
constexpr const char* kMarcaPage = "http://radio-marca.kpl-radio.example/deporte/popup/radiomarca/index.html";

class KPLRadioViewControllerTests : public mediatest::MediaScreenTest {
protected:
    // The base set-up goes first because it installs the protocol that the answer below is given
    // to.
    void SetUp() override {
        MediaScreenTest::SetUp();
        // The page's logo is a file of the bundle, which the fake protocol would hold.
        FakeURLProtocol::respondToPrefix("file://", FakeURLProtocol::Answer::text("", 404));
    }
    // The stream lookups sent so far.
    static std::size_t lookups() { return requestsTo("http").size(); }
    // The parameter is set before the screen is built, and it replaces the whole shared parameter
    // object, so nothing from an earlier station remains. The idle check is an EXPECT because
    // ASSERT cannot be used in a function that returns a value.
    std::shared_ptr<KPLRadioViewController> showRadio(const char* station) {
        setParameters({{"KPLRadioStation", std::string(station)}});
        auto radio = std::make_shared<KPLRadioViewController>("", "KP&L");
        show(radio);
        EXPECT_TRUE(runUntilIdle());
        return radio;
    }
    // Without a web view this gives an empty string, which satisfies any check that a text is
    // absent. Such a check therefore needs a check for a present text beside it.
    static std::string page(const KPLRadioViewController& radio) { return radio.webView() ? radio.webView()->html() : ""; }
    // Counts over all calls the shared client holds, so a test compares with a count taken
    // beforehand instead of expecting an absolute number.
    static int analyticsEvents(const std::string& name) {
        int count = 0;
        for (const auto& call : svc::AnalyticsClient::sharedClient()->calls()) count += call.name == name;
        return count;
    }
};

// Station names must match in full: the case that lacks the final "a" of RadioMarca gives
// Sportiva, just as an absent parameter does.
TEST_F(KPLRadioViewControllerTests, ChoosesTheBuildsStationAndSportivaForAnythingElse) {
    struct Case {
        // An empty optional leaves the key out of the dictionary altogether, which is different
        // from an empty string under the key.
        std::optional<std::string> parameter;
        KPLRadioStation expected;
    };
    const Case cases[] = {
        {std::nullopt, KPLRadioStationRadioSportiva},
        {"KPLRadioStationRadioMarca", KPLRadioStationRadioMarca},
        {"KPLRadioStationRadioMarc", KPLRadioStationRadioSportiva},
        {"KPLRadioStationRadioDaleDoria", KPLRadioStationRadioDaleDoria},
    };
    for (const auto& c : cases) {
        setParameters(c.parameter ? ns::Value::Dictionary{{"KPLRadioStation", *c.parameter}} : ns::Value::Dictionary{});
        EXPECT_EQ(KPLRadioViewController::appStation(), c.expected) << c.parameter.value_or("(absent)");
    }
}

TEST_F(KPLRadioViewControllerTests, PlaylistStationPlaysTheAddressOfItsPlaylist) {
    // CRLF line ends, and a key in another case.
    FakeURLProtocol::respond(kSportivaPlaylist,
                             FakeURLProtocol::Answer::text("[playlist]\r\nNumberOfEntries=1\r\nfile1=  http://stream.example:7052/live \r\n"
                                                           "Title1=Sportiva\r\n",
                                                           200, "audio/x-scpls"));
    auto radio = showRadio("KPLRadioStationRadioSportiva");
    EXPECT_EQ(FakeURLProtocol::requestCount(kSportivaPlaylist), 1);
    const std::string html = page(*radio);
    // The file has two blanks before the address and one after it. The quotes directly around the
    // address here show that both ends were trimmed.
    EXPECT_TRUE(ns::contains(html, "src=\"http://stream.example:7052/live\"")) << html;
    EXPECT_FALSE(ns::contains(html, "_____KPLRadio")) << "every placeholder filled";
    EXPECT_TRUE(ns::contains(html, "onload=\"requestRemoteMessage();\"")) << "Sportiva has a remote message";
    EXPECT_TRUE(ns::contains(html, "RadioSportiva_logo")) << html;
    ASSERT_TRUE(radio->webView());
    EXPECT_FALSE(radio->webView()->isHidden());
}

// The address ends up inside a quoted src attribute, so a quote in it would end the attribute and
// let the rest become markup. Each of these answers must lead to the default address instead.
TEST_F(KPLRadioViewControllerTests, UnusablePlaylistAddressesGiveTheDefaultAddress) {
    const std::string defaultAddress = *KPLRadioViewController::defaultStreamingURLStringForStation(KPLRadioStationRadioSportiva);
    struct Case {
        const char* name;
        FakeURLProtocol::Answer answer;
    };
    // The last cases carry a usable File1 line on purpose. With status 500 only the status can
    // rule it out, and with 102400 line ends after it only the length can.
    const Case cases[] = {
        {"no File1 line", FakeURLProtocol::Answer::text("[playlist]\nTitle1=x\n")},
        {"https address", FakeURLProtocol::Answer::text("File1=https://stream.example/live\n")},
        {"quote in the address", FakeURLProtocol::Answer::text("File1=http://stream.example/\" onerror=\"alert(1)\n")},
        {"angle bracket in the address", FakeURLProtocol::Answer::text("File1=http://x/<script>\n")},
        {"blank inside the address", FakeURLProtocol::Answer::text("File1=http://stream.example/a b\n")},
        {"control character", FakeURLProtocol::Answer::text(std::string("File1=http://stream.example/\x01x\n"))},
        {"not UTF-8", FakeURLProtocol::Answer::text(std::string("File1=http://stream.example/\xff\xfe\n"))},
        {"empty body", FakeURLProtocol::Answer::text("")},
        {"server error", FakeURLProtocol::Answer::text("File1=http://stream.example/live\n", 500)},
        {"no connection", FakeURLProtocol::Answer::failure(ns::kURLErrorCannotConnectToHost)},
        {"longer than any playlist", FakeURLProtocol::Answer::text("File1=http://stream.example/live\n" + std::string(100 * 1024, '\n'))},
    };
    for (const auto& c : cases) {
        FakeURLProtocol::respond(kSportivaPlaylist, c.answer);
        auto radio = showRadio("KPLRadioStationRadioSportiva");
        EXPECT_TRUE(ns::contains(page(*radio), "src=\"" + defaultAddress + "\"")) << c.name << "\n" << page(*radio);
    }
}

TEST_F(KPLRadioViewControllerTests, PageStationReadsTheAudioElementOfItsPage) {
    FakeURLProtocol::respond(kMarcaPage, FakeURLProtocol::Answer::text(
                                             "<html><body><audio id=\"radio_marca_player_html5\">"
                                             "<source src=\"http://live.example/marca.mp3\"/></audio></body></html>",
                                             200, "text/html"));
    auto radio = showRadio("KPLRadioStationRadioMarca");
    auto requests = requestsTo(kMarcaPage);
    // Stops the test here if the count is wrong, since the next line reads the first element.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].valueForHTTPHeaderField("User-Agent"), std::string(KPLRadioViewController::kPageUserAgent));
    EXPECT_TRUE(ns::contains(page(*radio), "src=\"http://live.example/marca.mp3\""));
    EXPECT_FALSE(ns::contains(page(*radio), "onload=\"requestRemoteMessage();\"")) << "only Sportiva has a remote message";

    // A page without the element, or that is no XML, or longer than a station's page is, falls back
    // to the default address.
    const std::string longPage = "<html><body><audio id=\"radio_marca_player_html5\"><source src=\"http://live.example/marca.mp3\"/>"
                                 "</audio><p>" + std::string(3 * 1024 * 1024, 'x') + "</p></body></html>";
    // The long page holds the right element with a good address, followed by 3 MiB of text, so
    // only its size can cause the fallback. The first body has an audio element under another id,
    // and the second leaves its tags open.
    for (const std::string& body : {std::string("<html><body><audio id=\"other\"><source src=\"http://x/y\"/></audio></body></html>"),
                                    std::string("<html><body><p>"), longPage}) {
        FakeURLProtocol::respond(kMarcaPage, FakeURLProtocol::Answer::text(body, 200, "text/html"));
        auto fallback = showRadio("KPLRadioStationRadioMarca");
        EXPECT_TRUE(ns::contains(page(*fallback), *KPLRadioViewController::defaultStreamingURLStringForStation(KPLRadioStationRadioMarca)))
            << body.substr(0, 100);
    }
}

// The lookup count takes in addresses starting with "http", which leaves out the logo's file
// address. It covers the whole test so far, so zero at the end holds for all three stations.
TEST_F(KPLRadioViewControllerTests, DefaultAddressAndPodcastStationsAskNothing) {
    for (const char* station : {"KPLRadioStationRadioMilanInter", "KPLRadioStationRadioRadioSei"}) {
        auto radio = showRadio(station);
        EXPECT_EQ(lookups(), 0u) << station;
        const auto address = KPLRadioViewController::defaultStreamingURLStringForStation(KPLRadioViewController::stationForString(station));
        // The address is optional and is dereferenced next, so a station without a default must
        // stop the test here.
        ASSERT_TRUE(address);
        EXPECT_TRUE(ns::contains(page(*radio), "src=\"" + *address + "\"")) << station;
    }
    auto podcast = showRadio("KPLRadioStationRadioDaleDoria");
    EXPECT_EQ(lookups(), 0u);
    // The closing quote is part of the text looked for, so the id must end there with nothing
    // after it.
    EXPECT_TRUE(ns::contains(page(*podcast), "/embed/user/6126053\""));
    EXPECT_FALSE(ns::contains(page(*podcast), "_____KPLRadioSpreakerUserId_____"));
}

// A tap returns whether the web view may follow the link. The playback link is refused as well,
// since it serves only as a signal from the page.
TEST_F(KPLRadioViewControllerTests, PlaybackLinkIsLoggedAndPlainLinksAreRefused) {
    auto radio = showRadio("KPLRadioStationRadioRadioSei");
    auto web = radio->webView();
    ASSERT_TRUE(web);
    const int before = analyticsEvents("Radio");
    EXPECT_FALSE(web->simulateLinkTap(KPLRadioViewController::kAudioDidStartPlayingURL));
    EXPECT_FALSE(web->simulateLinkTap(KPLRadioViewController::kAudioDidStartPlayingURL));
    // Two taps must give two events: a repeated start of playback is logged again, not merged with
    // the first.
    EXPECT_EQ(analyticsEvents("Radio"), before + 2);
    EXPECT_FALSE(web->simulateLinkTap("http://www.kpl-radio.example/schedule"));
}

TEST_F(KPLRadioViewControllerTests, ForegroundRunsTheRemoteMessageOfSportivaOnly) {
    FakeURLProtocol::respond(kSportivaPlaylist, FakeURLProtocol::Answer::text("File1=http://stream.example/live\n"));
    auto sportiva = showRadio("KPLRadioStationRadioSportiva");
    auto app = ui::Application::sharedApplication();
    app->enterBackground();
    app->enterForeground();
    EXPECT_TRUE(runUntilIdle());
    ASSERT_TRUE(sportiva->webView());
    // Compares the whole list, so a second script, or the same one run twice, would fail as well.
    EXPECT_EQ(sportiva->webView()->evaluatedScripts(), std::vector<std::string>{"requestRemoteMessage();"});
    EXPECT_EQ(FakeURLProtocol::requestCount(kSportivaPlaylist), 1) << "the page is not rebuilt after the background";

    // The same trip to the background and back, now with a station that has no remote message,
    // must run no script at all.
    auto sei = showRadio("KPLRadioStationRadioRadioSei");
    app->enterBackground();
    app->enterForeground();
    EXPECT_TRUE(runUntilIdle());
    EXPECT_TRUE(sei->webView()->evaluatedScripts().empty());
}

}  // namespace
}  // namespace kpl_radio_view_controller_tests
