/*
 * Reads kept archives through the keyed unarchiver, passing the same length limit for values and
 * for objects so that both refuse the same oversized files.
 */
#include "Classes/additions/NSKeyedUnarchiver+KPLAdditions.h"

#include "platform/foundation/KeyedUnarchiver.h"

namespace KPLAdditions {

ns::Result<ns::Value> unarchiveKeptValueWithFile(std::string_view path) {
    return ns::KeyedUnarchiver::unarchiveValueWithFile(path, kKeptArchiveMaximumFileLength);
}

ns::Result<std::shared_ptr<ns::Object>> unarchiveKeptObjectWithFile(std::string_view path) {
    return ns::KeyedUnarchiver::unarchiveObjectWithFile(path, kKeptArchiveMaximumFileLength);
}

}  // namespace KPLAdditions
