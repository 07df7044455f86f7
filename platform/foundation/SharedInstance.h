#pragma once
// ns::SharedInstance<T>: the holder of a process-wide instance made once on first use
// (`sharedInstance`, `sharedClient`, `standardUserDefaults`). Every holder registers a reset hook,
// so a test environment can drop all shared instances between tests (`resetSharedInstances`).
// Thread-safe: the first `get` makes the instance under a lock; later calls return it.
#include <functional>
#include <memory>
#include <mutex>

namespace ns {

// Registers a hook run by `resetSharedInstances` (in registration order).
void registerSharedInstanceReset(std::function<void()> reset);
// Drops every shared instance made through SharedInstance; the next `get` makes a new one.
void resetSharedInstances();

template <class T>
class SharedInstance {
public:
    SharedInstance() {
        registerSharedInstanceReset([this] {
            std::shared_ptr<T> old;
            {
                std::lock_guard lock(mutex_);
                old.swap(instance_);
            }
            // `old` is destroyed outside the lock: its destructor may touch other shared instances.
        });
    }
    SharedInstance(const SharedInstance&) = delete;
    SharedInstance& operator=(const SharedInstance&) = delete;

    template <class Make>
    std::shared_ptr<T> get(Make&& make) {
        std::lock_guard lock(mutex_);
        if (!instance_) instance_ = make();
        return instance_;
    }
    std::shared_ptr<T> get() {
        return get([] { return std::make_shared<T>(); });
    }
    // Replaces the instance (tests install fakes this way).
    void set(std::shared_ptr<T> instance) {
        std::lock_guard lock(mutex_);
        instance_ = std::move(instance);
    }

private:
    std::mutex mutex_;
    std::shared_ptr<T> instance_;
};

}  // namespace ns
