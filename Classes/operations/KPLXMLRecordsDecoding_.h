#pragma once
// The steps the two photo-gallery decoders share: parse, query, build each record with a
// cancellation test after every element, and hand the result to the main thread synchronously.
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/dispatch/Queue.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Operation.h"
#include "platform/xml/Document.h"

namespace KPLXMLRecordsDecoding_ {

// Builds one record per node that gives one; nil when `cancelled` says so after an element.
template <class Record>
std::optional<std::vector<std::shared_ptr<Record>>> build(const std::vector<xml::Node>& nodes,
                                                          const std::function<std::shared_ptr<Record>(const xml::Node&)>& make,
                                                          const std::function<bool()>& cancelled) {
    std::vector<std::shared_ptr<Record>> records;
    records.reserve(nodes.size());
    for (const auto& node : nodes) {
        if (auto record = make(node)) records.push_back(std::move(record));
        if (cancelled()) return std::nullopt;
    }
    return records;
}

// The whole decoding of an operation's `main`. A document whose root is not the one the path's
// first step names is not the feed asked for (an error page that happens to be XML): reported as
// a malformed document, unlike a feed without records, which reports no error.
template <class Record, class Handler>
void decode(const ns::Operation& operation, const ns::Data& data, std::string_view xpath,
            const std::function<std::optional<std::vector<std::shared_ptr<Record>>>(const std::vector<xml::Node>&)>& buildAll,
            const Handler& handler) {
    using Records = std::vector<std::shared_ptr<Record>>;
    auto report = [&handler](const std::optional<Records>& records, const std::optional<ns::Error>& error) {
        if (!handler) return;
        dispatch::Queue::main()->sync([&] { handler(records, error); });
    };
    if (operation.isCancelled()) return;
    auto document = xml::Document::fromData(data);
    if (!document.ok()) {
        report(std::nullopt, document.error());
        return;
    }
    const std::string_view path = xpath.substr(1);
    if (document->rootElement().name() != path.substr(0, path.find('/'))) {
        report(std::nullopt, ns::Error(xml::kXMLDocumentErrorDomain, xml::kXMLDocumentErrorMalformed));
        return;
    }
    auto nodes = document->nodesForXPath(xpath);
    if (operation.isCancelled()) return;
    if (!nodes.ok() || nodes->empty()) {
        report(std::nullopt, nodes.ok() ? std::nullopt : std::optional<ns::Error>(nodes.error()));
        return;
    }
    auto records = buildAll(*nodes);
    if (!records || operation.isCancelled()) return;
    report(records, std::nullopt);
}

}  // namespace KPLXMLRecordsDecoding_
