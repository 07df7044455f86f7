// Memory lookups of the object cache by URL key, in caches of growing size: the time per lookup
// should not grow with the number of objects held.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/foundation/Object.h"
#include "toolkit/cache/JXKObjectCache.h"

namespace {

ns::URL thumbnailURL(int i) {
    return *ns::URL::withString("http://img.kpl-demo.example/thumbs/2013/05/" + std::to_string(i) + "/thumb2.jpg");
}

void MemoryLookup(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    auto cache = std::make_shared<JXKObjectCache>();
    std::vector<std::optional<JXKObjectCacheKey>> keys;
    for (int i = 0; i < count; ++i) {
        keys.emplace_back(thumbnailURL(i));
        cache->saveObject(std::make_shared<ns::Object>(), keys.back(), JXKObjectCacheLocationMemory);
    }
    std::size_t next = 0;
    for (auto _ : state) {
        cache->loadObjectForKey(keys[next], JXKObjectCacheLocationMemory,
                                [](const JXKObjectCache::Object& object, JXKObjectCacheLocation) {
                                    benchmark::DoNotOptimize(object.get());
                                });
        next = (next + 7919) % keys.size();
    }
}
BENCHMARK(MemoryLookup)->RangeMultiplier(10)->Range(100, 100000);

}  // namespace

BENCHMARK_MAIN();
