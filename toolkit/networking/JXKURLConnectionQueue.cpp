#include "toolkit/networking/JXKURLConnectionQueue.h"

#include "platform/dispatch/Queue.h"
#include "toolkit/networking/JXKURLConnectionOperation_.h"

namespace {

void endBackgroundTaskOf(JXKURLConnectionOperation_& operation) {
    const auto identifier = operation.backgroundTaskIdentifier();
    if (identifier == ui::kBackgroundTaskInvalid) return;
    operation.setBackgroundTaskIdentifier(ui::kBackgroundTaskInvalid);
    ui::Application::sharedApplication()->endBackgroundTask(identifier);
}

}  // namespace

JXKURLConnectionQueue::~JXKURLConnectionQueue() = default;

const std::shared_ptr<ns::OperationQueue>& JXKURLConnectionQueue::queue() const {
    if (!queue_) queue_ = std::make_shared<ns::OperationQueue>();
    return queue_;
}

bool JXKURLConnectionQueue::addConnection(const std::shared_ptr<JXKURLConnection>& connection) {
    if (!connection) return false;
    auto operation = JXKURLConnectionOperation_::initWithConnection(connection);
    // Queued and loading work finishes even when the owner lets the queue go: each operation's
    // blocks hold the queue until they have run, and are dropped then (the will-start handler by
    // itself, the completion block by the operation), so nothing is kept once the work is done.
    auto self = sharedAs<JXKURLConnectionQueue>();
    operation->setConnectionWillStartHandler([self, connection, weak = std::weak_ptr(operation)] {
        self->willStartConnection(connection);
        if (auto o = weak.lock()) o->setConnectionWillStartHandler(nullptr);
    });
    if (connection->runsInBackground()) {
        // Covers the wait in the queue too; the connection's own task covers only the load.
        auto weak = std::weak_ptr(operation);
        auto application = ui::Application::sharedApplication();
        operation->setBackgroundTaskIdentifier(application->beginBackgroundTask([weak] {
            auto o = weak.lock();
            if (!o) return;
            ui::Application::sharedApplication()->endBackgroundTask(o->backgroundTaskIdentifier());
            o->setBackgroundTaskIdentifier(ui::kBackgroundTaskInvalid);
        }));
    }
    // Runs on the thread that finishes the operation; the report goes to the main queue.
    operation->setCompletionBlock([self, connection, weak = std::weak_ptr(operation)] {
        auto o = weak.lock();
        const bool cancelled = o && o->isCancelled();
        dispatch::Queue::main()->async([self, connection, o, cancelled] {
            self->didFinishConnection(connection, cancelled);
            if (o) endBackgroundTaskOf(*o);
        });
    });
    queue()->addOperation(operation);
    return true;
}

bool JXKURLConnectionQueue::addConnections(const std::vector<std::shared_ptr<JXKURLConnection>>& connections) {
    bool added = true;
    for (const auto& connection : connections) added = addConnection(connection) && added;
    return added;
}

std::vector<std::shared_ptr<JXKURLConnection>> JXKURLConnectionQueue::connections() const {
    std::vector<std::shared_ptr<JXKURLConnection>> found;
    for (const auto& operation : queue()->operations()) {
        if (auto o = std::dynamic_pointer_cast<JXKURLConnectionOperation_>(operation); o && o->connection()) {
            found.push_back(o->connection());
        }
    }
    return found;
}

void JXKURLConnectionQueue::cancelAllConnections() { queue()->cancelAllOperations(); }

void JXKURLConnectionQueue::willStartConnection(const std::shared_ptr<JXKURLConnection>& connection) {
    if (auto handler = connectionWillStartHandler_) handler(connection);
}

void JXKURLConnectionQueue::didFinishConnection(const std::shared_ptr<JXKURLConnection>& connection, bool cancelled) {
    if (auto handler = connectionDidFinishHandler_) handler(connection, cancelled);
}

int JXKURLConnectionQueue::maximumConcurrentConnections() const { return queue()->maxConcurrentOperationCount(); }
void JXKURLConnectionQueue::setMaximumConcurrentConnections(int count) { queue()->setMaxConcurrentOperationCount(count); }
std::string JXKURLConnectionQueue::name() const { return queue()->name(); }
void JXKURLConnectionQueue::setName(std::string name) { queue()->setName(std::move(name)); }
bool JXKURLConnectionQueue::isSuspended() const { return queue()->isSuspended(); }
void JXKURLConnectionQueue::setSuspended(bool suspended) { queue()->setSuspended(suspended); }
