#pragma once
// JXKURLConnection: one asynchronous load of the URL loading system, reported through handler
// blocks: the response, each chunk with its progress, redirects, and the end with success or
// error. It can collect the body in a buffer and hold a background task of the application while
// it loads.
//
// Contract:
// - Main thread only (loads run on the main run loop; starting elsewhere fails loudly).
// - `completionHandler` runs once per load, with (true, nil) or (false, the loading system's
//   error); `bufferedData()` holds the body only while it runs. `cancel` reports nothing.
// - With a body file the body goes there instead of the buffer (emptied at each response); a chunk
//   the file cannot take (a full disk) ends the load with the file's error, unless the file was set
//   as one that falls back to the buffer: then the body so far is read back into the buffer, the
//   file discarded and let go (`bodyFile()` is nil), and the load goes on in memory. The file is
//   the caller's to keep.
// - The connection owns its handlers; the caller owns the connection. Destroying it cancels the
//   load. The hooks of a queue's operation refer to that operation weakly.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/TemporaryFile.h"
#include "platform/foundation/Value.h"
#include "platform/net/URLConnection.h"
#include "platform/net/URLRequest.h"
#include "platform/net/URLResponse.h"
#include "platform/ui/Application.h"

class JXKURLConnectionOperation_;

class JXKURLConnection : public ns::Object, public net::URLConnectionDelegate {
public:
    NS_CLASS_NAME(JXKURLConnection)
    using CompletionHandler = std::function<void(bool success, const std::optional<ns::Error>& error)>;
    using ResponseHandler = std::function<void(const std::shared_ptr<const net::URLResponse>& response)>;
    using ProgressHandler = std::function<void(const ns::Data& chunk, float progress)>;
    using RedirectHandler = std::function<std::optional<net::URLRequest>(
        const net::URLRequest& proposedRequest, const std::shared_ptr<const net::URLResponse>& redirectResponse)>;

    static std::shared_ptr<JXKURLConnection> initWithRequest(std::optional<net::URLRequest> request);
    JXKURLConnection() = default;
    explicit JXKURLConnection(std::optional<net::URLRequest> request) : request_(std::move(request)) {}
    ~JXKURLConnection() override;

    // May be replaced (for instance by a copy with extra headers) until `start`.
    const std::optional<net::URLRequest>& request() const { return request_; }
    void setRequest(std::optional<net::URLRequest> request) { request_ = std::move(request); }
    bool usesBuffer() const { return usesBuffer_; }
    void setUsesBuffer(bool usesBuffer) { usesBuffer_ = usesBuffer; }
    // Where the body goes instead of the buffer; nil (the default): the buffer, as `usesBuffer` says.
    const std::shared_ptr<ns::TemporaryFile>& bodyFile() const { return bodyFile_; }
    void setBodyFile(std::shared_ptr<ns::TemporaryFile> file, bool fallsBackToBuffer = false) {
        bodyFile_ = std::move(file);
        bodyFileFallsBack_ = fallsBackToBuffer;
    }
    // The last response of the current or last load; nil before one came.
    const std::shared_ptr<const net::URLResponse>& response() const { return response_; }
    bool runsInBackground() const { return runsInBackground_; }
    void setRunsInBackground(bool runsInBackground) { runsInBackground_ = runsInBackground; }
    // Bytes since the last response; the response's expected length, -1 when it gives none.
    std::int64_t receivedBytesCount() const { return receivedBytesCount_; }
    std::int64_t expectedBytesCount() const { return expectedBytesCount_; }
    const std::shared_ptr<ns::Object>& userInfo() const { return userInfo_; }
    void setUserInfo(std::shared_ptr<ns::Object> userInfo) { userInfo_ = std::move(userInfo); }

