#pragma once
// KPLRadioViewController: plays the web radio station the build names ("KPLRadioStation"). It
// builds the station's player page from an HTML template of the "KP&L" bundle (logo, texts, stream
// address) and shows it in a web view, whose audio player plays the stream; the page tells the
// screen when playback starts ("x-command://audioDidStartPlaying"), which is logged.
//
// Before building the page the screen may look the current stream address up, in the station's
// playlist (".pls") or on the station's web page; whatever goes wrong there (no answer, no address,
// an address that is not plain http, or one holding quotes, angle brackets, blanks or control
// characters, which could break out of the page) ends in the station's default address. The
// podcast-platform station needs no address. The page is built on the first appearance and on the
// reload button only, never after the background or when the network comes back.
//
// The phone shows it as a tab; the tablet keeps one instance in a popover, so the radio goes on
// playing after the popover closes. Main thread only; the running lookup is cancelled when the
// screen goes.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Classes/controllers/media/KPLLoadingWebScreen.h"
#include "platform/net/HTTPRequestOperation.h"

// The station identifiers: texts equal to their names, one object each (so compared by identity
// after stationForString).
using KPLRadioStation = const char*;
inline constexpr char KPLRadioStationRadioSportiva[] = "KPLRadioStationRadioSportiva";
inline constexpr char KPLRadioStationRadioBluToscana[] = "KPLRadioStationRadioBluToscana";
inline constexpr char KPLRadioStationRadioMilanInter[] = "KPLRadioStationRadioMilanInter";
inline constexpr char KPLRadioStationRadioRadioSei[] = "KPLRadioStationRadioRadioSei";
inline constexpr char KPLRadioStationRadioMarca[] = "KPLRadioStationRadioMarca";
inline constexpr char KPLRadioStationRadioPuntoZero[] = "KPLRadioStationRadioPuntoZero";
inline constexpr char KPLRadioStationRadioDaleDoria[] = "KPLRadioStationRadioDaleDoria";

enum KPLRadioStreamingInfosKind : int {
    KPLRadioStreamingInfosKindNone = 0,      // the default stream address
    KPLRadioStreamingInfosKindPlaylist = 1,  // a ".pls" playlist
    KPLRadioStreamingInfosKindHTMLPage = 2,  // the station's web page
};

class KPLRadioViewController : public KPLLoadingWebScreen {
public:
    NS_CLASS_NAME(KPLRadioViewController)
    static constexpr const char* kAudioDidStartPlayingURL = "x-command://audioDidStartPlaying";
    // The "User-Agent" of the station page's request: a phone's browser.
    static constexpr const char* kPageUserAgent =
        "Mozilla/5.0 (iPhone; CPU iPhone OS 5_0 like Mac OS X) AppleWebKit/534.46 (KHTML, like Gecko) Version/5.1 "
        "Mobile/9A334 Safari/7534.48.3";

    explicit KPLRadioViewController(std::string nibName = "", std::string bundleName = "KP&L");
    ~KPLRadioViewController() override;

    // --- The station catalogue ---
    // The identifier whose text equals `text`; KPLRadioStationRadioSportiva for any other text or nil.
    static KPLRadioStation stationForString(std::optional<std::string_view> text);
    // The parameter "KPLRadioStation".
    static KPLRadioStation appStation();
    static std::optional<std::string> logoImageNameOfStation(KPLRadioStation station);
    static KPLRadioStreamingInfosKind streamingInfosKindForRadioStation(KPLRadioStation station);
    // Nil for stations of kind 0 and the podcast-platform station.
    static std::optional<net::URLRequest> streamingInfosURLRequestForRadioStation(KPLRadioStation station);
    // Nil for the podcast-platform station.
    static std::optional<std::string> defaultStreamingURLStringForStation(KPLRadioStation station);
    static bool hasRemoteMessageForStation(KPLRadioStation station);
    static std::optional<std::string> remoteMessageInvocationForStation(KPLRadioStation station);
    static std::optional<std::string> localizedLocalMessageForStation(KPLRadioStation station);
    static bool isSpreakerStation(KPLRadioStation station);
    static std::optional<std::string> spreakerUserForStation(KPLRadioStation station);
    static bool URLRequestContainsAudioDidStartPlayingCallback(const net::URLRequest& request);

    KPLRadioStation station();

    // --- The page ---
    // The station's template; nil when the bundle lacks it.
    std::optional<std::string> newBodyHTMLMask();
    // The template with every value but the stream address.
    std::optional<std::string> newBodyHTMLString();
    static std::string substituteRemoteMessageInvocationInBodyHTMLMask(std::string_view mask, KPLRadioStation station);
    static std::string substituteLocalMessageTextInBodyHTMLMask(std::string_view mask, KPLRadioStation station);
    static std::string substituteLogoInBodyHTMLMask(std::string_view mask, KPLRadioStation station);
    static std::string substituteTextInBodyHTMLMask(std::string_view mask);
    static std::string substituteMultitaskingTextInBodyHTMLMask(std::string_view mask);
    static std::string substituteSpreakerUserInBodyHTMLMask(std::string_view mask, KPLRadioStation station);
    // Leaves the mask as it is for a nil address.
    static std::string substituteStreamingURL(const std::optional<std::string>& address, std::string_view inBodyHTMLMask);
    void loadHTMLString(const std::string& html);

    // --- The stream lookup ---
    bool shouldDownloadStreamingInfos();
    void beginDownloadingStreamingInfos();
    void didFinishDownloadingStreamingInfos(const ns::Data& data);
    void didFailDownloadingStreamingInfosWithError(const std::optional<ns::Error>& error);
    // The address a playlist (kind 1) or station page (kind 2) names; nil for empty data or kind 0.
    static std::optional<std::string> streamingURLStringFromStreamingInfosData(const ns::Data& data, KPLRadioStreamingInfosKind kind);
    // An address that may go into the page: "http://" followed by characters that cannot leave the
    // attribute or the text it is written in.
    static bool isAcceptableStreamingURLString(const std::optional<std::string>& address);
    const std::shared_ptr<net::HTTPRequestOperation>& streamingInfosDownloadOperation() const { return streamingInfosDownloadOperation_; }

    void audioDidStartPlaying();

    // --- Hooks of the base chain ---
    void viewDidLoad() override;
    void loadContentsForReason(KPLLoadingContentsReason reason) override;
    void applicationWillEnterForeground(const ns::Notification& notification) override;
    std::optional<std::string> viewWillAppearAnalyticsEventName() override { return std::string("Radio"); }
    std::string crashReportScreenName() override { return "Radio"; }
    cg::Color contentViewBackgroundColor() override { return cg::Color::white(); }
    cg::Color advertisingViewBackgroundColor() override { return cg::Color::white(); }
    bool shouldLoadContentsInViewWillAppearAfterAppDidBackgroundForDuration(double) override { return false; }
    bool shouldStartObservingNetworkStatusAfterContentsLoadingError(const std::optional<ns::Error>&) override { return false; }
    bool shouldDisplayReloadBarButtonItem() override { return true; }
    void setupLoadingLabel(JXSpinningLabel& label) override;
    bool webViewShouldStartLoadWithRequest(ui::WebView& webView, const net::URLRequest& request,
                                           ui::WebViewNavigationType type) override;

private:
    void buildPageWithStreamingURLString(const std::optional<std::string>& address);

    KPLRadioStation station_ = nullptr;
    std::shared_ptr<net::HTTPRequestOperation> streamingInfosDownloadOperation_;
};
