#include "platform/graphics/DecodingMemoryBudget.h"

#include <algorithm>

#include "platform/graphics/ImageInternal.h"

namespace cg {

void DecodingCancellation::cancel() {
    DecodingMemoryBudget* budget = nullptr;
    {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
        budget = waitingOn_;
    }
    if (budget) budget->wake();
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
    if (bytes == 0) return Reservation();
    if (bytes > total_) {
        return detail::imageError(kImageErrorTooLarge, "The picture is too large: the " + what + " needs " +
                                                           std::to_string(bytes >> 20) + " MB to decode, more than the " +
                                                           std::to_string(total_ >> 20) + " MB any picture may take.");
    }
    auto cancelled = [cancellation] { return cancellation && cancellation->isCancelled(); };
    auto* waitingOn = cancellation ? const_cast<DecodingCancellation*>(cancellation) : nullptr;
    std::unique_lock lock(mutex_);
    if (reserved_ + bytes > total_) {
        ++waiting_;
        if (waitingOn) {
            std::lock_guard flag(waitingOn->mutex_);
            waitingOn->waitingOn_ = this;
        }
        released_.wait(lock, [&] { return reserved_ + bytes <= total_ || cancelled(); });
        if (waitingOn) {
            std::lock_guard flag(waitingOn->mutex_);
            waitingOn->waitingOn_ = nullptr;
        }
        --waiting_;
    }
    if (cancelled()) return detail::imageError(kImageErrorCancelled, "The decode of the " + what + " was cancelled.");
    reserved_ += bytes;
    return Reservation(this, bytes);
}

std::uint64_t DecodingMemoryBudget::reservedBytes() const {
    std::lock_guard lock(mutex_);
    return reserved_;
}

int DecodingMemoryBudget::waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_;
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
