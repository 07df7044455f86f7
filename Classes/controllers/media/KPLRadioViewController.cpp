/*
 * Turns the station named by the build into a player page. The catalogue table supplies each
 * station's data, loadContentsForReason decides whether the stream address must first be looked
 * up, and buildPageWithStreamingURLString fills the template and loads it. A finished lookup, a
 * failed one and a station that needs none all meet in that last method. The screen itself
 * remembers just its station and the running lookup. The loaded page answers back through
 * webViewShouldStartLoadWithRequest.
 */
#include "Classes/controllers/media/KPLRadioViewController.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "Classes/additions/UIImage+KPLAdditions.h"
#include "Classes/controllers/media/KPLHTMLMask.h"
#include "Classes/networking/KPLDownloadLimits.h"
#include "Classes/services/KPLAnalytics.h"
#include "Classes/services/KPLParameters.h"
#include "Classes/views/KPLLocalizedString.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"
#include "platform/xml/Document.h"
#include "platform/xml/Node.h"

namespace {

// The build's stream servers, playlist host and station pages.
constexpr const char* kPlaylistHost = "http://playlists.kpl-radio.example";
constexpr const char* kStreamServer1 = "http://192.0.2.10";
constexpr const char* kStreamServer2 = "http://192.0.2.20";
constexpr const char* kStreamServer3 = "http://192.0.2.30";
constexpr const char* kMarcaPage = "http://radio-marca.kpl-radio.example/deporte/popup/radiomarca/index.html";
constexpr const char* kMarcaStream =
    "http://streaming.kpl-radio.example/unidadeditorial/marcaradio.mp3.m3u?token=6f1c2a9e04b7d3582ec1f9a0b6d47e3a915c08f2d7be4a61";
constexpr const char* kTemplate = "KPLRadioViewController_iOS5.x.x";
constexpr const char* kSpreakerTemplate = "KPLRadioViewController_Spreaker";

// One catalogue row. The kind and the lookup address belong together: a row of kind None has an
// empty lookup, and any other kind needs an address that its parser in
// streamingURLStringFromStreamingInfosData can read.
struct StationInfo {
    KPLRadioStation station;
    // Resource name without "@2x" or extension; substituteLogoInBodyHTMLMask adds both.
    const char* logo;
    KPLRadioStreamingInfosKind kind;
    std::string lookup;              // the playlist or page address ("" for none)
    // Used when no lookup is made or when it gives no acceptable address; nullopt leaves the
    // template's address placeholder untouched.
    std::optional<std::string> defaultAddress;
    const char* templateName;
    const char* spreakerUser;        // the podcast platform's user id, or null
};

// The table is built on the first call and lives until the program ends, so the pointers infoOf
// hands out stay valid. A new station needs a constant in the header, a row here and a larger
// array size in both places.
const std::array<StationInfo, 7>& stations() {
    static const std::array<StationInfo, 7> table{{
        {KPLRadioStationRadioSportiva, "RadioSportiva_logo", KPLRadioStreamingInfosKindPlaylist,
         std::string(kPlaylistHost) + "/tunein.php/radiosportiva/playlist.pls", std::string(kStreamServer1) + ":7052", kTemplate, nullptr},
        {KPLRadioStationRadioBluToscana, "RadioBlu_logo", KPLRadioStreamingInfosKindPlaylist,
         std::string(kPlaylistHost) + "/tunein.php/radioblu/playlist.pls", std::string(kStreamServer1) + ":7024", kTemplate, nullptr},
        {KPLRadioStationRadioMilanInter, "MilanInter_logo", KPLRadioStreamingInfosKindNone, "",
         std::string(kStreamServer2) + ":1935/milaninter/milaninter.sdp/playlist.m3u8", kTemplate, nullptr},
        {KPLRadioStationRadioRadioSei, "RadioSei_logo", KPLRadioStreamingInfosKindNone, "", std::string(kStreamServer3) + ":8090",
         kTemplate, nullptr},
        {KPLRadioStationRadioMarca, "RadioMarca_logo", KPLRadioStreamingInfosKindHTMLPage, kMarcaPage, std::string(kMarcaStream),
         kTemplate, nullptr},
        {KPLRadioStationRadioPuntoZero, "RadioPuntoZero_logo", KPLRadioStreamingInfosKindPlaylist,
         std::string(kPlaylistHost) + "/tunein.php/radiopuntozero/playlist.pls", std::string(kStreamServer1) + ":7100", kTemplate,
         nullptr},
        {KPLRadioStationRadioDaleDoria, "RadioDaleDoria_logo", KPLRadioStreamingInfosKindNone, "", std::nullopt, kSpreakerTemplate,
         "6126053"},
    }};
    return table;
}

// Compares pointers, not texts: a string with the same letters at another address finds nothing.
// Pass one of the header's constants, or first turn text into one with stationForString. Null or
// an unknown pointer gives nullptr, so callers test the result.
const StationInfo* infoOf(KPLRadioStation station) {
    for (const auto& info : stations()) {
        if (info.station == station) return &info;
    }
    return nullptr;
}

std::string replaced(std::string_view mask, const char* placeholder, const std::string& value) {
    return KPLHTMLMask::substituted(mask, {{placeholder, value}});
}

// The casts matter because std::tolower is undefined for negative values other than EOF, and a
// byte above 0x7F is negative where char is signed.
bool equalsIgnoringCase(char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

}  // namespace

// --- The station catalogue ---

KPLRadioStation KPLRadioViewController::stationForString(std::optional<std::string_view> text) {
    if (text) {
        for (const auto& info : stations()) {
            // The comparison is by text, but the result is the table's own pointer, which is what
            // lets infoOf and hasRemoteMessageForStation compare by identity later.
            if (*text == info.station) return info.station;
        }
    }
    return KPLRadioStationRadioSportiva;
}

KPLRadioStation KPLRadioViewController::appStation() {
    // Kept in a local so that the pointer taken from it stays valid while stationForString reads
    // the text. The station returned is a catalogue constant and does not depend on it. A
    // parameter that is not a string counts as no text and gives the default station.
    const ns::Value parameter = KPLParameters::parameterForKey("KPLRadioStation");
    const auto* value = parameter.string();
    return stationForString(value ? std::optional<std::string_view>(*value) : std::nullopt);
}

std::optional<std::string> KPLRadioViewController::logoImageNameOfStation(KPLRadioStation station) {
    const auto* info = infoOf(station);
    return info ? std::optional<std::string>(info->logo) : std::nullopt;
}

KPLRadioStreamingInfosKind KPLRadioViewController::streamingInfosKindForRadioStation(KPLRadioStation station) {
    const auto* info = infoOf(station);
    return info ? info->kind : KPLRadioStreamingInfosKindNone;
}

std::optional<net::URLRequest> KPLRadioViewController::streamingInfosURLRequestForRadioStation(KPLRadioStation station) {
    const auto* info = infoOf(station);
    // Covers unknown stations as well as rows that have no address to look up.
    if (!info || info->lookup.empty()) return std::nullopt;
    auto url = ns::URL::withString(info->lookup);
    if (!url) return std::nullopt;
    net::URLRequest request(*url);
    if (info->kind == KPLRadioStreamingInfosKindHTMLPage) request.setValueForHTTPHeaderField("User-Agent", kPageUserAgent);
    // The limit on the answer's size follows what is fetched: one value for a web page, another
    // for a playlist.
    request.setMaximumBodyLength(info->kind == KPLRadioStreamingInfosKindHTMLPage ? KPLRadioPageMaximumBodyLength
                                                                                   : KPLRadioPlaylistMaximumBodyLength);
    return request;
}

std::optional<std::string> KPLRadioViewController::defaultStreamingURLStringForStation(KPLRadioStation station) {
    const auto* info = infoOf(station);
    return info ? info->defaultAddress : std::nullopt;
}

bool KPLRadioViewController::hasRemoteMessageForStation(KPLRadioStation station) { return station == KPLRadioStationRadioSportiva; }

// The same call serves twice: it is written into the page when that is built, and evaluated in the
// loaded page when the application returns to the foreground. The template must therefore define
// the function under this name.
std::optional<std::string> KPLRadioViewController::remoteMessageInvocationForStation(KPLRadioStation station) {
    if (!hasRemoteMessageForStation(station)) return std::nullopt;
    return std::string("requestRemoteMessage();");
}

// The station plays no part: the message depends on the parameter alone. Nil means that no key is
// configured; the page shows nil and empty text alike, as nothing.
std::optional<std::string> KPLRadioViewController::localizedLocalMessageForStation(KPLRadioStation) {
    const ns::Value parameter = KPLParameters::parameterForKey("KPLRadioLocalMessageLocalizedStringKey");
    const auto* key = parameter.string();
    if (!key) return std::nullopt;
    auto bundle = ns::Bundle::mainBundle();
    return bundle ? bundle->localizedString(*key, "") : std::string();
}

// Derived from the row's user id, so giving a row an id is all it takes to make it a
// podcast-platform station.
bool KPLRadioViewController::isSpreakerStation(KPLRadioStation station) { return spreakerUserForStation(station).has_value(); }

std::optional<std::string> KPLRadioViewController::spreakerUserForStation(KPLRadioStation station) {
    const auto* info = infoOf(station);
    if (!info || !info->spreakerUser) return std::nullopt;
    return std::string(info->spreakerUser);
}

bool KPLRadioViewController::URLRequestContainsAudioDidStartPlayingCallback(const net::URLRequest& request) {
    // An exact match: the same address with a trailing slash or a query is not the callback.
    return request.url().absoluteString() == kAudioDidStartPlayingURL;
}

// --- Creation ---

KPLRadioViewController::KPLRadioViewController(std::string nibName, std::string bundleName)
    : KPLLoadingWebScreen(std::move(nibName), std::move(bundleName)) {
    registerNibIfNeeded("KPLRadioViewController");
    const std::string title = KPLLocalizedString("RADIO", "Radio");
    setTitle(title);
    setTabBarItem(ui::TabBarItem::initWithTitle(title, KPLAdditions::bundledImageNamed("KPLRadioViewControllerTabBarIcon.png"), 0));
}

KPLRadioViewController::~KPLRadioViewController() {
    if (streamingInfosDownloadOperation_) streamingInfosDownloadOperation_->cancel();
}

KPLRadioStation KPLRadioViewController::station() {
    // Read on first use and then kept, so the template, the lookup and the default address all
    // speak of the same station for the life of the screen. appStation never gives null, so the
    // parameter is read once.
    if (!station_) station_ = appStation();
    return station_;
}

// --- The page ---

std::optional<std::string> KPLRadioViewController::newBodyHTMLMask() {
    const auto* info = infoOf(station());
    return KPLHTMLMask::maskNamed(info ? info->templateName : kTemplate);
}

std::string KPLRadioViewController::substituteRemoteMessageInvocationInBodyHTMLMask(std::string_view mask, KPLRadioStation station) {
    return replaced(mask, "_____KPLRadioRemoteMessageInvocation_____", remoteMessageInvocationForStation(station).value_or(""));
}

std::string KPLRadioViewController::substituteLocalMessageTextInBodyHTMLMask(std::string_view mask, KPLRadioStation station) {
    return replaced(mask, "_____KPLRadioMessage_____", localizedLocalMessageForStation(station).value_or(""));
}

std::string KPLRadioViewController::substituteLogoInBodyHTMLMask(std::string_view mask, KPLRadioStation station) {
    std::string path;
    if (auto name = logoImageNameOfStation(station)) {
        // The page gets a plain file path, so the sharper image has to be named here:
        // "RadioBlu_logo" becomes "RadioBlu_logo@2x" at scale 2, and also at scale 3. A missing
        // bundle or image leaves the path empty.
        if (ui::Screen::mainScreen().scale() > 1) *name += "@2x";
        if (auto bundle = ns::Bundle::bundleNamed("KP&L")) path = bundle->pathForResource(*name, "png").value_or("");
    }
    // Despite its name, this placeholder takes the logo of whichever station is playing.
    return replaced(mask, "_____KPLRadioSportivaLogo_____", path);
}

std::string KPLRadioViewController::substituteTextInBodyHTMLMask(std::string_view mask) {
    return replaced(mask, "_____KPLRadioText_____", KPLLocalizedString("RADIO_TEXT", "Radio Text"));
}

std::string KPLRadioViewController::substituteMultitaskingTextInBodyHTMLMask(std::string_view mask) {
    const bool multitasking = ui::Device::currentDevice()->isMultitaskingSupported();
    // Without multitasking the placeholder is replaced by empty text, so it does not show up in
    // the page.
    return replaced(mask, "_____KPLRadioMultitaskingText_____",
                    multitasking ? KPLLocalizedString("RADIO_MULTITASKING_TEXT", "Radio Multitasking Text") : std::string());
}

std::string KPLRadioViewController::substituteSpreakerUserInBodyHTMLMask(std::string_view mask, KPLRadioStation station) {
    auto user = spreakerUserForStation(station);
    // A station without a user id gets the mask back unchanged, not with an empty id.
    return user ? replaced(mask, "_____KPLRadioSpreakerUserId_____", *user) : std::string(mask);
}

std::string KPLRadioViewController::substituteStreamingURL(const std::optional<std::string>& address, std::string_view mask) {
    return address ? replaced(mask, "_____KPLRadioURL_____", *address) : std::string(mask);
}

// Each step works on the result of the one before, so later steps also run over values already put
// in. The stream address is left to buildPageWithStreamingURLString, which adds it last; an
// address that came from the network is thus never searched for placeholders.
std::optional<std::string> KPLRadioViewController::newBodyHTMLString() {
    auto mask = newBodyHTMLMask();
    if (!mask) return std::nullopt;
    KPLRadioStation s = station();
    std::string html = substituteRemoteMessageInvocationInBodyHTMLMask(*mask, s);
    html = substituteLocalMessageTextInBodyHTMLMask(html, s);
    html = substituteLogoInBodyHTMLMask(html, s);
    html = substituteTextInBodyHTMLMask(html);
    html = substituteMultitaskingTextInBodyHTMLMask(html);
    return substituteSpreakerUserInBodyHTMLMask(html, s);
}

void KPLRadioViewController::loadHTMLString(const std::string& html) {
    auto web = webView();
    auto bundle = ns::Bundle::mainBundle();
    if (!web) return;
    // The base address is the main bundle's folder, so relative addresses in the template resolve
    // there.
    web->loadHTMLString(html, bundle ? std::optional<ns::URL>(ns::URL::fileURLWithPath(bundle->bundlePath(), true)) : std::nullopt);
}

void KPLRadioViewController::buildPageWithStreamingURLString(const std::optional<std::string>& address) {
    auto html = newBodyHTMLString();
    // A build without the template has nothing to show: the loading label stays.
    if (html) loadHTMLString(substituteStreamingURL(address, *html));
}

// --- The stream lookup ---

bool KPLRadioViewController::shouldDownloadStreamingInfos() {
    // A podcast-platform station never starts a lookup, whatever kind its row has.
    if (isSpreakerStation(station())) return false;
    return streamingInfosKindForRadioStation(station()) != KPLRadioStreamingInfosKindNone;
}

void KPLRadioViewController::beginDownloadingStreamingInfos() {
    // One lookup at a time: a reload pressed while one is running is ignored, since the running
    // one will build the page anyway.
    if (streamingInfosDownloadOperation_) return;
    auto request = streamingInfosURLRequestForRadioStation(station());
    if (!request) {
        // With no request to send, the failure path runs at once and the page is built before this
        // method returns.
        didFailDownloadingStreamingInfosWithError(std::nullopt);
        return;
    }
    auto operation = std::make_shared<net::HTTPRequestOperation>(*request);
    // The blocks hold the screen until the lookup ends, so the page is always built.
    auto self = std::static_pointer_cast<KPLRadioViewController>(shared_from_this());
    operation->setCompletionBlockWithSuccess(
        [self](net::HTTPRequestOperation&, const ns::Data& body) {
            // Cleared before the page is built, in both blocks; while it is set,
            // beginDownloadingStreamingInfos refuses to start, and a later reload would do
            // nothing.
            self->streamingInfosDownloadOperation_.reset();
            if (body.empty()) self->didFailDownloadingStreamingInfosWithError(std::nullopt);
            else self->didFinishDownloadingStreamingInfos(body);
        },
        [self](net::HTTPRequestOperation&, const ns::Error& error) {
            self->streamingInfosDownloadOperation_.reset();
            // Cancelled only when the screen goes: there is no page to build then.
            if (error.isCancellation()) return;
            self->didFailDownloadingStreamingInfosWithError(std::nullopt);
        });
    // Stored before start: if a block ran during start, its reset would otherwise be undone by
    // this assignment, and the stale pointer would stop later lookups.
    streamingInfosDownloadOperation_ = operation;
    operation->start();
}

void KPLRadioViewController::didFinishDownloadingStreamingInfos(const ns::Data& data) {
    auto address = streamingURLStringFromStreamingInfosData(data, streamingInfosKindForRadioStation(station()));
    if (!isAcceptableStreamingURLString(address)) address = defaultStreamingURLStringForStation(station());
    buildPageWithStreamingURLString(address);
}

// The error is not looked at: a failed lookup shows no message, the page is simply built with the
// default address.
void KPLRadioViewController::didFailDownloadingStreamingInfosWithError(const std::optional<ns::Error>&) {
    buildPageWithStreamingURLString(defaultStreamingURLStringForStation(station()));
}

std::optional<std::string> KPLRadioViewController::streamingURLStringFromStreamingInfosData(const ns::Data& data,
                                                                                            KPLRadioStreamingInfosKind kind) {
    if (data.empty()) return std::nullopt;
    if (kind == KPLRadioStreamingInfosKindPlaylist) {
        std::string text(data.begin(), data.end());
        // One malformed byte sequence rejects the whole playlist, not just the line it is on.
        if (!ns::isValidUTF8(text)) return std::nullopt;
        static constexpr std::string_view kKey = "File1=";
        // The key matches in any letter case and the first match wins, so entries such as "File2="
        // are not considered.
        auto found = std::search(text.begin(), text.end(), kKey.begin(), kKey.end(), equalsIgnoringCase);
        if (found == text.end()) return std::nullopt;
        // Take "[playlist]" and CRLF, then "file1= abc" and CRLF: the key is found at 12, its 6
        // characters bring the position to 18, and the blank moves it to 19. The line feed is at
        // 23, so four characters are cut out, "abc" and the CR, and trimming leaves "abc".
        std::size_t at = static_cast<std::size_t>(found - text.begin()) + kKey.size();
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
        // A last line without a line feed is valid: the address then runs to the end of the text.
        std::size_t end = text.find('\n', at);
        std::string address = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // Playlists written with CRLF line ends keep the CR before the line feed: it is no part of
        // the address, nor are blanks after it.
        while (!address.empty() && std::isspace(static_cast<unsigned char>(address.back()))) address.pop_back();
        // May be empty when nothing follows the key; isAcceptableStreamingURLString turns that
        // down.
        return address;
    }
    if (kind == KPLRadioStreamingInfosKindHTMLPage) {
        auto document = xml::Document::fromData(data);
        if (!document.ok()) return std::nullopt;
        // Finds the "src" of a source element directly inside the audio element with this id. The
        // id belongs to one station's page, so another station of the page kind would need its own
        // query. A failed query and a page without such an element both give nil.
        auto source = document->firstNodeForXPath("//audio[@id=\"radio_marca_player_html5\"]/source/@src");
        if (!source.ok() || !*source) return std::nullopt;
        return (*source)->stringValue();
    }
    return std::nullopt;
}

bool KPLRadioViewController::isAcceptableStreamingURLString(const std::optional<std::string>& address) {
    if (!address || address->rfind("http://", 0) != 0 || address->size() == 7) return false;
    return std::none_of(address->begin(), address->end(), [](char c) {
        // Compared as unsigned, so that bytes above 0x7F pass: 0xC3 is 195 here, but as a signed
        // char it would be -61 and be refused as a control character.
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7F || c == '"' || c == '\'' || c == '<' || c == '>' || c == '`' || c == '\\';
    });
}

void KPLRadioViewController::audioDidStartPlaying() { KPLAnalytics::sharedInstance()->logEvent("Radio"); }

// --- Hooks of the base chain ---

void KPLRadioViewController::viewDidLoad() {
    KPLLoadingWebScreen::viewDidLoad();
    if (auto root = view()) root->setBackgroundColor(cg::Color::white());
}

void KPLRadioViewController::loadContentsForReason(KPLLoadingContentsReason reason) {
    KPLLoadingWebScreen::loadContentsForReason(reason);
    // The reason makes no difference here: a reload takes the same path as the first load. In the
    // second branch a podcast-platform station passes nil, since its page is driven by the user
    // id.
    if (shouldDownloadStreamingInfos()) beginDownloadingStreamingInfos();
    else buildPageWithStreamingURLString(defaultStreamingURLStringForStation(station()));
}

void KPLRadioViewController::applicationWillEnterForeground(const ns::Notification& notification) {
    KPLLoadingWebScreen::applicationWillEnterForeground(notification);
    if (auto invocation = remoteMessageInvocationForStation(station())) {
        // Runs in the page already loaded, so the message is asked for again without rebuilding
        // the page, which would interrupt the playing stream.
        if (auto web = webView()) web->stringByEvaluatingJavaScriptFromString(*invocation);
    }
}

void KPLRadioViewController::setupLoadingLabel(JXSpinningLabel& label) {
    KPLLoadingWebScreen::setupLoadingLabel(label);
    if (auto inner = label.label()) {
        // White like the content view's background, so the label does not stand out as a box.
        inner->setBackgroundColor(cg::Color::white());
        inner->setShadowOffset(cg::Size{0, 0});
    }
}

bool KPLRadioViewController::webViewShouldStartLoadWithRequest(ui::WebView&, const net::URLRequest& request,
                                                                ui::WebViewNavigationType type) {
    // Tested before the navigation type, since this is a signal from the page and not a place to
    // go. Returning false stops the web view from trying to load it.
    if (URLRequestContainsAudioDidStartPlayingCallback(request)) {
        audioDidStartPlaying();
        return false;
    }
    // Tapped links are refused, so the page with the player stays in place; other loads, such as
    // that of the page itself, go through.
    return type != ui::WebViewNavigationType::LinkClicked;
}
