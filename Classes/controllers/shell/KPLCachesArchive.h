#pragma once
// KPLCachesArchive: the tablet's small saved states (the detail pane, the master's last row) as
// keyed archives of one root object in the Caches folder. Writes are atomic (the folder is made when
// missing), so a failed write leaves the earlier file; a missing or unreadable file reads as nil.
// Any thread, one file at a time.
#include <memory>
#include <string>

#include "platform/foundation/Object.h"

namespace KPLCachesArchive {

// The file's path in the Caches folder.
std::string pathOfFile(const std::string& name);
// Archives `object` as the file's root object; false when it could not be written.
bool write(const std::shared_ptr<ns::Object>& object, const std::string& name);
// The file's root object; nil when there is no file or it is no archive of one.
std::shared_ptr<ns::Object> read(const std::string& name);

}  // namespace KPLCachesArchive
