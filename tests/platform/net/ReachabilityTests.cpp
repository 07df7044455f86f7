/*
 * Checks when reachability watchers post a change and what they answer when asked, first under a
 * simulated status and then with the system's network. The fixture turns each notification into a
 * pair of host name and status, and the tests run the main loop until idle before they compare the
 * list.
 */
#include "platform/net/Reachability.h"

#include <gtest/gtest.h>

#include "platform/foundation/NotificationCenter.h"
#include "testing/MainLoop.h"
#include "tests/platform/net/NetTestSupport.h"

namespace reachability_tests {
namespace {

using net::NetworkStatus;
using net::Reachability;

class ReachabilityTest : public nettest::NetTest {
protected:
    ReachabilityTest() {
        // The null object leaves the sender open: the watchers are made later, inside the tests,
        // and are told apart by host name.
        token_ = ns::NotificationCenter::defaultCenter()->addObserver(
            net::kReachabilityChangedNotification, nullptr, [this](const ns::Notification& n) {
                auto sender = std::dynamic_pointer_cast<Reachability>(n.object);
                ASSERT_TRUE(sender);
                // The status is read from the sender on arrival, so a pair holds what an observer
                // sees at that moment.
                posts.emplace_back(sender->hostName(), sender->currentReachabilityStatus());
            });
    }
    // The switch is static and outlives the fixture; resetting it here works even when an ASSERT
    // ends the test early.
    ~ReachabilityTest() override { net::Reachability::setUsesSystemNetwork(false); }

    std::vector<std::pair<std::string, NetworkStatus>> posts;
    ns::ObserverToken token_;
};

TEST_F(ReachabilityTest, TheSimulatedStatusPostsForRunningWatchersWhoseStatusChanges) {
    auto running = Reachability::reachabilityWithHostName("feeds.example.test");
    auto stopped = Reachability::reachabilityWithHostName("other.example.test");
    EXPECT_TRUE(running->startNotifier());
    EXPECT_EQ(running->currentReachabilityStatus(), NetworkStatus::ReachableViaWiFi);

    Reachability::setSimulatedStatus(NetworkStatus::NotReachable);
    EXPECT_EQ(running->currentReachabilityStatus(), NetworkStatus::NotReachable);
    // A watcher that was never started still answers with the current status; it just posts
    // nothing, as the list below shows.
    EXPECT_EQ(stopped->currentReachabilityStatus(), NetworkStatus::NotReachable);
    EXPECT_FALSE(Reachability::isNetworkReachable());
    ASSERT_TRUE(runUntilIdle());
    using Post = std::pair<std::string, NetworkStatus>;
    EXPECT_EQ(posts, (std::vector<Post>{{"feeds.example.test", NetworkStatus::NotReachable}}));

    Reachability::setSimulatedStatus(NetworkStatus::NotReachable);  // no change, no post
    running->stopNotifier();
    Reachability::setSimulatedStatus(NetworkStatus::ReachableViaWiFi);  // stopped: no post
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(posts.size(), 1u);
    EXPECT_TRUE(running->isReachable());
    EXPECT_TRUE(Reachability::isNetworkReachable());
}

TEST_F(ReachabilityTest, TheSystemBackendFindsWhetherAHostIsRoutable) {
    Reachability::setUsesSystemNetwork(true);
    // Numeric hosts: nothing is looked up and a UDP connect sends nothing.
    auto loopback = Reachability::reachabilityWithHostName("127.0.0.1");
    auto broadcast = Reachability::reachabilityWithHostName("255.255.255.255");
    // Before its start a watcher of the system backend says NotReachable. Finding loopback
    // routable is therefore a change and is posted, while broadcast keeps its first status and
    // posts nothing.
    EXPECT_EQ(loopback->currentReachabilityStatus(), NetworkStatus::NotReachable);
    loopback->startNotifier();
    broadcast->startNotifier();
    ASSERT_TRUE(testing::runMainLoopUntil([&] { return loopback->isReachable(); }));
    ASSERT_TRUE(runUntilIdle());
    using Post = std::pair<std::string, NetworkStatus>;
    EXPECT_EQ(posts, (std::vector<Post>{{"127.0.0.1", NetworkStatus::ReachableViaWiFi}}));
    EXPECT_FALSE(broadcast->isReachable());
    // One running watcher that cannot reach its host is enough to wait for a change.
    EXPECT_FALSE(Reachability::isNetworkReachable());
    // Once stopped, broadcast no longer counts against the overall answer, which turns true with
    // loopback alone.
    broadcast->stopNotifier();
    EXPECT_TRUE(Reachability::isNetworkReachable());
    loopback->stopNotifier();
}

}  // namespace
}  // namespace reachability_tests
