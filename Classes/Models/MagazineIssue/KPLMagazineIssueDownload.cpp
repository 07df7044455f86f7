/*
 * Streams one issue's PDF from a connection into a held temporary file and, once that file opens
 * as a PDF, keeps it under the issue's persistent name. startDownload resets the counters and
 * opens the connection, whose delegate calls then carry the work: the response makes the file,
 * data fills it, the finish checks and keeps it. isDownloading_ gates these calls, and it is
 * cleared before a success or error notification is posted, so observers find the download already
 * over. The temporary file and the background task last no longer than the run.
 */
#include "Classes/Models/MagazineIssue/KPLMagazineIssueDownload.h"

#include <algorithm>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/PDFDocument.h"
#include "platform/net/URLError.h"
#include "platform/net/URLResponse.h"
#include "platform/ui/Device.h"

namespace {

ns::Error downloadError(KPLMagazineIssueDownloadErrorCode code, std::string description) {
    return ns::Error::withDescription(KPLMagazineIssueDownloadErrorDomain, code, std::move(description));
}

}  // namespace

// An issue without a code gets an empty one, which names no file: such a download still starts,
// and fails with the no-file-name error at the first accepted response.
std::shared_ptr<KPLMagazineIssueDownload> KPLMagazineIssueDownload::initWithIssue(const KPLMagazineIssue& issue) {
    auto download = std::make_shared<KPLMagazineIssueDownload>();
    download->issueCode_ = issue.code().value_or("");
    download->issueDownloadURL_ = issue.downloadURL();
    download->maximumFileLength_ = maximumFileLengthForAnnouncedLength(issue.remoteFileBytesCount());
    return download;
}

std::int64_t KPLMagazineIssueDownload::maximumFileLengthForAnnouncedLength(std::int64_t announced) {
    constexpr std::int64_t kLongest = KPLMagazineIssue::kMaximumFileLength;
    // Returning early for a size at or above the limit also keeps the sum below from overflowing
    // on a huge announced value.
    if (announced <= 0 || announced >= kLongest) return kLongest;
    // An announced 40 MiB allows 50 MiB; 2 MiB allows 3 MiB, because a quarter (512 KiB) is less
    // than the 1 MiB slack; 500 MiB would allow 625 MiB and is cut to 512 MiB.
    return std::min(announced + std::max(announced / 4, kMinimumFileLengthSlack), kLongest);
}

// shared_from_this() no longer works in a destructor, so failWith_, which needs it to post, cannot
// be used here.
KPLMagazineIssueDownload::~KPLMagazineIssueDownload() {
    if (isDownloading_) {
        isDownloading_ = false;
        if (connection_) connection_->cancel();
        removeTemporaryFile_();
    }
    endBackgroundTask_();
}

std::optional<ns::Error> KPLMagazineIssueDownload::errorOfNotification(const ns::Notification& notification) {
    auto entry = notification.userInfo.find(KPLMagazineIssueDownloadErrorKey);
    if (entry == notification.userInfo.end()) return std::nullopt;
    auto object = entry->second.objectAs<KPLMagazineIssueDownloadErrorObject>();
    if (!object) return std::nullopt;
    return object->error();
}

void KPLMagazineIssueDownload::startDownload() {
    if (isDownloading_) return;
    isDownloading_ = true;
    progress_ = 0;
    receivedDataLength_ = 0;
    // -1 stands for an unknown length: no progress is then posted and the finish skips its byte
    // count check.
    expectedDataLength_ = -1;
    responseError_.reset();
    temporaryFile_.reset();
    beginBakgroundTask_();
    auto self = std::static_pointer_cast<KPLMagazineIssueDownload>(shared_from_this());
    if (!issueDownloadURL_) {
        // No request can be made: reported as a failed transfer, on a later pass of the loop as a
        // connection would.
        std::weak_ptr<ns::Object> weak = weak_from_this();
        // The weak reference lets the download be destroyed before this pass, and the flag is
        // looked at again because stopDownload may have run meanwhile.
        ns::RunLoop::main().perform([weak] {
            auto download = std::static_pointer_cast<KPLMagazineIssueDownload>(weak.lock());
            if (download && download->isDownloading_ && !download->connection_) {
                download->failWith_(net::makeURLError(ns::kURLErrorBadURL, ""));
            }
        });
        return;
    }
    // The deadline grows with the body limit: 512 MiB at 16384 bytes per second adds 32768
    // seconds, about nine hours, to the request's own timeout.
    net::URLRequest request(*issueDownloadURL_);
    request.setMaximumBodyLength(maximumFileLength_);
    // Long enough for the longest file at a slow mobile speed; a slower server fails sooner on its speed.
    request.setResourceTimeoutInterval(request.timeoutInterval() + static_cast<double>(maximumFileLength_) / kSlowestBytesPerSecond);
    // The response, data and finish calls compare their connection with this one, so a late call
    // from an earlier run's connection is ignored.
    connection_ = net::URLConnection::connectionWithRequest(request, self);
}

