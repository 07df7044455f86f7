#pragma once
// host::applyDemoSettings: the device's Settings as the demo device has them. A folder of demo feeds
// may hold "settings-NAME.json" files, each an object of user default keys and values
// ({"KEY": 1}); at launch every key that the user defaults do not hold yet is written, as if the
// person had opened the Settings application once. A value set before (a script's `setting`, an
// earlier run on the same home) is kept. Unreadable files are skipped.
//
// Threads: the main thread, before the application launches.
#include <string>

namespace host {

void applyDemoSettings(const std::string& feedsFolder);

}  // namespace host
