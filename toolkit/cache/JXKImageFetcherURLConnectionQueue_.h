#pragma once
// JXKImageFetcherURLConnectionQueue_: the image fetcher's connection queue. While `blockHandlers`
// is true its two handler setters do nothing, so nobody replaces the fetcher's handlers.
#include "toolkit/networking/JXKURLConnectionQueue.h"

class JXKImageFetcherURLConnectionQueue_ final : public JXKURLConnectionQueue {
public:
    NS_CLASS_NAME(JXKImageFetcherURLConnectionQueue_)

    bool blockHandlers() const { return blockHandlers_; }
    void setBlockHandlers(bool block) { blockHandlers_ = block; }

    void setConnectionWillStartHandler(ConnectionWillStartHandler handler) override {
        if (!blockHandlers_) JXKURLConnectionQueue::setConnectionWillStartHandler(std::move(handler));
    }
    void setConnectionDidFinishHandler(ConnectionDidFinishHandler handler) override {
        if (!blockHandlers_) JXKURLConnectionQueue::setConnectionDidFinishHandler(std::move(handler));
    }

private:
    bool blockHandlers_ = false;
};
