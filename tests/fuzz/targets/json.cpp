// JSON as the feeds send it: read with and without fragments; what reads is written back, and the
// parsed document is walked through every accessor the decoders read it with.
#include "platform/foundation/JSONDocument.h"
#include "platform/foundation/JSONSerialization.h"

namespace {

void walk(const ns::JSONElement& element) {
    (void)element.type();
    (void)element.integerValue();
    (void)element.doubleValue();
    (void)element.boolValue();
    (void)element.string();
    (void)element.count();
    (void)element.valuesForKeys<3>({"live", "info", ""});
    for (const auto& member : element.members()) walk(member.value);
    for (const auto& child : element.elements()) walk(child);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ns::Data bytes(data, data + size);
    auto value = ns::JSONSerialization::JSONObjectWithData(bytes);
    if (value) (void)ns::JSONSerialization::dataWithJSONObject(*value);
    ns::JSONReadingOptions fragments;
    fragments.fragmentsAllowed = true;
    (void)ns::JSONSerialization::JSONObjectWithData(bytes, fragments);
    if (auto document = ns::JSONDocument::read(bytes, fragments)) walk(document->root());
    return 0;
}
