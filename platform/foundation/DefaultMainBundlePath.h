#pragma once
// The folder the main bundle is when neither the program nor the environment names one: the
// repository's resources/main. Kept in a file of its own, the only one of the foundation compiled
// with the checkout's path, so that the rest is the same in every checkout.

namespace ns {

const char* defaultMainBundlePath();

}  // namespace ns
