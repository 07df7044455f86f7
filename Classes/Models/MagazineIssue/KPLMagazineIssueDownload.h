#pragma once
// KPLMagazineIssueDownload: downloads one issue's PDF. The body streams chunk by chunk into the
// issue's temporary file (never whole in memory); once the transfer ends the file must be a whole
// PDF document before it moves into the Caches folder, where it makes the issue downloaded. Progress,
// success and failure are announced by notifications whose object is the download.
//
// A download is accepted only when the answer's status is 2xx (or the answer is no HTTP answer),
// all the announced bytes arrived, and the file opens as a PDF. A transfer that fails, a short or
// refused answer, a file that is no PDF, a write error (the download is then cancelled) and a stop
// all remove the temporary file, so nothing partial is ever left in either folder or taken for an
// issue. The file is flushed to the disk before it takes the issue's name. A file already at the
// destination is never replaced: when it is a whole PDF (another run downloaded the same issue
// meanwhile) the issue counts as downloaded, else the download fails.
//
// The body may be as long as the issue list announces (`remoteFileBytesCount`) and a quarter more
// (a list may round or lag behind a re-published file), never longer than the longest file an
// issue has (KPLMagazineIssue::kMaximumFileLength), which is also the length taken when the list
// announces no size; a longer one fails with the loading system's data-length error, so nothing
// downloaded is taken for damaged for its length. The transfer may take as long as that length
// needs at a slow mobile speed (it shows its progress and the reader can stop it), and fails sooner
// only when the server stalls or drips.
//
// Main thread only: started, stopped and reporting on the main run loop. While it runs it holds a
// background task (when the device multitasks), so it goes on in the background. Destroying a
// running download stops it (without notification).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Classes/Models/MagazineIssue/KPLMagazineIssue.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/TemporaryFile.h"
#include "platform/net/URLConnection.h"
#include "platform/ui/Application.h"

inline constexpr const char* KPLMagazineIssueDownloadProgressNotification = "KPLMagazineIssueDownloadProgressNotification";
inline constexpr const char* KPLMagazineIssueDownloadSuccessNotification = "KPLMagazineIssueDownloadSuccessNotification";
inline constexpr const char* KPLMagazineIssueDownloadErrorNotification = "KPLMagazineIssueDownloadErrorNotification";
inline constexpr const char* KPLMagazineIssueDownloadErrorKey = "KPLMagazineIssueDownloadErrorKey";
// Errors of the download itself (the transfer's own errors keep their domain).
inline constexpr const char* KPLMagazineIssueDownloadErrorDomain = "KPLMagazineIssueDownloadErrorDomain";
enum KPLMagazineIssueDownloadErrorCode : std::int64_t {
    KPLMagazineIssueDownloadErrorBadStatus = 1,     // the server did not answer 2xx
    KPLMagazineIssueDownloadErrorIncomplete = 2,    // fewer bytes than announced
    KPLMagazineIssueDownloadErrorNoFileName = 3,    // the issue has no code that can name a file
};

// The error of an error notification, as its user info holds it.
class KPLMagazineIssueDownloadErrorObject : public ns::Object {
public:
    NS_CLASS_NAME(KPLMagazineIssueDownloadErrorObject)
    explicit KPLMagazineIssueDownloadErrorObject(ns::Error error) : error_(std::move(error)) {}
    const ns::Error& error() const { return error_; }

private:
    ns::Error error_;
};

class KPLMagazineIssueDownload : public ns::Object, public net::URLConnectionDelegate {
public:
    NS_CLASS_NAME(KPLMagazineIssueDownload)

    // The least added to an announced size.
    static constexpr std::int64_t kMinimumFileLengthSlack = 1024 * 1024;
    // The slowest mobile speed the transfer's deadline allows for its longest body.
    static constexpr double kSlowestBytesPerSecond = 16 * 1024;

    // The longest body taken for an issue the list announces at `announced` bytes (0 or less: none).
    // The body goes to a file, so this bounds the disk a download takes (and its copy in Caches),
    // not memory.
    static std::int64_t maximumFileLengthForAnnouncedLength(std::int64_t announced);

    // Copies the issue's code, PDF address and announced size; starts nothing.
    static std::shared_ptr<KPLMagazineIssueDownload> initWithIssue(const KPLMagazineIssue& issue);
    ~KPLMagazineIssueDownload() override;

    const std::string& issueCode() const { return issueCode_; }
    const std::optional<ns::URL>& issueDownloadURL() const { return issueDownloadURL_; }
    bool isDownloading() const { return isDownloading_; }
    // Received bytes over announced bytes (0 at start, and while no length is announced).
    float progress() const { return progress_; }
    const std::shared_ptr<net::URLConnection>& connection() const { return connection_; }

    // Does nothing while downloading; otherwise starts from zero.
    void startDownload();
    // Does nothing unless downloading; cancels the transfer and removes the partial file. Posts nothing.
    void stopDownload();

    // The error of an error notification; nil when it carries none (the file was no PDF).
    static std::optional<ns::Error> errorOfNotification(const ns::Notification& notification);

    // URL connection delegate.
    void connectionDidReceiveResponse(net::URLConnection& connection, const std::shared_ptr<const net::URLResponse>& response) override;
    void connectionDidReceiveData(net::URLConnection& connection, const ns::Data& data) override;
    void connectionDidFinishLoading(net::URLConnection& connection) override;
    void connectionDidFailWithError(net::URLConnection& connection, const ns::Error& error) override;

private:
    void beginBakgroundTask_();
    void endBackgroundTask_();
    void moveDownloadedFileToPermamentDestination_();
    void fireErrorNotification_(const std::optional<ns::Error>& error);
    static bool isPDFFileAtURL_(const std::optional<ns::URL>& url);
    // Ends a transfer that cannot be accepted: cancels it, removes the partial file, reports.
    void failWith_(const std::optional<ns::Error>& error);
    void removeTemporaryFile_();

    std::string issueCode_;
    std::optional<ns::URL> issueDownloadURL_;
    std::int64_t maximumFileLength_ = KPLMagazineIssue::kMaximumFileLength;
    bool isDownloading_ = false;
    float progress_ = 0;
    std::shared_ptr<net::URLConnection> connection_;
    // The file the body goes into, from the first answer to the download's end: kept as the issue
    // or removed.
    std::optional<ns::TemporaryFile> temporaryFile_;
    ui::BackgroundTaskIdentifier backgroundTask_ = ui::kBackgroundTaskInvalid;
    std::int64_t receivedDataLength_ = 0;
    std::int64_t expectedDataLength_ = -1;
    std::optional<ns::Error> responseError_;
};
