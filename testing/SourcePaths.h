#pragma once
// Where the tests find the source tree, its fixtures and the program built with them. Kept out of
// the compile line so that test objects do not depend on the folder the tree was checked out in,
// and builds of other checkouts share the compiler cache.
#include <string>

namespace testing {

// The root of the source tree the tests were built from.
const std::string& sourceDir();
// tests/fixtures under that root.
const std::string& fixturesDir();
// The kpl program of the same build, for tests that run it as a person does.
const std::string& programPath();

}  // namespace testing
