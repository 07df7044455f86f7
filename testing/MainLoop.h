#pragma once
// Waiting helpers for tests that drive the main run loop while work happens elsewhere (a worker
// thread, the loopback server) or while loads wait for the test, where runUntilIdle would wait for
// activities that never end by themselves.
#include <functional>

namespace testing {

// Runs the main run loop until `condition` holds (checked before every pass); false when it did not
// hold within `timeoutSeconds` of real time. Main thread only; never moves a manual clock.
bool runMainLoopUntil(const std::function<bool()>& condition, double timeoutSeconds = 10);

}  // namespace testing