    const CompletionHandler& completionHandler() const { return completionHandler_; }
    void setCompletionHandler(CompletionHandler handler) { completionHandler_ = std::move(handler); }
    const ResponseHandler& responseHandler() const { return responseHandler_; }
    void setResponseHandler(ResponseHandler handler) { responseHandler_ = std::move(handler); }
    const ProgressHandler& progressHandler() const { return progressHandler_; }
    void setProgressHandler(ProgressHandler handler) { progressHandler_ = std::move(handler); }
    const RedirectHandler& redirectHandler() const { return redirectHandler_; }
    void setRedirectHandler(RedirectHandler handler) { redirectHandler_ = std::move(handler); }

    // False, doing nothing, while active or without a request; true once the load was made.
    bool start();
    // True when a load was stopped. Either way the queue operation's cancel hook runs and the
    // background task ends.
    bool cancel();
    bool isActive() const { return connection_ != nullptr; }
    // A copy of the buffer; nil when there is none.
    std::optional<ns::Data> bufferedData() const;

    // Loading-system events of the current load (events of an earlier load are ignored).
    std::optional<net::URLRequest> connectionWillSendRequest(net::URLConnection& connection, const net::URLRequest& request,
                                                             const std::shared_ptr<const net::URLResponse>& redirectResponse) override;
    void connectionDidReceiveResponse(net::URLConnection& connection, const std::shared_ptr<const net::URLResponse>& response) override;
    void connectionDidReceiveData(net::URLConnection& connection, const ns::Data& data) override;
    void connectionDidFinishLoading(net::URLConnection& connection) override;
    void connectionDidFailWithError(net::URLConnection& connection, const ns::Error& error) override;

protected:
    // Overridable steps of a load.
    virtual void didReceiveResponse(const std::shared_ptr<const net::URLResponse>& response);
    virtual void didReceiveData(const ns::Data& data);
    virtual std::optional<net::URLRequest> willSendRequest(const net::URLRequest& request,
                                                           const std::shared_ptr<const net::URLResponse>& redirectResponse);
    virtual void didFinishLoading();
    virtual void didFailWithError(const ns::Error& error);
    // The buffer steps: a new empty buffer (owned by the caller), appending a chunk, emptying.
    virtual std::unique_ptr<ns::Data> newEmptyBufferForResponse(const std::shared_ptr<const net::URLResponse>& response);
    virtual void appendReceivedData(const ns::Data& data, ns::Data& buffer);
    virtual void emptyBuffer(ns::Data& buffer);

private:
    friend class JXKURLConnectionOperation_;

    void end(bool success, const std::optional<ns::Error>& error);
    // Ends the load that its body file could not take (false), or, where the file falls back to the
    // buffer, moves the body there and answers true (`received`: the bytes the file should hold
    // before `chunk`, the one it refused, which goes to the buffer too).
    bool failWritingBody(const ns::Error& error, std::int64_t received = 0, const ns::Data* chunk = nullptr);
    void forgetConnection();
    void endBackgroundTask();

    std::optional<net::URLRequest> request_;
    bool usesBuffer_ = true;
    std::shared_ptr<ns::TemporaryFile> bodyFile_;
    bool bodyFileFallsBack_ = false;
    std::shared_ptr<const net::URLResponse> response_;
    bool runsInBackground_ = false;
    std::int64_t receivedBytesCount_ = 0;
    std::int64_t expectedBytesCount_ = -1;
    std::shared_ptr<ns::Object> userInfo_;
    CompletionHandler completionHandler_;
    ResponseHandler responseHandler_;
    ProgressHandler progressHandler_;
    RedirectHandler redirectHandler_;

    std::shared_ptr<net::URLConnection> connection_;
    std::unique_ptr<ns::Data> buffer_;
    ui::BackgroundTaskIdentifier backgroundTaskIdentifier_ = ui::kBackgroundTaskInvalid;
    CompletionHandler operationCompletionHandler_;
    std::function<void()> operationCancelHandler_;
    std::uint64_t operationHooksOwner_ = 0;  // the serial number of the operation that set the hooks
};
