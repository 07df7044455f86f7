// The thumbnails grid of a large album whose thumbnails are all in memory: scrolling it row by row
// sets up each new cell from the fetcher's memory, and coming to rest loads every visible
// thumbnail again, memory first. Both are reported per cell, beside the bare lookup of one image
// in the memory cache, for albums of 200, 2,000 and 20,000 photos: a cost per cell that does not
// grow with the album is O(1). A run that touched the disk or the network (a download queued, a
// cell left without its image) is reported as an error.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/graphics/Image.h"
#include "toolkit/cache/JXKImageFetcher.h"
#include "toolkit/grid/JXKGridView.h"
#include "toolkit/media-gallery/JXKMediaImageAssetObject.h"
#include "toolkit/media-gallery/JXKMediaThumbnailView_.h"
#include "toolkit/media-gallery/JXKMediaThumbnailsView.h"

namespace {

constexpr cg::Float kRowHeight = 79;  // a 75-point phone thumbnail and its 4-point offset

ns::URL thumbnailURL(long n) { return *ns::URL::withString("http://img.example/album/t-" + std::to_string(n) + ".jpg"); }

// Counts the cells set up, and fails loudly if one is left without its thumbnail.
class CountingThumbnailsView final : public JXKMediaThumbnailsView {
public:
    using JXKMediaThumbnailsView::JXKMediaThumbnailsView;
    static std::shared_ptr<CountingThumbnailsView> make(cg::Rect frame) {
        auto view = std::make_shared<CountingThumbnailsView>(Made_{}, frame);
        view->commonInitialization_();
        return view;
    }
    void configureThumbnailCell_(const std::shared_ptr<JXKMediaThumbnailView_>& cell, const std::shared_ptr<JXKMediaAsset>& asset,
                                 long index) override {
        JXKMediaThumbnailsView::configureThumbnailCell_(cell, asset, index);
        ++configured;
        if (!cell->imageView()->image()) ++missing;
    }
    long configured = 0;
    long missing = 0;
};

struct Album {
    std::shared_ptr<CountingThumbnailsView> view;
    std::shared_ptr<JXKObjectCache> cache;
    long photos = 0;
};

// The grid of a phone screen over the album, every thumbnail already in the fetcher's memory.
Album albumInMemory(long photos) {
    Album album;
    album.photos = photos;
    album.view = CountingThumbnailsView::make(cg::Rect(0, 0, 320, 460));
    album.cache = album.view->thumbnailsFetcher()->cache();
    auto image = cg::Image::withPixels(2, 2, std::vector<std::uint8_t>(16, 128));
    JXKMediaAssetList assets;
    assets.reserve(static_cast<std::size_t>(photos));
    for (long n = 0; n < photos; ++n) {
        auto asset = std::make_shared<JXKMediaImageAssetObject>();
        asset->setThumbnailURL(thumbnailURL(n));
        assets.push_back(asset);
        album.cache->saveObject(image, JXKObjectCacheKey(thumbnailURL(n)), JXKObjectCacheLocationMemory);
    }
    album.view->setMediaAssets(std::move(assets));
    album.view->layoutIfNeeded();
    album.view->reloadThumbnails();
    return album;
}

void reportPerCell(benchmark::State& state, const Album& album, long cells) {
    if (album.view->missing > 0) state.SkipWithError("a cell was set up without its thumbnail");
    if (!album.view->thumbnailsFetcher()->connectionQueue()->connections().empty()) state.SkipWithError("a download was queued");
    state.counters["cells"] = static_cast<double>(cells);
    state.counters["per_cell"] = benchmark::Counter(static_cast<double>(cells), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void ThumbnailsScrollRowByRow(benchmark::State& state) {
    Album album = albumInMemory(state.range(0));
    auto grid = album.view->gridView_();
    const long rows = (album.photos + 3) / 4;
    long row = 0;
    album.view->configured = 0;
    for (auto _ : state) {
        row = (row + 1) % (rows - 6);
        grid->setContentOffset({0, kRowHeight * static_cast<cg::Float>(row)});
        grid->layoutIfNeeded();
    }
    reportPerCell(state, album, album.view->configured);
}
BENCHMARK(ThumbnailsScrollRowByRow)->Arg(200)->Arg(2000)->Arg(20000);

void ThumbnailsLoadAtRest(benchmark::State& state) {
    Album album = albumInMemory(state.range(0));
    auto grid = album.view->gridView_();
    grid->setContentOffset({0, kRowHeight * static_cast<cg::Float>((album.photos / 4) / 2)});
    grid->layoutIfNeeded();
    const long visible = static_cast<long>(grid->indexesOfVisibleCells().size());
    long cells = 0;
    for (auto _ : state) {
        album.view->loadVisibleThumbnails_();
        cells += visible;
    }
    reportPerCell(state, album, cells);
}
BENCHMARK(ThumbnailsLoadAtRest)->Arg(200)->Arg(2000)->Arg(20000);

void MemoryCacheLookup(benchmark::State& state) {
    Album album = albumInMemory(state.range(0));
    long n = 0;
    long found = 0;
    for (auto _ : state) {
        n = (n + 7919) % album.photos;
        album.cache->loadObjectForKey(JXKObjectCacheKey(thumbnailURL(n)), JXKObjectCacheLocationMemory,
                                      [&found](const JXKObjectCache::Object& object, JXKObjectCacheLocation) { found += object != nullptr; });
    }
    if (found != static_cast<long>(state.iterations())) state.SkipWithError("a lookup missed");
    state.counters["per_lookup"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(MemoryCacheLookup)->Arg(200)->Arg(2000)->Arg(20000);

}  // namespace

BENCHMARK_MAIN();
