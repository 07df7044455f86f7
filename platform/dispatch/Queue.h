#pragma once
// dispatch::Queue: where a block runs. The main queue runs blocks on the main run loop; a labelled
// serial queue runs one block at a time in FIFO order; a width-N queue runs up to N at once,
// started in FIFO order; the global queue is a shared wide queue. Serial and wide queues run on
// the shared ns::WorkerPool.
//
// Kept from the original: main/serial/concurrent/global queues, async, sync, after, labels.
// Differs: `after` is driven by ns::Clock through the main run loop (the block is handed to its
// queue when the main loop fires it), so tests move a ManualClock instead of waiting. Left out:
// suspension, barriers, groups, target queues, priorities, queue-specific data.
//
// Contract:
// - All calls are thread-safe. A queue is shared_ptr-owned; blocks already queued keep its state
//   alive, so a queue dropped while work is pending still runs that work.
// - Every block queued on a serial or wide queue holds a ns::BackgroundActivity from `async` until
//   it has run, so RunLoop::runUntilIdle waits for it. Main-queue blocks are the run loop's own.
// - `sync` returns after the block ran. On the main queue from the main thread it runs inline; on
//   the main queue from another thread it waits for the main loop to run it (and returns without
//   running it when the loop is reset and drops it). `sync` on a serial queue from a block of that
//   same queue would deadlock and fails loudly instead.
#include <functional>
#include <memory>
#include <string>

namespace dispatch {

class Queue : public std::enable_shared_from_this<Queue> {
public:
    static std::shared_ptr<Queue> main();
    static std::shared_ptr<Queue> makeSerial(std::string label);
    // `width` >= 1 blocks at once.
    static std::shared_ptr<Queue> makeConcurrent(std::string label, int width);
    static std::shared_ptr<Queue> global();

    void async(std::function<void()> block);
    void sync(const std::function<void()>& block);
    // Queues `block` here once ns::Clock has moved `seconds` on (0 or less: at the main loop's next pass).
    void after(double seconds, std::function<void()> block);

    const std::string& label() const;
    int width() const;
    bool isMain() const;
    // True while the calling thread runs a block of this queue (for the main queue: on the main thread).
    bool isCurrent() const;

    struct State;
    explicit Queue(std::shared_ptr<State> state) : state_(std::move(state)) {}

private:
    static void enqueue(const std::shared_ptr<State>& state, std::function<void()> block);
    std::shared_ptr<State> state_;
};

}  // namespace dispatch
