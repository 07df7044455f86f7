#pragma once
// The net tests' fixture: the shared test environment, and nothing leaves the machine.
#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/URL.h"
#include "platform/net/HTTPURLProtocol.h"
#include "testing/TestEnvironment.h"

namespace nettest {

class NetTest : public testing::TestEnvironment {
protected:
    NetTest() { net::HTTPURLProtocol::setLoopbackOnly(true); }
};

inline ns::URL url(const std::string& text) {
    auto parsed = ns::URL::withString(text);
    EXPECT_TRUE(parsed) << text;
    return parsed.value_or(*ns::URL::withString("http://invalid.test/"));
}

}  // namespace nettest
