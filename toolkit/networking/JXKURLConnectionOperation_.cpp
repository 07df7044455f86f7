#include "toolkit/networking/JXKURLConnectionOperation_.h"

#include <atomic>

#include "platform/foundation/RunLoop.h"

std::shared_ptr<JXKURLConnectionOperation_> JXKURLConnectionOperation_::initWithConnection(
    std::shared_ptr<JXKURLConnection> connection) {
    auto operation = std::make_shared<JXKURLConnectionOperation_>(std::move(connection));
    operation->setupHandlers_();
    return operation;
}

namespace {

std::atomic<std::uint64_t> nextSerialNumber{1};

}  // namespace

void JXKURLConnectionOperation_::clearHooks(JXKURLConnection& connection, std::uint64_t owner) {
    if (connection.operationHooksOwner_ != owner) return;
    connection.operationCancelHandler_ = nullptr;
    connection.operationCompletionHandler_ = nullptr;
    connection.operationHooksOwner_ = 0;
}

JXKURLConnectionOperation_::JXKURLConnectionOperation_(std::shared_ptr<JXKURLConnection> connection)
    : connection_(std::move(connection)), serialNumber_(nextSerialNumber++) {}

JXKURLConnectionOperation_::~JXKURLConnectionOperation_() {
    if (connection_) {
        // The connection belongs to the main thread; the queue may drop its operation on a worker.
        if (ns::RunLoop::isMainThread()) {
            clearHooks(*connection_, serialNumber_);
        } else {
            ns::RunLoop::main().perform([connection = connection_, owner = serialNumber_] { clearHooks(*connection, owner); });
        }
    }
    connectionWillStartHandler_ = nullptr;
    setCompletionBlock(nullptr);
}

void JXKURLConnectionOperation_::setupHandlers_() {
    if (!connection_) return;
    auto weak = weakAs<JXKURLConnectionOperation_>();
    connection_->operationHooksOwner_ = serialNumber_;
    connection_->operationCancelHandler_ = [weak] {
        if (auto operation = weak.lock()) operation->cancel();
    };
    connection_->operationCompletionHandler_ = [weak](bool, const std::optional<ns::Error>&) {
        if (auto operation = weak.lock()) operation->finish_();
    };
}

void JXKURLConnectionOperation_::main() {
    // Every connection of a queue loads on the main run loop.
    auto self = sharedAs<JXKURLConnectionOperation_>();
    ns::RunLoop::main().perform([self] { self->startOnMain(); });
}

void JXKURLConnectionOperation_::startOnMain() {
    if (isCancelled() || !connection_) {
        finish();
        return;
    }
    if (auto handler = connectionWillStartHandler_) handler();
    if (isCancelled()) {
        finish();
        return;
    }
    if (!connection_->start()) finish();
}

void JXKURLConnectionOperation_::cancel() {
    ns::Operation::cancel();
    auto self = sharedAs<JXKURLConnectionOperation_>();
    if (ns::RunLoop::isMainThread()) {
        cancelOnMain();
    } else {
        ns::RunLoop::main().perform([self] { self->cancelOnMain(); });
    }
}

void JXKURLConnectionOperation_::cancelOnMain() {
    if (connection_) {
        // Cleared first so that the connection does not cancel this operation again.
        connection_->operationCancelHandler_ = nullptr;
        connection_->cancel();
    }
    // A running operation frees its queue slot now; one not yet started finishes when it is started.
    if (isExecuting()) finish();
}
