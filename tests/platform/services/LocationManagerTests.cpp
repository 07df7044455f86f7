/*
 * Feeds location managers with simulated fixes and errors and checks what their delegate hears.
 * Static calls on the manager class play the device: they send a fix or an error, switch the
 * services off, or set a position. Sent fixes and errors arrive within the call, while a known
 * device position comes only after the queue runs. A recorder turns each callback into a short
 * string, so order and count can be compared at once.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Date.h"
#include "platform/services/LocationManager.h"
#include "testing/TestEnvironment.h"

namespace location_manager_tests {

using namespace svc;

namespace {

// The latitude is cut to a whole number, so 41.001 would also read "fix 41"; " after" marks a fix
// that came with an earlier one.
struct Recorder : LocationManagerDelegate {
    std::vector<std::string> log;
    void locationManagerDidUpdateToLocation(LocationManager&, const std::shared_ptr<Location>& l,
                                            const std::shared_ptr<Location>& old) override {
        log.push_back("fix " + std::to_string(static_cast<int>(l->coordinate().latitude)) + (old ? " after" : ""));
    }
    void locationManagerDidFailWithError(LocationManager&, const ns::Error& e) override {
        log.push_back("error " + std::to_string(e.code()));
    }
};

class LocationManagerTests : public testing::TestEnvironment {};

// The longitude stays the same by default, so distances between fixes depend on latitude alone.
std::shared_ptr<Location> fixAt(double latitude, double longitude = 12) {
    return std::make_shared<Location>(Coordinate2D{latitude, longitude}, 100, ns::Date::now());
}

TEST_F(LocationManagerTests, FixesReachUpdatingManagersBeyondTheDistanceFilter) {
    auto recorder = std::make_shared<Recorder>();
    auto manager = std::make_shared<LocationManager>();
    manager->setDelegate(recorder);
    // 500 m lies between the two moves below: 0.001 degree of latitude is about 111 m and is held
    // back, four degrees are over 400 km and pass.
    manager->setDistanceFilter(500);
    LocationManager::sendLocation(fixAt(41));  // not updating yet
    manager->startUpdatingLocation();
    EXPECT_EQ(LocationManager::updatingManagerCount(), 1u);
    LocationManager::sendLocation(fixAt(41));
    LocationManager::sendLocation(std::make_shared<Location>(Coordinate2D{41.001, 12}, 100, ns::Date::now()));  // ~111 m
    LocationManager::sendLocation(fixAt(45));
    LocationManager::sendError(ns::Error(kLocationErrorDomain, kLocationErrorLocationUnknown));
    manager->stopUpdatingLocation();
    LocationManager::sendLocation(fixAt(50));
    // The first fix has no " after", so the one sent before the start was not even remembered as
    // the old location.
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"fix 41", "fix 45 after", "error 0"}));
    // Neither the error nor the fix sent after the stop replaced the last one delivered.
    EXPECT_EQ(manager->location()->coordinate().latitude, 45);
}

TEST_F(LocationManagerTests, ServicesSwitchedOffGiveTheDeniedErrorAtStart) {
    auto recorder = std::make_shared<Recorder>();
    auto manager = std::make_shared<LocationManager>();
    manager->setDelegate(recorder);
    LocationManager::setLocationServicesEnabled(false);
    // The error comes within this call, with no run of the queue, and the manager does not count
    // as updating.
    manager->startUpdatingLocation();
    EXPECT_FALSE(manager->isUpdatingLocation());
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"error 1"}));
}

}  // namespace

namespace {

TEST_F(LocationManagerTests, ADeviceThatKnowsItsPositionSendsItAtEachStart) {
    auto recorder = std::make_shared<Recorder>();
    auto manager = std::make_shared<LocationManager>();
    manager->setDelegate(recorder);
    manager->setDistanceFilter(500);
    // Set before the start, since it is the start that schedules its delivery.
    LocationManager::setDevicePosition(fixAt(41));
    manager->startUpdatingLocation();
    EXPECT_TRUE(recorder->log.empty());  // at the next turn
    runUntilIdle();
    EXPECT_EQ(recorder->log, std::vector<std::string>{"fix 41"});
    EXPECT_EQ(manager->location()->timestamp(), ns::Date::now());
    // A new start brings the same place again, whatever the distance filter.
    manager->stopUpdatingLocation();
    manager->startUpdatingLocation();
    runUntilIdle();
    // The second fix carries " after": the earlier location outlives a stop and a new start.
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"fix 41", "fix 41 after"}));
    // Stopped before the turn: nothing comes.
    manager->stopUpdatingLocation();
    manager->startUpdatingLocation();
    manager->stopUpdatingLocation();
    // Runs the queue after the stop, so a delivery left over from the start would show up as a
    // third entry.
    runUntilIdle();
    EXPECT_EQ(recorder->log.size(), 2u);
}

}  // namespace
}  // namespace location_manager_tests
