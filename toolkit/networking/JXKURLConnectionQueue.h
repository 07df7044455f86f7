#pragma once
// JXKURLConnectionQueue: runs JXKURLConnections with a limit on how many load at once, and tells
// its owner through two handlers when a connection is about to start and when it has finished.
//
// Contract: main thread. Connections of a queue load on the main run loop; both handlers run on
// the main thread: will-start just before the load (it may cancel the connection, which then never
// loads), did-finish once per connection (cancelled true when it was cancelled, also before it
// started). The platform operation queue behind it is made on first use with its defaults (no
// limit, no name, not suspended). Work added is done even when the owner lets the queue go: the
// queue stays alive, with its handlers, until its queued and loading connections have finished
// (an owner that wants them stopped calls `cancelAllConnections`); then it is freed.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/foundation/OperationQueue.h"
#include "toolkit/networking/JXKURLConnection.h"

class JXKURLConnectionQueue : public ns::Object {
public:
    NS_CLASS_NAME(JXKURLConnectionQueue)
    using ConnectionWillStartHandler = std::function<void(const std::shared_ptr<JXKURLConnection>& connection)>;
    using ConnectionDidFinishHandler =
        std::function<void(const std::shared_ptr<JXKURLConnection>& connection, bool cancelled)>;

    JXKURLConnectionQueue() = default;
    ~JXKURLConnectionQueue() override;

    // False for a nil connection; true once its operation is queued.
    bool addConnection(const std::shared_ptr<JXKURLConnection>& connection);
    bool addConnections(const std::vector<std::shared_ptr<JXKURLConnection>>& connections);
    // The connections queued and loading, in the queue's order.
    std::vector<std::shared_ptr<JXKURLConnection>> connections() const;
    void cancelAllConnections();

    // Overridable steps that call the handlers when set.
    virtual void willStartConnection(const std::shared_ptr<JXKURLConnection>& connection);
    virtual void didFinishConnection(const std::shared_ptr<JXKURLConnection>& connection, bool cancelled);

    const ConnectionWillStartHandler& connectionWillStartHandler() const { return connectionWillStartHandler_; }
    virtual void setConnectionWillStartHandler(ConnectionWillStartHandler handler) {
        connectionWillStartHandler_ = std::move(handler);
    }
    const ConnectionDidFinishHandler& connectionDidFinishHandler() const { return connectionDidFinishHandler_; }
    virtual void setConnectionDidFinishHandler(ConnectionDidFinishHandler handler) {
        connectionDidFinishHandler_ = std::move(handler);
    }

    // Forwarded to the operation queue.
    int maximumConcurrentConnections() const;
    void setMaximumConcurrentConnections(int count);
    std::string name() const;
    void setName(std::string name);
    bool isSuspended() const;
    void setSuspended(bool suspended);

private:
    const std::shared_ptr<ns::OperationQueue>& queue() const;

    mutable std::shared_ptr<ns::OperationQueue> queue_;
    ConnectionWillStartHandler connectionWillStartHandler_;
    ConnectionDidFinishHandler connectionDidFinishHandler_;
};
