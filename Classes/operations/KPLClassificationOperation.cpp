/*
 * Parses the standings and stores either a classification or the unreadable flag. Cancellation is
 * tested after each step, so a cancelled run normally leaves both untouched.
 */
#include "Classes/operations/KPLClassificationOperation.h"

#include "platform/xml/Document.h"

void KPLClassificationOperation::main() {
    if (isCancelled()) return;
    auto document = xml::Document::fromData(XMLData_);
    if (isCancelled()) return;
    // A parse error is carried over as the lookup's result, so one test below covers both
    // failures.
    auto roots = document.ok() ? document->nodesForXPath("/classifica") : ns::Result<std::vector<xml::Node>>(document.error());
    if (isCancelled()) return;
    if (!roots.ok() || roots->empty()) {
        unreadable_ = true;
        return;
    }
    auto classification = KPLClassification::initWithXMLNode(roots->front());
    if (!isCancelled()) classification_ = std::move(classification);
}
