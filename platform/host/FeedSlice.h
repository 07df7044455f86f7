#pragma once
// host::FeedSlice: a feed file whose items the demo server hands out a page at a time. The items
// are the nodes an XPath selects (siblings, one after the other, such as "/kpl/articles/article");
// a slice is the file with only the items from `start`, at most `step` of them, in between what
// comes before the first item and after the last. Past the last item the slice holds none.
// Immutable once made; thread-safe.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/foundation/Result.h"

namespace host {

class FeedSlice {
public:
    // An error when the file is no XML, the XPath selects nothing usable, or the items do not
    // stand one after the other in the file.
    static ns::Result<FeedSlice> make(const std::string& xml, const std::string& itemsXPath);

    std::string slice(std::size_t start, std::size_t step) const;
    std::size_t itemCount() const { return items_.size(); }

private:
    std::string head_;
    std::vector<std::string> items_;
    std::vector<std::string> separators_;  // what stands after each item but the last
    std::string tail_;
};

}  // namespace host
