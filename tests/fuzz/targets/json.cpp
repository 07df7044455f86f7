// JSON as the feeds send it: read with and without fragments; what reads is written back, and the
// parsed document is walked through every accessor the decoders read it with. The document's own
// reading of the parse is checked against the parser's library reading the same text, and a copy
// with spare room (read in place) against the text read by copying it.
#include <simdjson.h>

#include <algorithm>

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

// The value the library's own accessors give, by the document's rules (an unsigned integer above
// the signed range a real, a repeated key its last value).
ns::Value libraryValue(simdjson::dom::element element) {
    using simdjson::dom::element_type;
    switch (element.type()) {
        case element_type::ARRAY: {
            ns::Value::Array array;
            const simdjson::dom::array children = element.get_array().value_unsafe();
            for (const simdjson::dom::element child : children) {
                array.push_back(libraryValue(child));
            }
            return ns::Value(std::move(array));
        }
        case element_type::OBJECT: {
            ns::Value::Dictionary dictionary;
            const simdjson::dom::object fields = element.get_object().value_unsafe();
            for (const auto field : fields) {
                dictionary.insert_or_assign(std::string(field.key), libraryValue(field.value));
            }
            return ns::Value(std::move(dictionary));
        }
        case element_type::INT64: return ns::Value(static_cast<long long>(element.get_int64().value_unsafe()));
        case element_type::UINT64: return ns::Value(static_cast<double>(element.get_uint64().value_unsafe()));
        case element_type::DOUBLE: return ns::Value(element.get_double().value_unsafe());
        case element_type::STRING: return ns::Value(std::string(element.get_string().value_unsafe()));
        case element_type::BOOL: return ns::Value(element.get_bool().value_unsafe());
        case element_type::NULL_VALUE: return ns::Value();
    }
    return ns::Value();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ns::Data bytes(data, data + size);
    auto value = ns::JSONSerialization::JSONObjectWithData(bytes);
    if (value) (void)ns::JSONSerialization::dataWithJSONObject(*value);
    ns::JSONReadingOptions fragments;
    fragments.fragmentsAllowed = true;
    (void)ns::JSONSerialization::JSONObjectWithData(bytes, fragments);
    auto document = ns::JSONDocument::read(bytes, fragments);
    if (document) walk(document->root());

    auto inPlace = ns::JSONDocument::read(ns::JSONDocument::readableCopy(bytes), fragments);
    if (inPlace.ok() != document.ok()) __builtin_trap();
    if (document && !(inPlace->root().value() == document->root().value())) __builtin_trap();

    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (parser.allocate(std::max<std::size_t>(text.size(), 64), ns::JSONDocument::kMaximumDepth) == simdjson::SUCCESS &&
        parser.parse(text.empty() ? "" : text.data(), text.size()).get(root) == simdjson::SUCCESS) {
        if (!document || !(document->root().value() == libraryValue(root))) __builtin_trap();
    }
    return 0;
}
