// Property lists as read from the bundle, the user defaults file and the caches, XML or binary; a
// list that reads is written back in both formats.
#include "platform/foundation/PropertyListSerialization.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto plist = ns::PropertyListSerialization::propertyListWithData(ns::Data(data, data + size));
    if (plist && ns::PropertyListSerialization::propertyListIsValid(*plist)) {
        (void)ns::PropertyListSerialization::dataWithPropertyList(*plist, ns::PropertyListFormat::XML);
        (void)ns::PropertyListSerialization::dataWithPropertyList(*plist, ns::PropertyListFormat::Binary);
    }
    return 0;
}
