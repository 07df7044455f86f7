#pragma once
// KPLNewsListOperation: decodes one page of the articles list feed into news items and day groups.
// The owner sets `XMLData`, adds the operation to its decoding queue and, once it has finished, reads
// `groupedNews` and `ungroupedNews` (on the main thread, dropping the result of a cancelled
// operation). Bad or empty data, a document that does not parse, an answer without articles and a
// cancellation all leave both outputs nil; `isUnreadable` tells an answer that is not the articles
// feed at all (empty, not XML, another root) from one that lists no article.
#include <memory>
#include <optional>
#include <vector>

#include "Classes/Models/News/KPLNews.h"
#include "platform/foundation/Operation.h"
#include "platform/foundation/Value.h"

namespace xml {
class Node;
}

class KPLNewsListOperation : public ns::Operation {
public:
    NS_CLASS_NAME(KPLNewsListOperation)

    // Set before the operation is queued.
    const ns::Data& XMLData() const { return XMLData_; }
    void setXMLData(ns::Data data) { XMLData_ = std::move(data); }

    // The page's news in feed order, and the same news grouped by day; nil until the operation
    // has decoded at least one article. Read them once the operation has finished.
    const std::optional<KPLNews::NewsArray>& ungroupedNews() const { return ungroupedNews_; }
    const std::optional<KPLNewsGroups>& groupedNews() const { return groupedNews_; }
    // The answer was empty, did not parse, or its root is not "kpl".
    bool isUnreadable() const { return unreadable_; }

    // One item per "article" element, in order; elements that give no item are skipped.
    static KPLNews::NewsArray newsArrayFromItems(const std::vector<xml::Node>& items);

protected:
    void main() override;

private:
    ns::Data XMLData_;
    std::optional<KPLNews::NewsArray> ungroupedNews_;
    std::optional<KPLNewsGroups> groupedNews_;
    bool unreadable_ = false;
};
