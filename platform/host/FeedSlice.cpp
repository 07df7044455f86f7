/*
 * Cuts an XML text once into a head, its items, the text between them and a tail, so that each
 * page is then joined from stored strings without parsing again. Making the slice fails unless the
 * items follow one another in document order with no other markup between them.
 */
#include "platform/host/FeedSlice.h"

#include "platform/host/DemoFeeds.h"
#include "platform/xml/Document.h"
#include "platform/xml/Node.h"

namespace host {
namespace {

ns::Error sliceError(const std::string& what) { return ns::Error::withDescription(kHostErrorDomain, 6, what); }

}  // namespace

ns::Result<FeedSlice> FeedSlice::make(const std::string& xml, const std::string& itemsXPath) {
    auto document = xml::Document::fromString(xml);
    if (!document) return sliceError("not XML: " + document.error().localizedDescription());
    auto nodes = document->nodesForXPath(itemsXPath);
    if (!nodes) return sliceError("items " + itemsXPath + ": " + nodes.error().localizedDescription());
    FeedSlice slice;
    // The document as written out by the same serializer as its items, so each item is found in it.
    const std::string whole = document->XMLString();
    std::size_t at = std::string::npos;
    std::size_t end = 0;
    for (const auto& node : *nodes) {
        if (!node.isElement()) return sliceError("items " + itemsXPath + " selects something that is no element");
        std::string item = node.XMLString();
        // Searching from the end of the previous item gives two identical items their own places
        // in turn, instead of finding the first one twice.
        std::size_t found = whole.find(item, end);
        if (found == std::string::npos) return sliceError("items " + itemsXPath + " do not stand one after the other");
        if (at == std::string::npos) {
            at = found;
            slice.head_ = whole.substr(0, found);
        } else {
            std::string between = whole.substr(end, found - end);
            // Whitespace or plain text between items passes and is kept as a separator; another
            // element or a comment there brings its own angle bracket and is refused.
            if (between.find('<') != std::string::npos) {
                return sliceError("items " + itemsXPath + " do not stand one after the other");
            }
            slice.separators_.push_back(std::move(between));
        }
        end = found + item.size();
        slice.items_.push_back(std::move(item));
    }
    if (slice.items_.empty()) {
        // A file without items: its parent is not known, so every slice is the file.
        slice.head_ = whole;
        return slice;
    }
    slice.tail_ = whole.substr(end);
    return slice;
}

std::string FeedSlice::slice(std::size_t start, std::size_t step) const {
    std::string out = head_;
    // Comparing i - start with step avoids the overflow that start + step could reach. With three
    // items, start 1 and step 5 give items 1 and 2 joined by separators_[1]; start 3 gives only
    // head and tail.
    for (std::size_t i = start; i < items_.size() && i - start < step; ++i) {
        if (i > start) out += separators_[i - 1];
        out += items_[i];
    }
    return out + tail_;
}

}  // namespace host
