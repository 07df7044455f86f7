#pragma once
// dispatch::once: runs a block once per flag for the life of the program, whatever the thread;
// callers that arrive while it runs wait for it. A flag is a static or a member that outlives
// every caller.
#include <mutex>
#include <utility>

namespace dispatch {

class OnceFlag {
public:
    OnceFlag() = default;
    OnceFlag(const OnceFlag&) = delete;
    OnceFlag& operator=(const OnceFlag&) = delete;

private:
    template <class F>
    friend void once(OnceFlag& flag, F&& block);
    std::once_flag flag_;
};

template <class F>
void once(OnceFlag& flag, F&& block) {
    std::call_once(flag.flag_, std::forward<F>(block));
}

}  // namespace dispatch
