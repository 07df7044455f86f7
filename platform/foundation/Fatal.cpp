/*
 * Prints one line to stderr and aborts, so control never returns to the caller.
 */
#include "platform/foundation/Fatal.h"

#include <cstdio>
#include <cstdlib>

namespace ns {

void fatal(const char* component, const char* message) {
    std::fprintf(stderr, "%s: %s\n", component, message);
    std::fflush(stderr);
    std::abort();
}

}  // namespace ns
