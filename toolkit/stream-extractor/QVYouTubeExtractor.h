#pragma once
// QVYouTubeExtractor: finds the playable stream address of a video page of the video-sharing
// service. It downloads the page as the service's mobile site serves it to a phone, reads the data
// block the page hands to its own scripts, and picks one stream of its list by `videoQuality`.
//
// Contract:
// - Main thread: `start`, `cancel` and the completion handler. The page downloads on the main run
//   loop; parsing runs on the extractor's own queue, one page at a time.
// - A run that is not cancelled reports exactly once, (stream address, nil) or (nil, error): the
//   connection's error, an error of "QVYouTubeExtractorErrorDomain" (codes below), or the JSON
//   reader's own error. `cancel` (and destroying the extractor) ends a run without a report.
// - Runs are numbered: whatever is left of an older, cancelled run (its parsing finishing, its
//   clean-up) never touches a newer one, so an extractor can be cancelled and started again at once.
// - A queued parse holds the extractor until its result has been handed over on the main queue.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/net/URLConnection.h"

namespace ns { class OperationQueue; }

inline constexpr const char* QVYouTubeExtractorErrorDomain = "QVYouTubeExtractorErrorDomain";
enum QVYouTubeExtractorErrorCode : std::int64_t {
    QVYouTubeExtractorErrorCodeNoHTML = 1,        // the page gave no text (empty, or not UTF-8)
    QVYouTubeExtractorErrorCodeNoStreamURL = 2,   // no usable stream in the list
    QVYouTubeExtractorErrorCodeNoJSONData = 3,    // no data block, or one that cannot be unescaped
};

// Which entry of the stream list is taken: 2 the first, 1 the second-to-last, anything else the last.
using QVYouTubeVideoQuality = std::uint32_t;
inline constexpr QVYouTubeVideoQuality QVYouTubeVideoQualityLast = 0;
inline constexpr QVYouTubeVideoQuality QVYouTubeVideoQualitySecondToLast = 1;
inline constexpr QVYouTubeVideoQuality QVYouTubeVideoQualityFirst = 2;

class QVYouTubeExtractor : public ns::Object, public net::URLConnectionDelegate {
public:
    NS_CLASS_NAME(QVYouTubeExtractor)
    using CompletionHandler = std::function<void(const std::optional<ns::URL>& streamURL, const std::optional<ns::Error>& error)>;

    static constexpr const char* kUserAgent =
        "Mozilla/5.0 (iPhone; CPU iPhone OS 5_0 like Mac OS X) AppleWebKit/534.46 (KHTML, like Gecko) "
        "Version/5.1 Mobile/9A334 Safari/7534.48.3";

    QVYouTubeExtractor() = default;
    ~QVYouTubeExtractor() override;

    const std::optional<ns::URL>& youTubeURL() const { return youTubeURL_; }
    void setYouTubeURL(std::optional<ns::URL> url) { youTubeURL_ = std::move(url); }
    QVYouTubeVideoQuality videoQuality() const { return videoQuality_; }
    void setVideoQuality(QVYouTubeVideoQuality quality) { videoQuality_ = quality; }
    const CompletionHandler& completionHandler() const { return completionHandler_; }
    void setCompletionHandler(CompletionHandler handler) { completionHandler_ = std::move(handler); }

    // Starts a new download of `youTubeURL` (a caller restarting an extractor cancels it first).
    // Without an address the run fails at once, on the main queue, with the connection layer's
    // "bad URL" error.
    void start();
    // Cancels the download and the parsing; nothing is reported for what was cancelled.
    void cancel();
    // Whether a run is downloading or parsing.
    bool isRunning() const { return connection_ != nullptr || parsing_; }

    // Overridable reports; both call the completion handler when one is set.
    virtual void didFinishExtractingURL(const ns::URL& url);
    virtual void didFailExtractingURLWithError(const ns::Error& error);

    // net::URLConnectionDelegate
    void connectionDidReceiveResponse(net::URLConnection& connection, const std::shared_ptr<const net::URLResponse>& response) override;
    void connectionDidReceiveData(net::URLConnection& connection, const ns::Data& data) override;
    void connectionDidFinishLoading(net::URLConnection& connection) override;
    void connectionDidFailWithError(net::URLConnection& connection, const ns::Error& error) override;

private:
    void tearDownConnection_();

    std::optional<ns::URL> youTubeURL_;
    QVYouTubeVideoQuality videoQuality_ = QVYouTubeVideoQualityLast;
    CompletionHandler completionHandler_;
    std::shared_ptr<net::URLConnection> connection_;
    ns::Data buffer_;
    std::shared_ptr<ns::OperationQueue> extractionQueue_;
    std::uint64_t run_ = 0;  // the number of the current run; older runs' leftovers compare unequal
    bool parsing_ = false;
};
