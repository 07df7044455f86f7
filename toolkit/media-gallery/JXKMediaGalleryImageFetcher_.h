#pragma once
// JXKMediaGalleryImageFetcher_: the image fetcher of the gallery's views. Its owner installs a veto
// that lets only downloads of assets still on screen start, then sets `blockHandlers`: from then on
// `setShouldStartConnectionHandler` does nothing, so nobody replaces that veto. Main thread only.
#include "toolkit/cache/JXKImageFetcher.h"

class JXKMediaGalleryImageFetcher_ final : public JXKImageFetcher {
public:
    NS_CLASS_NAME(JXKMediaGalleryImageFetcher_)

    bool blockHandlers() const { return blockHandlers_; }
    void setBlockHandlers(bool block) { blockHandlers_ = block; }

    void setShouldStartConnectionHandler(ShouldStartConnectionHandler handler) override {
        if (!blockHandlers_) JXKImageFetcher::setShouldStartConnectionHandler(std::move(handler));
    }

private:
    bool blockHandlers_ = false;
};
