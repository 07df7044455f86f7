#pragma once
// KPLClassificationOperation: decodes the football database's standings document ("classifica")
// into a KPLClassification, off the main thread. The owner sets `XMLData`, adds the operation to
// its decoding queue and reads `classification` once it has finished (on the main thread): nil
// for an empty body, a body that is not XML or has another root, and a cancelled operation;
// `isUnreadable` tells the first three (not the standings at all) from a cancellation.
#include <memory>

#include "Classes/Models/Classification/KPLClassification.h"
#include "platform/foundation/Operation.h"
#include "platform/foundation/Value.h"

class KPLClassificationOperation : public ns::Operation {
public:
    NS_CLASS_NAME(KPLClassificationOperation)

    const ns::Data& XMLData() const { return XMLData_; }
    void setXMLData(ns::Data data) { XMLData_ = std::move(data); }
    const std::shared_ptr<KPLClassification>& classification() const { return classification_; }
    bool isUnreadable() const { return unreadable_; }

protected:
    void main() override;

private:
    ns::Data XMLData_;
    std::shared_ptr<KPLClassification> classification_;
    bool unreadable_ = false;
};
