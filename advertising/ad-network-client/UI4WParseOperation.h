#pragma once
// UI4WParseOperation: parses one reply of the 4Wnet ad feed off the main thread and hands the result
// to its delegate on the main thread, waiting until the delegate has run. A reply with at least one
// ad is a success (even when the document breaks off after it); otherwise the parser's error, or
// none, is a failure. A cancelled operation hands nothing over: the test is made on the main thread
// just before the delegate is called, so cancelling there (the owner's `stop`) is final.
// `runTag` is the owner's number of the download the data came from.
#include <memory>
#include <optional>
#include <vector>

#include "advertising/ad-network-client/E4WAdvertise.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Operation.h"
#include "platform/foundation/Value.h"

class UI4WParseOperation;

// Both optional; called on the main thread.
class UI4WParseOperationDelegate {
public:
    virtual ~UI4WParseOperationDelegate() = default;
    virtual void didFinishParsing(UI4WParseOperation&, const std::vector<E4WAdvertise>& /*ads*/) {}
    virtual void parseErrorOccurred(UI4WParseOperation&, const std::optional<ns::Error>& /*error*/) {}
};

class UI4WParseOperation : public ns::Operation {
public:
    NS_CLASS_NAME(UI4WParseOperation)
    static std::shared_ptr<UI4WParseOperation> initWithData(ns::Data data, std::weak_ptr<UI4WParseOperationDelegate> delegate,
                                                            unsigned runTag = 0);

    unsigned runTag() const { return runTag_; }
    // The ads found; read it once the operation has finished.
    const std::vector<E4WAdvertise>& adslist() const { return adslist_; }

    UI4WParseOperation(ns::Data data, std::weak_ptr<UI4WParseOperationDelegate> delegate, unsigned runTag)
        : delegate_(std::move(delegate)), dataToParse_(std::move(data)), runTag_(runTag) {}

protected:
    void main() override;

private:
    std::weak_ptr<UI4WParseOperationDelegate> delegate_;
    ns::Data dataToParse_;
    std::vector<E4WAdvertise> adslist_;
    unsigned runTag_ = 0;
};
