// JSON as the feeds send it: read with and without fragments; what reads is written back.
#include "platform/foundation/JSONSerialization.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ns::Data bytes(data, data + size);
    auto value = ns::JSONSerialization::JSONObjectWithData(bytes);
    if (value) (void)ns::JSONSerialization::dataWithJSONObject(*value);
    ns::JSONReadingOptions fragments;
    fragments.fragmentsAllowed = true;
    (void)ns::JSONSerialization::JSONObjectWithData(bytes, fragments);
    return 0;
}
