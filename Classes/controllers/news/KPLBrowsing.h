#pragma once
// KPLBrowsing: an ordered source of items that a detail screen walks with its previous/next control
// (the article screen walks a news list). Items are objects of the source's own kind; a source
// compares them by its own identity rule (news by code). Main thread only.
#include <memory>

#include "platform/foundation/Object.h"

class KPLBrowsing {
public:
    virtual ~KPLBrowsing() = default;

    // The item is the first, or the last, of the source (false for an empty source).
    virtual bool isFirstItem(const std::shared_ptr<ns::Object>& item) = 0;
    virtual bool isLastItem(const std::shared_ptr<ns::Object>& item) = 0;
    // The neighbour of the item; nil at the end, or when the item is not in the source.
    virtual std::shared_ptr<ns::Object> itemFollowingItem(const std::shared_ptr<ns::Object>& item) = 0;
    virtual std::shared_ptr<ns::Object> itemPrecedingItem(const std::shared_ptr<ns::Object>& item) = 0;
};
