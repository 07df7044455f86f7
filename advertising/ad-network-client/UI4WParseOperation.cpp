/*
 * Parses the reply on the operation's thread, then waits while the main queue tells the delegate
 * either of a list with at least one ad or of an error.
 */
#include "advertising/ad-network-client/UI4WParseOperation.h"

#include "advertising/ad-network-client/E4WXML4WParser.h"
#include "platform/dispatch/Queue.h"

std::shared_ptr<UI4WParseOperation> UI4WParseOperation::initWithData(ns::Data data,
                                                                     std::weak_ptr<UI4WParseOperationDelegate> delegate,
                                                                     unsigned runTag) {
    return std::make_shared<UI4WParseOperation>(std::move(data), std::move(delegate), runTag);
}

void UI4WParseOperation::main() {
    std::optional<ns::Error> error;
    auto ads = E4WXML4WParser::parsedAdsWithData(dataToParse_, &error);
    adslist_ = ads ? std::move(*ads) : std::vector<E4WAdvertise>{};
    dataToParse_ = {};
    if (isCancelled()) return;
    // The block borrows the local `error` by reference, which holds only because `sync` returns
    // after the block has run; an `async` here would leave it dangling.
    dispatch::Queue::main()->sync([this, &error] {
        if (isCancelled()) return;
        auto delegate = delegate_.lock();
        if (!delegate) return;
        if (!adslist_.empty()) delegate->didFinishParsing(*this, adslist_);
        else delegate->parseErrorOccurred(*this, error);
    });
}
