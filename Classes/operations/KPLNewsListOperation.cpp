#include "Classes/operations/KPLNewsListOperation.h"

#include "platform/xml/Document.h"

KPLNews::NewsArray KPLNewsListOperation::newsArrayFromItems(const std::vector<xml::Node>& items) {
    KPLNews::NewsArray news;
    news.reserve(items.size());
    for (const auto& item : items) {
        if (auto one = KPLNews::initWithAPINode(item)) news.push_back(std::move(one));
    }
    return news;
}

void KPLNewsListOperation::main() {
    if (isCancelled()) return;
    auto document = xml::Document::fromData(XMLData_);
    if (isCancelled()) return;
    // Not the articles feed at all (an empty body, an error page, a cut answer): told apart from a
    // page without news.
    if (!document.ok() || document->rootElement().name() != "kpl") {
        unreadable_ = true;
        return;
    }

    auto items = document->nodesForXPath("/kpl/articles/article");
    if (isCancelled() || !items.ok() || items->empty()) return;

    auto news = newsArrayFromItems(*items);
    if (isCancelled()) return;

    auto groups = KPLNews::groupByDate(news);
    if (isCancelled()) return;

    groupedNews_ = std::move(groups);
    ungroupedNews_ = std::move(news);
}
