#pragma once
// net::HTTPRequestOperation: an asynchronous operation that loads one request through a
// net::URLConnection and hands the outcome to a success block (with the body) or a failure block
// (with the error), both run on the main queue.
//
// Contract:
// - Success needs a finished load whose status (for an HTTP answer) is within 200-299. Any other
//   status fails with an error of `kHTTPClientErrorDomain` (code -1011, "HTTPStatusCode" in the
//   user info); failures of the load keep their NSURLErrorDomain error.
// - `cancel` (from any thread) stops the load; the failure block then gets NSURLErrorDomain -999,
//   also when the operation had not started yet or its success was not yet delivered: after
//   `cancel` no success block runs. Exactly one of the two blocks runs, once.
// - The download-progress block gets (bytes of this chunk, bytes so far, expected bytes or -1) on the
//   main thread as data arrives.
// - The operation may be started on any thread (its queue's); the load runs on the main run loop.
//   It finishes (freeing its queue slot) when the load ends, before the blocks run. While the load
//   runs it counts in the NetworkActivityIndicatorManager.
// - Blocks are released once they have run. The operation holds itself (through its queue or the
//   main run loop) until it has finished.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/foundation/Error.h"
#include "platform/foundation/Operation.h"
#include "platform/foundation/Value.h"
#include "platform/net/URLConnection.h"
#include "platform/net/URLRequest.h"
#include "platform/net/URLResponse.h"

namespace net {

inline constexpr const char* kHTTPClientErrorDomain = "HTTPClientErrorDomain";
inline constexpr const char* kHTTPStatusCodeErrorKey = "HTTPStatusCode";

class HTTPRequestOperation : public ns::Operation, public URLConnectionDelegate {
public:
    NS_CLASS_NAME(HTTPRequestOperation)
    using Success = std::function<void(HTTPRequestOperation& operation, const ns::Data& responseData)>;
    using Failure = std::function<void(HTTPRequestOperation& operation, const ns::Error& error)>;
    using DownloadProgress =
        std::function<void(std::uint64_t bytesRead, std::int64_t totalBytesRead, std::int64_t totalBytesExpectedToRead)>;

    explicit HTTPRequestOperation(URLRequest request);
    ~HTTPRequestOperation() override;

    const URLRequest& request() const { return request_; }
    // Main thread: the answer's response (nil before it, or for a failed load), body and error.
    std::shared_ptr<const HTTPURLResponse> response() const { return response_; }
    const ns::Data& responseData() const { return responseData_; }
    std::string responseString() const { return std::string(responseData_.begin(), responseData_.end()); }
    const std::optional<ns::Error>& error() const { return error_; }
    bool hasAcceptableStatusCode() const;

    // Set before the operation starts.
    void setCompletionBlockWithSuccess(Success success, Failure failure);
    void setDownloadProgressBlock(DownloadProgress progress);

    bool isAsynchronous() const override { return true; }
    void cancel() override;

    // URLConnectionDelegate (main thread).
    void connectionDidReceiveResponse(URLConnection&, const std::shared_ptr<const URLResponse>& response) override;
    void connectionDidReceiveData(URLConnection&, const ns::Data& data) override;
    void connectionDidFinishLoading(URLConnection&) override;
    void connectionDidFailWithError(URLConnection&, const ns::Error& error) override;

protected:
    void main() override;

private:
    void startOnMain();
    void cancelOnMain();
    // Ends the operation with its outcome (main thread, once) and queues the blocks.
    void conclude(std::optional<ns::Error> error);
    void runBlocks();

    URLRequest request_;
    std::shared_ptr<URLConnection> connection_;
    std::shared_ptr<const HTTPURLResponse> response_;
    ns::Data responseData_;
    std::optional<ns::Error> error_;
    Success success_;
    Failure failure_;
    DownloadProgress progress_;
    bool concluded_ = false;          // main thread
    bool countsAsActivity_ = false;   // main thread
    std::atomic<bool> cancelRequested_{false};
};

}  // namespace net
