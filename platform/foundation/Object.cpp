/*
 * Gives objects a default description of class name and address, and compares pointers that may be
 * null.
 */
#include "platform/foundation/Object.h"

#include <cstdio>

namespace ns {

std::string Object::description() const {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, ": %p>", static_cast<const void*>(this));
    return std::string("<") + className() + buffer;
}

bool objectsEqual(const Object* a, const Object* b) {
    if (a == b) return true;
    // Past this line both pointers are set, so `isEqual` can be called.
    if (!a || !b) return false;
    return a->isEqual(*b);
}

}  // namespace ns
