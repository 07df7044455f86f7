#pragma once
// JXKURLConnectionOperation_: the connection queue's private operation that carries one
// JXKURLConnection through the platform's operation queue. It is asynchronous: the queue starts it
// on a worker, it moves to the main thread, asks its will-start handler, starts the connection and
// stays executing until the connection ends, fails or is cancelled.
//
// Contract: the operation owns its connection; the connection's hooks refer to the operation
// weakly and are cleared when the operation is destroyed. `cancel` may be called from any thread;
// the connection is only touched on the main thread. A connection that cannot start (no request,
// already loading) finishes the operation at once, so the queue's next connection runs.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/foundation/Operation.h"
#include "platform/ui/Application.h"
#include "toolkit/networking/JXKURLConnection.h"

class JXKURLConnectionOperation_ final : public ns::Operation {
public:
    NS_CLASS_NAME(JXKURLConnectionOperation_)

    static std::shared_ptr<JXKURLConnectionOperation_> initWithConnection(std::shared_ptr<JXKURLConnection> connection);
    explicit JXKURLConnectionOperation_(std::shared_ptr<JXKURLConnection> connection = nullptr);
    ~JXKURLConnectionOperation_() override;

    const std::shared_ptr<JXKURLConnection>& connection() const { return connection_; }
    // Called once on the main thread just before the connection starts (it may cancel it).
    void setConnectionWillStartHandler(std::function<void()> handler) { connectionWillStartHandler_ = std::move(handler); }
    ui::BackgroundTaskIdentifier backgroundTaskIdentifier() const { return backgroundTaskIdentifier_; }
    void setBackgroundTaskIdentifier(ui::BackgroundTaskIdentifier identifier) { backgroundTaskIdentifier_ = identifier; }

    bool isAsynchronous() const override { return true; }
    void cancel() override;

    // Ties the connection's cancel and completion hooks to this operation.
    void setupHandlers_();
    void finish_() { finish(); }

protected:
    void main() override;

private:
    // Clears the connection's hooks unless a later operation has set its own meanwhile.
    static void clearHooks(JXKURLConnection& connection, std::uint64_t owner);
    void startOnMain();
    void cancelOnMain();

    std::shared_ptr<JXKURLConnection> connection_;
    const std::uint64_t serialNumber_;
    std::function<void()> connectionWillStartHandler_;
    ui::BackgroundTaskIdentifier backgroundTaskIdentifier_ = ui::kBackgroundTaskInvalid;
};