void KPLMagazineIssueDownload::stopDownload() {
    if (!isDownloading_) return;
    // Cleared before the cancel, so that a delegate call arriving during it does nothing.
    isDownloading_ = false;
    if (connection_) connection_->cancel();
    connection_.reset();
    removeTemporaryFile_();
    endBackgroundTask_();
}

// Does nothing when no file is held, as when a transfer fails before its first response.
void KPLMagazineIssueDownload::removeTemporaryFile_() { temporaryFile_.reset(); }

void KPLMagazineIssueDownload::connectionDidReceiveResponse(net::URLConnection& connection,
                                                             const std::shared_ptr<const net::URLResponse>& response) {
    if (!isDownloading_ || &connection != connection_.get()) return;
    // Counting starts again with each response, in step with the restart of the file below;
    // otherwise the final count would include bytes the file no longer holds.
    receivedDataLength_ = 0;
    expectedDataLength_ = response ? response->expectedContentLength() : -1;
    responseError_.reset();
    if (auto http = std::dynamic_pointer_cast<const net::HTTPURLResponse>(response)) {
        const int status = http->statusCode();
        if (status < 200 || status > 299) {
            failWith_(downloadError(KPLMagazineIssueDownloadErrorBadStatus,
                                    "The server answered " + std::to_string(status) + " instead of the issue."));
            return;
        }
    }
    auto files = ns::FileManager::defaultManager();
    // The file is made once for the download, and held until it ends so that no other program's
    // launch takes it for abandoned: a second response starts the same file again, so it holds
    // only what follows the last response.
    if (temporaryFile_) {
        if (auto restarted = temporaryFile_->restart(); !restarted.ok()) {
            failWith_(restarted.error());
            return;
        }
    } else {
        auto temporary = KPLMagazineIssue::temporaryDownloadDestinationFileURLForIssueWithCode(issueCode_);
        if (!temporary) {
            failWith_(downloadError(KPLMagazineIssueDownloadErrorNoFileName, "The issue has no name to be stored under."));
            return;
        }
        // The folder has to exist before the temporary file can be made in it.
        if (auto made = files->createHomeDirectoryAtPath(ns::FileManager::folderOfPath(temporary->path())); !made.ok()) {
            failWith_(made.error());
            return;
        }
        auto file = files->createTemporaryFileForPath(temporary->path());
        if (!file) {
            failWith_(file.error());
            return;
        }
        temporaryFile_ = std::move(*file);
    }
}

void KPLMagazineIssueDownload::connectionDidReceiveData(net::URLConnection& connection, const ns::Data& data) {
    // Data is dropped while no file is held, that is before a response has been accepted.
    if (!isDownloading_ || &connection != connection_.get() || !temporaryFile_) return;
    // Keeps the download alive to the end of the method, as an observer of the notification may
    // release the last other reference.
    auto self = std::static_pointer_cast<KPLMagazineIssueDownload>(shared_from_this());
    receivedDataLength_ += static_cast<std::int64_t>(data.size());
    if (auto written = ns::FileManager::defaultManager()->appendDataToTemporaryFile(*temporaryFile_, data); !written.ok()) {
        failWith_(written.error());
        return;
    }
    // Zero is excluded as well as -1, which avoids a division by zero. With 3,000,000 of
    // 12,000,000 bytes received, progress is 0.25.
    if (expectedDataLength_ > 0) {
        progress_ = static_cast<float>(receivedDataLength_) / static_cast<float>(expectedDataLength_);
        ns::NotificationCenter::defaultCenter()->post(KPLMagazineIssueDownloadProgressNotification, self);
    }
}

void KPLMagazineIssueDownload::connectionDidFinishLoading(net::URLConnection& connection) {
    if (!isDownloading_ || &connection != connection_.get()) return;
    auto self = std::static_pointer_cast<KPLMagazineIssueDownload>(shared_from_this());
    // A count above the announced one fails as well as one below it. An announced length of 0 is
    // checked too, though it gives no progress.
    if (expectedDataLength_ >= 0 && receivedDataLength_ != expectedDataLength_) {
        failWith_(downloadError(KPLMagazineIssueDownloadErrorIncomplete,
                                "The issue arrived incomplete (" + std::to_string(receivedDataLength_) + " of " +
                                    std::to_string(expectedDataLength_) + " bytes)."));
        return;
    }
    isDownloading_ = false;
    connection_.reset();
    // The download is read as a PDF through the temporary file's own descriptor: while it is held
    // nothing else of this run opens it (where locks are emulated, closing another descriptor would
    // drop its lock, and another run's launch could take it).
    if (temporaryFile_ && cg::PDFDocument::openDescriptor(temporaryFile_->descriptor(), temporaryFile_->currentPath()).ok()) {
        // The move needs the temporary file still held, so the file is given up only afterwards.
        moveDownloadedFileToPermamentDestination_();
        removeTemporaryFile_();
    } else {
        removeTemporaryFile_();
        // Posted without an error, which errorOfNotification reports as nil; this also covers a
        // transfer that finished without any response having made a file.
        fireErrorNotification_(std::nullopt);
    }
    endBackgroundTask_();
}

