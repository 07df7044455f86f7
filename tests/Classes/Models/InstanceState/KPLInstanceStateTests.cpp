/*
 * Checks that an instance state survives archiving and unarchiving with its class name and user
 * info. Each test fills a state, sends it through the shared round trip and looks at the object
 * that comes back.
 */
#include <gtest/gtest.h>

#include "Classes/Models/InstanceState/KPLInstanceState.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "testing/TestEnvironment.h"

namespace kpl_instance_state_tests {
namespace {

using Dictionary = ns::Value::Dictionary;

class KPLInstanceStateTests : public testing::TestEnvironment {
protected:
    // Gives null when the restored object is not a KPLInstanceState, so the tests check the result
    // before they use it.
    std::shared_ptr<KPLInstanceState> roundTrip(const std::shared_ptr<KPLInstanceState>& state) {
        auto data = ns::KeyedArchiver::archivedDataWithRootObject(ns::Value(state));
        EXPECT_TRUE(data.ok());
        auto object = ns::KeyedUnarchiver::unarchiveObjectWithData(*data);
        EXPECT_TRUE(object.ok());
        return std::dynamic_pointer_cast<KPLInstanceState>(*object);
    }
};

TEST_F(KPLInstanceStateTests, ArchivingKeepsTheClassAndEveryUserInfoEntry) {
    auto state = std::make_shared<KPLInstanceState>();
    // The name has to be that of an existing class, because an unknown one does not come back, as
    // the next test shows.
    state->setInstanceClass(std::string(KPLInstanceState::staticClassName()));
    // A string, a nested dictionary with a date, and a number, so that several kinds of value make
    // the trip.
    const Dictionary userInfo{{"URL", "http://www.example.org/page"},
                              {"news", Dictionary{{"code", "kpl-1"}, {"date", ns::Date(403963200)}}},
                              {"count", 3}};
    state->userInfo() = userInfo;

    const auto restored = roundTrip(state);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->instanceClass(), "KPLInstanceState");
    EXPECT_EQ(restored->userInfo(), userInfo);
    restored->userInfo()["more"] = true;  // the restored user info takes new entries
    EXPECT_EQ(restored->userInfo().size(), 4u);
}

TEST_F(KPLInstanceStateTests, AnUnknownClassRestoresAsNilAndAnUnsetUserInfoAsEmpty) {
    // The user info is left untouched here, unlike in the test above.
    auto state = std::make_shared<KPLInstanceState>();
    state->setInstanceClass(std::string("KPLScreenThatWasRemoved"));
    const auto restored = roundTrip(state);
    ASSERT_NE(restored, nullptr);
    EXPECT_FALSE(restored->instanceClass().has_value());
    EXPECT_TRUE(restored->hasUserInfo());  // archived as an empty dictionary
    EXPECT_TRUE(restored->userInfo().empty());
}

}  // namespace
}  // namespace kpl_instance_state_tests
