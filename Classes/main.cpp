// The process entry: runs the platform's application main function with no principal class and no
// delegate class name, so the delegate comes from the main interface file that the main bundle's
// Info.plist names (KPLMainInterface).
#include "Classes/controllers/shell/KPLMainInterface.h"
#include "platform/host/ApplicationMain.h"

int main(int argc, char* argv[]) {
    // Our interface files are builders in code: the bundle's are made known before the
    // application main function looks the main one up.
    KPLMainInterface::registerIfNeeded();
    return host::ApplicationMain(argc, argv, std::nullopt, std::nullopt);
}