void KPLMagazineIssueDownload::connectionDidFailWithError(net::URLConnection&, const ns::Error& error) {
    if (!isDownloading_) return;
    auto self = std::static_pointer_cast<KPLMagazineIssueDownload>(shared_from_this());
    isDownloading_ = false;
    // The transfer has already ended by itself, so unlike failWith_ this drops the connection
    // without cancelling it.
    connection_.reset();
    removeTemporaryFile_();
    fireErrorNotification_(error);
    endBackgroundTask_();
}

// The connection and the temporary file are gone when this returns, so a caller must return at
// once and touch neither.
void KPLMagazineIssueDownload::failWith_(const std::optional<ns::Error>& error) {
    auto self = std::static_pointer_cast<KPLMagazineIssueDownload>(shared_from_this());
    isDownloading_ = false;
    if (connection_) connection_->cancel();
    connection_.reset();
    removeTemporaryFile_();
    fireErrorNotification_(error);
    endBackgroundTask_();
}

// Call only while temporaryFile_ is held. Each path posts exactly one notification, success or
// error, so the caller posts none of its own.
void KPLMagazineIssueDownload::moveDownloadedFileToPermamentDestination_() {
    auto destination = KPLMagazineIssue::persistentDestinationFileURLForIssueWithCode(issueCode_);
    if (!destination) {
        fireErrorNotification_(downloadError(KPLMagazineIssueDownloadErrorNoFileName, "The issue has no name to be stored under."));
        return;
    }
    auto files = ns::FileManager::defaultManager();
    const std::string path = destination->path();
    if (auto made = files->createHomeDirectoryAtPath(ns::FileManager::folderOfPath(path)); !made.ok()) {
        fireErrorNotification_(made.error());
        return;
    }
    // An empty file there is no issue (a keep cut short by a crash left it): this download takes
    // its place. Another run that downloaded the same issue meanwhile put it there first: that one
    // stays, and the issue is downloaded all the same once it is a whole PDF.
    if (KPLMagazineIssue::isEmptyFileAtPath(path)) (void)files->removeFileAtPath(path);
    // If the name is already taken, the result depends on what is there: a file that opens as a
    // PDF gives success, anything else reports the file-exists error. Other errors are reported
    // without looking at the destination.
    if (auto kept = files->keepTemporaryFileAtPath(*temporaryFile_, path);
        !kept.ok() && !(kept.error().code() == ns::kFileWriteFileExistsError && isPDFFileAtURL_(destination))) {
        fireErrorNotification_(kept.error());
        return;
    }
    ns::NotificationCenter::defaultCenter()->post(KPLMagazineIssueDownloadSuccessNotification, shared_from_this());
}

void KPLMagazineIssueDownload::fireErrorNotification_(const std::optional<ns::Error>& error) {
    ns::Value::Dictionary userInfo;
    if (error) userInfo[KPLMagazineIssueDownloadErrorKey] = ns::Value(std::make_shared<KPLMagazineIssueDownloadErrorObject>(*error));
    ns::NotificationCenter::defaultCenter()->post(KPLMagazineIssueDownloadErrorNotification, shared_from_this(), std::move(userInfo));
}

bool KPLMagazineIssueDownload::isPDFFileAtURL_(const std::optional<ns::URL>& url) {
    if (!url) return false;
    return cg::PDFDocument::openFile(url->path()).ok();
}

void KPLMagazineIssueDownload::beginBakgroundTask_() {
    // At most one background task is held; asking for a second would lose the first one's
    // identifier, and with it the means to end it.
    if (!ui::Device::currentDevice()->isMultitaskingSupported() || backgroundTask_ != ui::kBackgroundTaskInvalid) return;
    std::weak_ptr<ns::Object> weak = weak_from_this();
    // The handler only gives the task back and does not stop the transfer; its weak reference
    // keeps it from prolonging the download's life.
    backgroundTask_ = ui::Application::sharedApplication()->beginBackgroundTask([weak] {
        if (auto self = std::static_pointer_cast<KPLMagazineIssueDownload>(weak.lock())) self->endBackgroundTask_();
    });
}

void KPLMagazineIssueDownload::endBackgroundTask_() {
    if (backgroundTask_ == ui::kBackgroundTaskInvalid) return;
    ui::Application::sharedApplication()->endBackgroundTask(backgroundTask_);
    // Marking the task invalid makes a second call harmless, as when the handler has run before
    // the download ends.
    backgroundTask_ = ui::kBackgroundTaskInvalid;
}
