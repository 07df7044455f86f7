/*
 * Reads the page as XML, builds an issue from each magazine node and drops those without a
 * download address or a valid code, keeping the order of the rest.
 */
#include "Classes/operations/KPLMagazineIssuesDecoding.h"

#include "platform/xml/Document.h"
#include "platform/xml/Node.h"

namespace KPLMagazineIssuesDecoding {

ns::Result<std::optional<Issues>> issuesFromXMLData(const ns::Data& data) {
    auto document = xml::Document::fromData(data);
    if (!document.ok()) return document.error();
    if (document->rootElement().name() != "vqs") return ns::Error(xml::kXMLDocumentErrorDomain, xml::kXMLDocumentErrorMalformed);
    auto nodes = document->nodesForXPath("/vqs/magazines/magazine");
    // A path search that fails is answered like one that finds nothing: with nil, not with an
    // error.
    if (!nodes.ok() || nodes->empty()) return std::optional<Issues>();
    auto formatter = KPLMagazineIssue::XMLNodeDateFormatter();
    Issues issues;
    for (const auto& node : *nodes) {
        auto issue = KPLMagazineIssue::initWithXMLNode(node, formatter);
        if (!issue->downloadURL()) continue;
        if (!issue->code() || !KPLMagazineIssue::isValidIssueCode(*issue->code())) continue;
        issues.push_back(std::move(issue));
    }
    return std::optional<Issues>(std::move(issues));
}

}  // namespace KPLMagazineIssuesDecoding
