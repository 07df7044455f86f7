// The 4Wnet banner's GIF decoding of a 30-frame 320x50 banner: splitting into one-frame documents
// and decoding each (with and without composing each frame over the one before), beside giflib
// decoding the same file itself, once to its raw frames and once through the platform's decoder of
// all frames. The difference is the price of rebuilding and decoding one document per frame.
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "advertising/ad-network-client/FWNImageDecoder.h"
#include "platform/graphics/Image.h"
#include "testing/SourcePaths.h"

namespace {

const ns::Data& banner() {
    static const ns::Data data = [] {
        std::ifstream in(::testing::fixturesDir() + "/ads/banner_30_frames.gif", std::ios::binary);
        if (!in) throw std::runtime_error("missing fixture ads/banner_30_frames.gif");
        return ns::Data(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    return data;
}

struct MemoryReader {
    const ns::Data* data;
    std::size_t position = 0;
};

int readMemory(GifFileType* gif, GifByteType* out, int length) {
    auto* reader = static_cast<MemoryReader*>(gif->UserData);
    std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(length), reader->data->size() - reader->position);
    std::copy_n(reader->data->begin() + static_cast<std::ptrdiff_t>(reader->position), n, out);
    reader->position += n;
    return static_cast<int>(n);
}

void SplitAndDecodeComposed(benchmark::State& state) {
    FWNImageDecoder decoder;
    for (auto _ : state) {
        auto image = decoder.imageWithData(banner(), true);
        if (image->frames().size() != 30) state.SkipWithError("wrong frame count");
        benchmark::DoNotOptimize(image);
    }
}

void SplitAndDecode(benchmark::State& state) {
    FWNImageDecoder decoder;
    for (auto _ : state) benchmark::DoNotOptimize(decoder.imageWithData(banner(), false));
}

void GiflibSlurp(benchmark::State& state) {
    for (auto _ : state) {
        MemoryReader reader{&banner()};
        int error = 0;
        GifFileType* gif = DGifOpen(&reader, readMemory, &error);
        if (!gif || DGifSlurp(gif) != GIF_OK || gif->ImageCount != 30) state.SkipWithError("giflib failed");
        benchmark::DoNotOptimize(gif);
        if (gif) DGifCloseFile(gif, &error);
    }
}

void PlatformAllFrames(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(cg::Image::framesWithGIFData(banner()));
}

}  // namespace

BENCHMARK(SplitAndDecodeComposed)->Unit(benchmark::kMillisecond);
BENCHMARK(SplitAndDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(GiflibSlurp)->Unit(benchmark::kMillisecond);
BENCHMARK(PlatformAllFrames)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
