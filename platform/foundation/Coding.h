#pragma once
// ns::Coding: what an archivable class implements. The class also derives from ns::Object, names
// itself with NS_CLASS_NAME and is registered in ns::ClassRegistry, since decoding makes the
// instance by its archived class name (default construction) and then calls `initWithCoder`.
#include "platform/foundation/Object.h"

namespace ns {

class KeyedArchiver;
class KeyedUnarchiver;

class Coding {
public:
    virtual ~Coding() = default;
    // Writes the object's state under its keys.
    virtual void encodeWithCoder(KeyedArchiver& coder) const = 0;
    // Reads the state into a default-constructed instance; false when the archive does not describe
    // a valid instance, which then decodes as nil.
    virtual bool initWithCoder(KeyedUnarchiver& coder) = 0;
};

}  // namespace ns
