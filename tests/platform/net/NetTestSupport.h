#pragma once
// A fixture for the net tests: this thread is the main thread, a manual clock is installed,
// nothing leaves the machine, and every shared instance is dropped at the end.
#include <gtest/gtest.h>

#include <memory>

#include "platform/foundation/Clock.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/net/HTTPURLProtocol.h"

namespace nettest {

class NetTest : public ::testing::Test {
protected:
    void SetUp() override {
        ns::RunLoop::setMainThread();
        clock_ = std::make_shared<ns::ManualClock>(400000000.0);
        ns::Clock::install(clock_);
        net::HTTPURLProtocol::setLoopbackOnly(true);
    }
    void TearDown() override {
        ns::resetSharedInstances();
        ns::RunLoop::main().reset();
        net::HTTPURLProtocol::setHostMappings({});
        net::HTTPURLProtocol::setMaximumBodyLength(net::HTTPURLProtocol::kDefaultMaximumBodyLength);
        ns::Clock::install(nullptr);
    }
    bool runUntilIdle() { return ns::RunLoop::main().runUntilIdle(); }

    std::shared_ptr<ns::ManualClock> clock_;
};

inline ns::URL url(const std::string& text) {
    auto parsed = ns::URL::withString(text);
    EXPECT_TRUE(parsed) << text;
    return parsed.value_or(*ns::URL::withString("http://invalid.test/"));
}

}  // namespace nettest
