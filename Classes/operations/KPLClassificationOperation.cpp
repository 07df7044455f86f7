#include "Classes/operations/KPLClassificationOperation.h"

#include "platform/xml/Document.h"

void KPLClassificationOperation::main() {
    if (isCancelled() || XMLData_.empty()) return;
    auto document = xml::Document::fromData(XMLData_);
    if (!document.ok() || isCancelled()) return;
    auto roots = document->nodesForXPath("/classifica");
    if (!roots.ok() || roots->empty() || isCancelled()) return;
    auto classification = KPLClassification::initWithXMLNode(roots->front());
    if (!isCancelled()) classification_ = std::move(classification);
}
