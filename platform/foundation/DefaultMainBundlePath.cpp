/*
 * Returns the path that the build bakes in through a macro; compilation stops without it.
 */
#include "platform/foundation/DefaultMainBundlePath.h"

#ifndef KPL_MAIN_BUNDLE_PATH
#error "KPL_MAIN_BUNDLE_PATH must name the default main bundle folder"
#endif

namespace ns {

const char* defaultMainBundlePath() { return KPL_MAIN_BUNDLE_PATH; }

}  // namespace ns
