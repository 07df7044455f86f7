/*
 * Checks who gets a posted notification, in what order, and how long an observer lasts.
 * Registering returns a token that owns the registration: destroying or resetting it removes the
 * observer, so the tests keep their tokens in variables. Posting calls the matching blocks before
 * it returns, which is why the expectations can follow the post directly. The later tests change
 * observers during a post, outlive the center and use several threads.
 */
#include "platform/foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace notification_center_tests {
namespace {

using ns::Notification;
using ns::NotificationCenter;
using ns::ObserverToken;

struct Recorder {
    std::vector<std::string> calls;
    // The block keeps a pointer to this recorder, so the recorder must outlive the posts that
    // reach it.
    NotificationCenter::Block record(std::string label) {
        return [this, label](const Notification& notification) { calls.push_back(label + ":" + notification.name); };
    }
};

TEST(NotificationCenter, NameAndObjectFiltersWithNilMatchingAny) {
    NotificationCenter center;
    auto sender = std::make_shared<ns::Object>();
    auto other = std::make_shared<ns::Object>();
    Recorder recorder;
    auto byBoth = center.addObserver("Updated", sender, recorder.record("both"));
    auto byName = center.addObserver("Updated", nullptr, recorder.record("name"));
    auto byObject = center.addObserver(std::nullopt, sender, recorder.record("object"));
    auto everything = center.addObserver(std::nullopt, nullptr, recorder.record("any"));

    struct Case {
        const char* name;
        std::shared_ptr<ns::Object> object;
        std::vector<std::string> expected;
    };
    // Each case posts once and lists the matching observers in registration order. With no sender
    // posted, the filters that name a sender stay silent: Updated with null reaches name and any.
    const Case cases[] = {
        {"Updated", sender, {"both:Updated", "name:Updated", "object:Updated", "any:Updated"}},
        {"Updated", other, {"name:Updated", "any:Updated"}},
        {"Updated", nullptr, {"name:Updated", "any:Updated"}},
        {"Other", sender, {"object:Other", "any:Other"}},
        {"Other", nullptr, {"any:Other"}},
    };
    for (const auto& c : cases) {
        recorder.calls.clear();
        center.post(c.name, c.object);
        EXPECT_EQ(recorder.calls, c.expected) << c.name;
    }
}

TEST(NotificationCenter, DeliversObjectAndUserInfoInRegistrationOrder) {
    NotificationCenter center;
    auto sender = std::make_shared<ns::Object>();
    std::vector<int> order;
    ns::Value reason;
    std::vector<ObserverToken> tokens;
    for (int i = 0; i < 5; ++i) {
        // The index is captured by value because the loop variable is gone by the time the block
        // runs; the rest is captured by reference.
        tokens.push_back(center.addObserver("Load", nullptr, [&, i](const Notification& notification) {
            order.push_back(i);
            EXPECT_EQ(notification.object, sender);
            reason = notification.userInfo.at("reason");
        }));
    }
    center.post("Load", sender, {{"reason", ns::Value(4)}});
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(reason, ns::Value(4));
}

TEST(NotificationCenter, TokensRemoveTheirObserverWhenDestroyedOrReset) {
    NotificationCenter center;
    int calls = 0;
    {
        auto token = center.addObserver("N", nullptr, [&](const Notification&) { ++calls; });
        // Moving hands the registration over, so the post counts once and leaving the scope
        // removes the observer once.
        ObserverToken moved = std::move(token);
        center.post("N");
        EXPECT_TRUE(moved.isActive());
        EXPECT_FALSE(token.isActive());
    }
    center.post("N");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(center.observerCount(), 0u);

    auto token = center.addObserver("N", nullptr, [&](const Notification&) { ++calls; });
    token.reset();
    token.reset();
    center.post("N");
    EXPECT_EQ(calls, 1);
}

TEST(NotificationCenter, ObserversChangedDuringAPostTakeEffectSafely) {
    NotificationCenter center;
    std::vector<std::string> calls;
    // The tokens are declared before the blocks so that the first block can capture and change
    // those assigned later.
    ObserverToken first, second, third, added;
    first = center.addObserver("N", nullptr, [&](const Notification&) {
        calls.push_back("first");
        first.reset();   // removes itself while running
        third.reset();   // removes an observer still to be called
        added = center.addObserver("N", nullptr, [&](const Notification&) { calls.push_back("added"); });
    });
    second = center.addObserver("N", nullptr, [&](const Notification&) { calls.push_back("second"); });
    third = center.addObserver("N", nullptr, [&](const Notification&) { calls.push_back("third"); });

    center.post("N");
    // The first block removed third before its turn, and the observer added during the post waits
    // for the next one.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    calls.clear();
    center.post("N");
    EXPECT_EQ(calls, (std::vector<std::string>{"second", "added"}));
}

TEST(NotificationCenter, AnObserverMayPostFromItsBlock) {
    NotificationCenter center;
    std::vector<std::string> calls;
    auto outer = center.addObserver("Outer", nullptr, [&](const Notification&) {
        calls.push_back("outer");
        // If the center held a plain lock while calling blocks, this nested post would block
        // itself.
        center.post("Inner");
    });
    auto inner = center.addObserver("Inner", nullptr, [&](const Notification&) { calls.push_back("inner"); });
    center.post("Outer");
    EXPECT_EQ(calls, (std::vector<std::string>{"outer", "inner"}));
}

TEST(NotificationCenter, TheObjectFilterNeitherKeepsItsObjectAliveNorMatchesASuccessor) {
    NotificationCenter center;
    int calls = 0;
    auto sender = std::make_shared<ns::Object>();
    std::weak_ptr<ns::Object> watched = sender;
    auto token = center.addObserver("N", sender, [&](const Notification&) { ++calls; });
    // The test gives up its only strong reference; an expired weak pointer then shows that the
    // center holds none.
    sender.reset();
    EXPECT_TRUE(watched.expired());
    // A new object, possibly at the same address, is another sender.
    for (int i = 0; i < 8; ++i) center.post("N", std::make_shared<ns::Object>());
    EXPECT_EQ(calls, 0);
}

TEST(NotificationCenter, ATokenMayOutliveItsCenter) {
    ObserverToken token;
    {
        NotificationCenter center;
        token = center.addObserver("N", nullptr, [](const Notification&) {});
    }
    // The token's center is already destroyed here, so the reset must not reach into it.
    token.reset();
    SUCCEED();
}

TEST(NotificationCenter, RegistrationAndPostingFromSeveralThreads) {
    NotificationCenter center;
    std::atomic<int> delivered{0};
    auto steady = center.addObserver("N", nullptr, [&](const Notification&) { ++delivered; });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            // Each thread adds a short-lived observer, posts, and drops the token at the end of
            // the pass, so registration and removal can overlap with posting in the other threads.
            for (int i = 0; i < 200; ++i) {
                auto token = center.addObserver("N", nullptr, [](const Notification&) {});
                center.post("N");
            }
        });
    }
    for (auto& thread : threads) thread.join();
    // 4 threads times 200 posts, each reaching the steady observer once; the short-lived observers
    // are gone by now, which leaves one.
    EXPECT_EQ(delivered.load(), 800);
    EXPECT_EQ(center.observerCount(), 1u);
}

TEST(NotificationCenter, TheDefaultCenterIsShared) {
    EXPECT_EQ(NotificationCenter::defaultCenter(), NotificationCenter::defaultCenter());
}

}  // namespace
}  // namespace notification_center_tests
