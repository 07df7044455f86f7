// The working memory every decode shares: a decode waits for another to give its bytes back
// rather than both holding them, on the main thread too, gives up when its loader cancels it, and
// is refused only when no budget can hold it.
#include "platform/graphics/DecodingMemoryBudget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "platform/graphics/Image.h"
#include "tests/platform/graphics/ImageFixtures.h"
#include "testing/TestEnvironment.h"

namespace decoding_memory_budget_tests {
namespace {

using Budget = cg::DecodingMemoryBudget;
using Reserved = ns::Result<Budget::Reservation>;

constexpr auto kPatience = std::chrono::seconds(30);

class DecodingMemoryBudgetTests : public testing::TestEnvironment {
protected:
    DecodingMemoryBudgetTests() { EXPECT_TRUE(ns::RunLoop::isMainThread()); }

    // Waits (bounded) until `count` decodes wait for the budget.
    static bool waitersReach(const Budget& budget, int count) {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (budget.waiting() != count) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::yield();
        }
        return true;
    }
    // Waits (bounded) until `count` decodes wait for the budget or `future` has its answer: false
    // when the answer came first (or neither came).
    static bool waitersReachBefore(const Budget& budget, int count, const std::future<Reserved>& future) {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (budget.waiting() != count) {
            if (ready(future) || std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::yield();
        }
        return true;
    }
    static bool ready(const std::future<Reserved>& future) { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }
    // Expects the reservation or decode under way to give up, cancelled.
    template <class T>
    static void expectCancelled(std::future<ns::Result<T>>& future) {
        ASSERT_EQ(future.wait_for(kPatience), std::future_status::ready);
        auto result = future.get();
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().code(), cg::kImageErrorCancelled);
    }
};

TEST_F(DecodingMemoryBudgetTests, ADecodeWaitsForTheBytesAnotherHoldsAndGetsThemWhenItEnds) {
    Budget budget(100);
    auto first = std::async(std::launch::async, [&] { return budget.reserve(70, "first picture"); }).get();
    ASSERT_TRUE(first) << first.error().localizedDescription();
    // What is left is had at once, by any thread.
    auto small = budget.reserve(30, "small picture");
    ASSERT_TRUE(small);
    EXPECT_EQ(budget.reservedBytes(), 100u);
    small.value() = {};

    auto second = std::async(std::launch::async, [&] { return budget.reserve(50, "second picture"); });
    ASSERT_TRUE(waitersReach(budget, 1));
    EXPECT_FALSE(ready(second));
    first.value() = {};
    ASSERT_EQ(second.wait_for(kPatience), std::future_status::ready);
    auto got = second.get();
    ASSERT_TRUE(got) << got.error().localizedDescription();
    EXPECT_EQ(got->bytes(), 50u);
    EXPECT_EQ(budget.reservedBytes(), 50u);
    got.value() = {};
    EXPECT_EQ(budget.reservedBytes(), 0u);
}

TEST_F(DecodingMemoryBudgetTests, AWaitingDecodeGivesUpWhenCancelledAndTheMainThreadWaitsToo) {
    Budget budget(100);
    auto holder = budget.reserve(80, "held picture");
    ASSERT_TRUE(holder);

    cg::DecodingCancellation cancellation;
    auto waiting = std::async(std::launch::async, [&] { return budget.reserve(50, "waiting picture", &cancellation); });
    ASSERT_TRUE(waitersReach(budget, 1));
    cancellation.cancel();
    expectCancelled(waiting);
    EXPECT_EQ(budget.waiting(), 0);
    // Cancelled before it asks: refused at once, though the bytes are free.
    EXPECT_EQ(budget.reserve(10, "late picture", &cancellation).error().code(), cg::kImageErrorCancelled);

    // A picture decoded on the main thread (a photo saved to the library) waits for the decode
    // that holds the bytes, here let go on another thread, rather than being lost.
    auto release = std::async(std::launch::async, [&] {
        const bool waited = waitersReach(budget, 1);
        holder.value() = {};
        return waited;
    });
    auto onMain = budget.reserve(50, "picture on the main thread");
    EXPECT_TRUE(release.get());
    ASSERT_TRUE(onMain) << onMain.error().localizedDescription();
    EXPECT_EQ(budget.reservedBytes(), 50u);
}

// Waiters off the main thread are served in the order they asked: a small decode asking while a
// large one waits queues behind it though its bytes are free, so the large one is not starved by
// smaller ones coming and going; a waiter that gives up lets the next one through.
TEST_F(DecodingMemoryBudgetTests, WaitersAreServedFirstComeFirstServed) {
    Budget budget(100);
    auto holder = budget.reserve(30, "small picture");
    ASSERT_TRUE(holder);
    auto large = std::async(std::launch::async, [&] { return budget.reserve(80, "large picture"); });
    ASSERT_TRUE(waitersReach(budget, 1));
    auto small = std::async(std::launch::async, [&] { return budget.reserve(30, "later small picture"); });
    ASSERT_TRUE(waitersReachBefore(budget, 2, small)) << "the later small decode passed the large one waiting";

    holder.value() = {};
    ASSERT_EQ(large.wait_for(kPatience), std::future_status::ready);
    auto big = large.get();
    ASSERT_TRUE(big);
    ASSERT_TRUE(waitersReach(budget, 1));
    EXPECT_FALSE(ready(small)) << "80 + 30 do not fit";
    big.value() = {};
    ASSERT_EQ(small.wait_for(kPatience), std::future_status::ready);
    EXPECT_TRUE(small.get());
    EXPECT_EQ(budget.reservedBytes(), 0u);

    // The first in line cancelled: the one behind it, whose bytes are free, is served.
    auto held = budget.reserve(50, "held picture");
    ASSERT_TRUE(held);
    cg::DecodingCancellation cancellation;
    auto first = std::async(std::launch::async, [&] { return budget.reserve(60, "first in line", &cancellation); });
    ASSERT_TRUE(waitersReach(budget, 1));
    auto second = std::async(std::launch::async, [&] { return budget.reserve(40, "second in line"); });
    ASSERT_TRUE(waitersReachBefore(budget, 2, second));
    cancellation.cancel();
    expectCancelled(first);
    ASSERT_EQ(second.wait_for(kPatience), std::future_status::ready);
    EXPECT_TRUE(second.get());
}

// A flag's cancel wakes every decode of it that waits, also once another of its decodes got its
// bytes and left; a flag raised before a decode asks refuses it, even for no bytes (a cancelled
// load decodes nothing).
// A picture decoded on the main thread (a banner) waits for no decode that merely waits: with its
// bytes free it has them at once though a large photo waits for its own; without, it is served
// before the photo as soon as the decode that holds them ends. The photo is served once the main
// thread's decodes end. (Should the main thread queue behind the photo, a helper lets go of what is
// held, the photo's bytes too, so that the test ends and says so.)
TEST_F(DecodingMemoryBudgetTests, TheMainThreadWaitsOnlyForTheDecodesThatHoldTheBytes) {
    Budget budget(100);
    auto holder = budget.reserve(30, "small picture");
    ASSERT_TRUE(holder);
    auto photo = std::async(std::launch::async, [&] { return budget.reserve(80, "large photo"); });
    ASSERT_TRUE(waitersReach(budget, 1));
    std::atomic<bool> mainServed = false;
    // Once the main thread waits beside the photo, lets go of the first of `held`; should the main
    // thread still wait, of the others too and of the photo's bytes once it has them, so that the
    // test ends. How far it had to go: 0, nothing let go; 1, the first; 2, more.
    const auto helper = [&](std::vector<Budget::Reservation*> held) {
        return std::async(std::launch::async, [&, held] {
            while (!mainServed && budget.waiting() < 2) std::this_thread::yield();
            if (mainServed) return 0;
            *held[0] = {};
            const auto deadline = std::chrono::steady_clock::now() + kPatience;
            while (!mainServed && !ready(photo) && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
            if (mainServed) return 1;
            for (auto* reservation : held) *reservation = {};
            if (photo.wait_for(kPatience) == std::future_status::ready) auto served = photo.get();
            return 2;
        });
    };

    auto untouched = helper({&holder.value()});
    auto banner = budget.reserve(30, "banner on the main thread");
    mainServed = true;
    ASSERT_TRUE(banner) << banner.error().localizedDescription();
    ASSERT_EQ(untouched.get(), 0) << "the main thread waited behind the photo though its bytes were free";
    EXPECT_EQ(budget.reservedBytes(), 60u);
    EXPECT_FALSE(ready(photo));

    // 60 held and 50 asked: the main thread waits for the holder, and is served ahead of the photo.
    mainServed = false;
    auto released = helper({&holder.value(), &banner.value()});
    auto second = budget.reserve(50, "second banner on the main thread");
    mainServed = true;
    ASSERT_TRUE(second) << second.error().localizedDescription();
    ASSERT_EQ(released.get(), 1) << "the main thread waited behind the photo for the bytes it then had";
    EXPECT_FALSE(ready(photo));
    EXPECT_EQ(budget.reservedBytes(), 80u);

    banner.value() = {};
    second.value() = {};
    ASSERT_EQ(photo.wait_for(kPatience), std::future_status::ready);
    auto served = photo.get();
    ASSERT_TRUE(served);
    EXPECT_EQ(budget.reservedBytes(), 80u);
}

TEST_F(DecodingMemoryBudgetTests, ACancelWakesEveryWaiterOfItsFlagAndRefusesLaterAsks) {
    Budget budget(100);
    auto holder = budget.reserve(90, "held picture");
    ASSERT_TRUE(holder);
    cg::DecodingCancellation cancellation;
    auto first = std::async(std::launch::async, [&] { return budget.reserve(50, "first picture", &cancellation); });
    ASSERT_TRUE(waitersReach(budget, 1));
    auto second = std::async(std::launch::async, [&] { return budget.reserve(60, "second picture", &cancellation); });
    ASSERT_TRUE(waitersReach(budget, 2));
    auto third = std::async(std::launch::async, [&] { return budget.reserve(60, "third picture", &cancellation); });
    ASSERT_TRUE(waitersReach(budget, 3));
    holder.value() = {};
    ASSERT_EQ(first.wait_for(kPatience), std::future_status::ready);
    auto got = first.get();
    ASSERT_TRUE(got);
    ASSERT_TRUE(waitersReach(budget, 2));

    cancellation.cancel();
    expectCancelled(second);
    expectCancelled(third);
    EXPECT_EQ(budget.waiting(), 0);
    EXPECT_EQ(budget.reservedBytes(), 50u);

    for (std::uint64_t bytes : {0u, 10u}) {
        auto late = budget.reserve(bytes, "late picture", &cancellation);
        ASSERT_FALSE(late) << bytes;
        EXPECT_EQ(late.error().code(), cg::kImageErrorCancelled) << bytes;
    }
}

TEST_F(DecodingMemoryBudgetTests, OnlyWhatNoBudgetCanHoldIsRefusedAsTooLarge) {
    Budget budget(100);
    auto holder = budget.reserve(100, "whole budget");
    ASSERT_TRUE(holder);
    EXPECT_EQ(budget.reserve(0, "nothing").value().bytes(), 0u);
    auto tooLarge = budget.reserve(101, "picture of 9000 x 9000 pixels");
    ASSERT_FALSE(tooLarge);
    EXPECT_EQ(tooLarge.error().code(), cg::kImageErrorTooLarge);
    EXPECT_NE(tooLarge.error().localizedDescription().find("too large"), std::string::npos) << tooLarge.error().localizedDescription();
}

// Two progressive pictures decode one after the other: the second waits while the first (here,
// a reservation standing in for it) holds the shared budget, and its loader can stop it there.
TEST_F(DecodingMemoryBudgetTests, APictureDecodeWaitsForTheSharedBudgetAndStopsWhenItsLoaderCancels) {
    Budget& shared = Budget::shared();
    const ns::Data photo = fixtures::jpeg(2000, 1500, [](int, int) { return 0x336699u; }, {true, fixtures::JPEGLayout::Components::RGB, false});
    auto holder = std::async(std::launch::async, [&] { return shared.reserve(Budget::kSharedBytes - (1u << 20), "other picture"); }).get();
    ASSERT_TRUE(holder);

    auto decoded = std::async(std::launch::async, [&] { return cg::Image::decode(photo, 1); });
    ASSERT_TRUE(waitersReach(shared, 1));
    cg::DecodingCancellation cancellation;
    cg::ImageDecodingLimits cancellable;
    cancellable.cancellation = &cancellation;
    auto stopped = std::async(std::launch::async, [&] { return cg::Image::decode(photo, 1, cancellable); });
    ASSERT_TRUE(waitersReach(shared, 2));
    cancellation.cancel();
    expectCancelled(stopped);
    EXPECT_EQ(decoded.wait_for(std::chrono::seconds(0)), std::future_status::timeout);

    holder.value() = {};
    ASSERT_EQ(decoded.wait_for(kPatience), std::future_status::ready);
    auto image = decoded.get();
    ASSERT_TRUE(image) << image.error().localizedDescription();
    EXPECT_EQ(image.value()->pixelWidth(), 2000);
    EXPECT_EQ(shared.reservedBytes(), 0u);
}

}  // namespace
}  // namespace decoding_memory_budget_tests
