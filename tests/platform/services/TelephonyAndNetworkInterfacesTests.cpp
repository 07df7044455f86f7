/*
 * Checks three platform services through their simulated states and the test clock. Carrier and
 * interface list are set through static functions, so whatever a test sets is seen by the whole
 * process until it is reset. The progress overlay is driven by advance(), which moves time without
 * waiting.
 */
#include <gtest/gtest.h>

#include "platform/foundation/SharedInstance.h"
#include "platform/services/NetworkInterfaces.h"
#include "platform/services/ProgressHUD.h"
#include "platform/services/TelephonyNetworkInfo.h"
#include "testing/TestEnvironment.h"

namespace telephony_and_network_interfaces_tests {
namespace {

class ServicesStandInTest : public testing::TestEnvironment {};

TEST_F(ServicesStandInTest, CarrierIsNilUntilSetAndResetWithTheSharedInstances) {
    svc::TelephonyNetworkInfo info;
    EXPECT_FALSE(info.subscriberCellularProvider());
    // Set after info was created and still seen by it: the carrier is looked up at each call, not
    // kept from construction.
    svc::TelephonyNetworkInfo::setSimulatedCarrier(std::make_shared<svc::Carrier>("Demo", "222", "10"));
    ASSERT_TRUE(info.subscriberCellularProvider());
    EXPECT_EQ(info.subscriberCellularProvider()->mobileCountryCode(), "222");
    ns::resetSharedInstances();
    EXPECT_FALSE(info.subscriberCellularProvider());
}

TEST_F(ServicesStandInTest, TheRealInterfaceListHasTheLoopbackAddress) {
    auto addresses = svc::NetworkInterfaces::IPv4Addresses();
    ASSERT_TRUE(addresses);
    bool loopback = false;
    for (const auto& entry : *addresses) loopback |= entry.isLoopback && entry.address == "127.0.0.1";
    EXPECT_TRUE(loopback);
    EXPECT_FALSE(svc::NetworkInterfaces::machineIdentifier().empty());

    svc::NetworkInterfaces::setSimulatedInterfaces(std::vector<svc::InterfaceAddress>{{"en0", "10.0.0.2", false}});
    EXPECT_EQ(svc::NetworkInterfaces::IPv4Addresses()->size(), 1u);
    // A failed listing must come back as an error, not as an empty list; nullopt afterwards
    // returns to the machine's real interfaces.
    svc::NetworkInterfaces::setSimulatedInterfaces(ns::Error::withDescription("NSPOSIXErrorDomain", 24, "Too many open files"));
    EXPECT_FALSE(svc::NetworkInterfaces::IPv4Addresses());
    svc::NetworkInterfaces::setSimulatedInterfaces(std::nullopt);
    EXPECT_TRUE(svc::NetworkInterfaces::IPv4Addresses());
}

TEST_F(ServicesStandInTest, ProgressOverlayStaysItsMinimumTime) {
    auto host = std::make_shared<ui::View>(cg::Rect{0, 0, 320, 480});
    auto hud = std::make_shared<svc::ProgressHUD>(host);
    host->addSubview(hud);
    hud->setMinShowTime(1.5);
    hud->show(true);
    EXPECT_FALSE(hud->isHidden());
    advance(0.5);
    // Asked to hide at 0.5, the overlay must stay until 1.5. It is still there at 0.5 + 0.9 = 1.4
    // and gone after another 0.1.
    hud->hide(true);
    EXPECT_TRUE(hud->isShowing());
    advance(0.9);
    EXPECT_FALSE(hud->isHidden());
    advance(0.1);
    EXPECT_TRUE(hud->isHidden());
    EXPECT_FALSE(hud->isShowing());
    hud->show(false);
    advance(2);
    // Two seconds exceed the minimum, so this hide takes effect at once.
    hud->hide(false);
    EXPECT_TRUE(hud->isHidden());
}

}  // namespace
}  // namespace telephony_and_network_interfaces_tests
