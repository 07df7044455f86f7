/*
 * Turns a property list of services into SharingService values. The file function loads the list
 * and checks its root, then hands it to the parser, which drops unusable entries one by one and
 * keeps the rest in list order. An error therefore comes from loading or from the root's type,
 * while a bad entry costs just itself.
 */
#include "platform/services/SharingService.h"

#include <algorithm>

#include "platform/foundation/PropertyListSerialization.h"

namespace svc {

bool SharingService::canShare(ShareType type) const {
    return std::find(types.begin(), types.end(), type) != types.end();
}

std::vector<SharingService> sharingServicesFromPropertyList(const ns::Value& list) {
    std::vector<SharingService> services;
    const ns::Value::Array* entries = list.array();
    if (!entries) return services;
    for (const ns::Value& entry : *entries) {
        const std::string* identifier = entry["identifier"].string();
        if (!identifier || identifier->empty()) continue;
        SharingService service;
        service.identifier = *identifier;
        const std::string* title = entry["title"].string();
        service.title = title && !title->empty() ? *title : *identifier;
        if (const ns::Value::Array* types = entry["types"].array()) {
            for (const ns::Value& name : *types) {
                const std::string* text = name.string();
                const auto type = text ? shareTypeNamed(*text) : std::nullopt;
                // The half-built service answers canShare for the types taken so far, so "url"
                // listed twice is stored once.
                if (type && *type != ShareType::Undefined && !service.canShare(*type)) service.types.push_back(*type);
            }
        }
        // An entry left without a usable type is dropped before its other keys are read.
        if (service.types.empty()) continue;
        if (const ns::Value::Array* keys = entry["requires"].array()) {
            for (const ns::Value& key : *keys) {
                if (const std::string* text = key.string()) service.requiredConfiguration.push_back(*text);
            }
        }
        service.needsNetwork = entry["needsNetwork"].boolValue().value_or(true);
        services.push_back(std::move(service));
    }
    return services;
}

ns::Result<std::vector<SharingService>> sharingServicesFromFile(std::string_view path) {
    ns::Result<ns::Value> list = ns::PropertyListSerialization::propertyListWithContentsOfFile(path);
    if (!list) return list.error();
    // The parser would answer an empty list for such a root; the error lets callers tell a wrong
    // file from an empty list.
    if (!list->isArray()) {
        return ns::Error::withDescription(ns::kCocoaErrorDomain, ns::kFileReadCorruptFileError,
                                          "The list of sharing services is not an array.");
    }
    return sharingServicesFromPropertyList(*list);
}

}  // namespace svc
