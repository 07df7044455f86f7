#include "Classes/additions/NSKeyedUnarchiver+KPLAdditions.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedUnarchiver.h"

namespace KPLAdditions {

ns::Result<ns::Value> unarchiveKeptValueWithFile(std::string_view path) {
    auto data = ns::FileManager::defaultManager()->contentsOfFileAtPath(path, kKeptArchiveMaximumFileLength);
    if (!data.ok()) return data.error();
    return ns::KeyedUnarchiver::unarchiveValueWithData(data.value());
}

ns::Result<std::shared_ptr<ns::Object>> unarchiveKeptObjectWithFile(std::string_view path) {
    auto data = ns::FileManager::defaultManager()->contentsOfFileAtPath(path, kKeptArchiveMaximumFileLength);
    if (!data.ok()) return data.error();
    return ns::KeyedUnarchiver::unarchiveObjectWithData(data.value());
}

}  // namespace KPLAdditions
