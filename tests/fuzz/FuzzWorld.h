#pragma once
// fuzzing::World: what a fuzz target of application code needs once per process: a throwaway home
// folder (so caches and user defaults written by a decoder stay out of the user's), the feed time
// zone, and an http handler that reaches loopback only (a feed value naming a host must never send
// a request off this machine). `settle()` runs what a decoder left on the main loop.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/foundation/TimeZone.h"
#include "platform/net/HTTPURLProtocol.h"

namespace fuzzing {

class World {
public:
    static void prepare() { static World world; }
    static void settle() { ns::RunLoop::main().runUntilIdle(); }

private:
    World() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kpl-fuzz-XXXXXX").string();
        if (const char* made = ::mkdtemp(pattern.data())) {
            home_ = made;
            ns::FileManager::defaultManager()->setHomeDirectory(home_);
        }
        if (auto rome = ns::TimeZone::withName("Europe/Rome")) ns::TimeZone::setDefaultTimeZone(*rome);
        net::HTTPURLProtocol::setLoopbackOnly(true);
        ns::resetSharedInstances();
        ns::RunLoop::main();
    }
    ~World() {
        std::error_code ignored;
        if (!home_.empty()) std::filesystem::remove_all(home_, ignored);
    }

    std::string home_;
};

}  // namespace fuzzing
