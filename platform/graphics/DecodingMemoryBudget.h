#pragma once
// cg::DecodingMemoryBudget: the memory picture decodes may hold beside the bitmaps they make (a
// progressive JPEG's coefficients, a whole bitmap decoded before it is reduced), shared by every
// decode of the process, so that two large decodes never hold theirs at once: a decode reserves
// its bytes before it allocates them and gives them back when it ends; one that finds them taken
// waits for the decodes that hold them to end. Waiters are served first come, first served: a
// decode that asks while others wait queues behind them even when its bytes are free, so that a
// large one is not passed over for ever by smaller ones coming and going. A decode on the main
// thread is the exception: it takes its bytes at once when they are free, or waits at the head of
// the queue, so that it waits only for the decodes that hold the bytes when it asks. That starves
// no waiter: the main thread asks for one decode at a time and holds its bytes only while that
// decode runs, so a waiter is passed over only for as long as the main thread keeps decoding,
// which would have frozen the screen first. A decode larger than the whole budget is refused.
//
// cg::DecodingCancellation: a flag a loader raises to stop the decodes it started; every decode of
// it that waits for the budget gives up as soon as it is raised, and one that asks afterwards (for
// any number of bytes, none included) is refused at once.
//
// Threads: any, the main thread too: the pictures decoded there (a team's icon, a banner, a photo
// saved to the library) wait for at most the decodes that hold the bytes, which run to their end
// on other threads; refusing them instead would lose the picture for good. A
// decode holding a reservation never waits for anything, so waiting cannot deadlock.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/Result.h"

namespace cg {

class DecodingMemoryBudget;

class DecodingCancellation {
public:
    DecodingCancellation() = default;
    DecodingCancellation(const DecodingCancellation&) = delete;
    DecodingCancellation& operator=(const DecodingCancellation&) = delete;

    // Raises the flag for good and wakes every decode of it that waits for the budget.
    void cancel();
    bool isCancelled() const;

private:
    friend class DecodingMemoryBudget;
    mutable std::mutex mutex_;
    bool cancelled_ = false;
    // The budget of each decode of this flag that waits now (one entry per decode).
    std::vector<DecodingMemoryBudget*> waitingOn_;
};

class DecodingMemoryBudget {
public:
    // Enough for the coefficients of any photo of 12 megapixels in 4:4:4 or 24 in 4:2:0 (a
    // 4032 x 3024 4:4:4 JPEG holds 70 MB of them).
    static constexpr std::uint64_t kSharedBytes = 72ull << 20;

    // The process's budget of kSharedBytes.
    static DecodingMemoryBudget& shared();

    explicit DecodingMemoryBudget(std::uint64_t totalBytes) : total_(totalBytes) {}
    DecodingMemoryBudget(const DecodingMemoryBudget&) = delete;
    DecodingMemoryBudget& operator=(const DecodingMemoryBudget&) = delete;

    // Bytes reserved until it is destroyed (or moved from and the target destroyed).
    class Reservation {
    public:
        Reservation() = default;
        Reservation(Reservation&& other) noexcept : budget_(other.budget_), bytes_(other.bytes_) { other.budget_ = nullptr; }
        Reservation& operator=(Reservation&& other) noexcept;
        ~Reservation() { release(); }
        std::uint64_t bytes() const { return budget_ ? bytes_ : 0; }

    private:
        friend class DecodingMemoryBudget;
        Reservation(DecodingMemoryBudget* budget, std::uint64_t bytes) : budget_(budget), bytes_(bytes) {}
        void release();
        DecodingMemoryBudget* budget_ = nullptr;
        std::uint64_t bytes_ = 0;
    };

    // Reserves `bytes` (0: an empty reservation at once), waiting while other decodes hold too
    // much or, off the main thread, asked before it. An error (cg::kImageErrorDomain) when `cancellation` is raised
    // before the bytes are had (cancelled: looked at first, whatever the bytes), when `bytes`
    // exceed the whole budget (too large; `what` describes the picture in the message).
    ns::Result<Reservation> reserve(std::uint64_t bytes, const std::string& what, const DecodingCancellation* cancellation = nullptr);

    std::uint64_t totalBytes() const { return total_; }
    std::uint64_t reservedBytes() const;
    // Decodes waiting for their bytes now.
    int waiting() const;

private:
    friend class DecodingCancellation;
    void giveBack(std::uint64_t bytes);
    void wake();

    const std::uint64_t total_;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    std::uint64_t reserved_ = 0;
    // The tickets of the decodes waiting, in the order they asked; the first is served next.
    std::deque<std::uint64_t> queue_;
    std::uint64_t nextTicket_ = 0;
};

}  // namespace cg
