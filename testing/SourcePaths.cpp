/*
 * Two paths fixed by build-time macros become strings on first call and live until exit, so
 * returned references stay valid.
 */
#include "testing/SourcePaths.h"

namespace testing {

const std::string& sourceDir() {
    static const std::string dir = KPL_SOURCE_DIR;
    return dir;
}

const std::string& fixturesDir() {
    static const std::string dir = sourceDir() + "/tests/fixtures";
    return dir;
}

const std::string& programPath() {
    static const std::string path = KPL_PROGRAM_PATH;
    return path;
}

}  // namespace testing
