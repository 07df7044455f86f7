#include "platform/graphics/DecodingMemoryBudget.h"

#include <algorithm>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/ImageInternal.h"

namespace cg {

void DecodingCancellation::cancel() {
    std::vector<DecodingMemoryBudget*> budgets;
    {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
        budgets = waitingOn_;
    }
    std::sort(budgets.begin(), budgets.end());
    budgets.erase(std::unique(budgets.begin(), budgets.end()), budgets.end());
    // Budgets outlive the decodes that wait on them (the shared one is never destroyed); a waiter
    // leaves the list under its budget's lock, which wake takes, so no wake is lost.
    for (auto* budget : budgets) budget->wake();
}

bool DecodingCancellation::isCancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

DecodingMemoryBudget& DecodingMemoryBudget::shared() {
    // Never destroyed: a decode may still end on another thread while the process exits.
    static auto* budget = new DecodingMemoryBudget(kSharedBytes);
    return *budget;
}

DecodingMemoryBudget::Reservation& DecodingMemoryBudget::Reservation::operator=(Reservation&& other) noexcept {
    if (this != &other) {
        release();
        budget_ = std::exchange(other.budget_, nullptr);
        bytes_ = other.bytes_;
    }
    return *this;
}

void DecodingMemoryBudget::Reservation::release() {
    if (auto* budget = std::exchange(budget_, nullptr)) budget->giveBack(bytes_);
}

ns::Result<DecodingMemoryBudget::Reservation> DecodingMemoryBudget::reserve(std::uint64_t bytes, const std::string& what,
                                                                          const DecodingCancellation* cancellation) {
    auto cancelled = [cancellation] { return cancellation && cancellation->isCancelled(); };
    const auto cancelledError = [&what] {
        return detail::imageError(kImageErrorCancelled, "The decode of the " + what + " was cancelled.");
    };
    if (cancelled()) return cancelledError();
    if (bytes == 0) return Reservation();
    if (bytes > total_) {
        return detail::imageError(kImageErrorTooLarge, "The picture is too large: the " + what + " needs " +
                                                           std::to_string(bytes >> 20) + " MB to decode, more than the " +
                                                           std::to_string(total_ >> 20) + " MB any picture may take.");
    }
    auto* flag = const_cast<DecodingCancellation*>(cancellation);
    // The main thread is one thread, asking for one decode at a time: it goes first, so that it
    // waits for the decodes that hold the bytes and never for those that wait.
    const bool first = ns::RunLoop::isMainThread();
    std::unique_lock lock(mutex_);
    if ((!first && !queue_.empty()) || reserved_ + bytes > total_) {
        const std::uint64_t ticket = nextTicket_++;
        if (first) queue_.push_front(ticket);
        else queue_.push_back(ticket);
        if (flag) {
            std::lock_guard flagLock(flag->mutex_);
            flag->waitingOn_.push_back(this);
        }
        released_.wait(lock, [&] { return (queue_.front() == ticket && reserved_ + bytes <= total_) || cancelled(); });
        if (flag) {
            std::lock_guard flagLock(flag->mutex_);
            flag->waitingOn_.erase(std::find(flag->waitingOn_.begin(), flag->waitingOn_.end(), this));
        }
        const bool served = queue_.front() == ticket;
        queue_.erase(std::find(queue_.begin(), queue_.end(), ticket));
        // The next in line may be served now: the bytes left, or the place this one gives up.
        if (served && !queue_.empty()) released_.notify_all();
    }
    if (cancelled()) return cancelledError();
    reserved_ += bytes;
    return Reservation(this, bytes);
}

std::uint64_t DecodingMemoryBudget::reservedBytes() const {
    std::lock_guard lock(mutex_);
    return reserved_;
}

int DecodingMemoryBudget::waiting() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(queue_.size());
}

void DecodingMemoryBudget::giveBack(std::uint64_t bytes) {
    {
        std::lock_guard lock(mutex_);
        reserved_ -= std::min(bytes, reserved_);
    }
    released_.notify_all();
}

void DecodingMemoryBudget::wake() {
    // Taking the lock orders the wake after a waiter's check of its flag.
    { std::lock_guard lock(mutex_); }
    released_.notify_all();
}

}  // namespace cg
