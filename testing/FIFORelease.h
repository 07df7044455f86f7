#pragma once
// testing::heldByFIFOs: bounds a call that may wait for good in open(2) on a FIFO with nobody at its
// other end, so that a test of code that must never wait there fails instead of hanging.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace testing {

// Runs `call`. Should it still run after `patience`, the FIFOs are opened at both ends, again and
// again until it returns, which lets an open(2) waiting on one of them through (what it then writes
// goes nowhere; SIGPIPE is ignored meanwhile). Answers whether the call had to be let through.
bool heldByFIFOs(const std::vector<std::string>& fifos, const std::function<void()>& call,
                 std::chrono::milliseconds patience = std::chrono::seconds(5));

}  // namespace testing
