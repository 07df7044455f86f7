// One paragraph of 64 KB, 1 MB and 4 MB (the longest page a web view takes) wrapped to the width
// of a page on the phone, as words ("word word ...") and as one word without a break: the time per
// byte (the bytes_per_second column) should stay the same as the length grows. Beside them, their
// limits over the same bytes: the measure of the whole paragraph as one line, and a bare pass that
// counts its UTF-8 code points.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "platform/ui/TextMetrics.h"

namespace {

const ui::Font kPageFont = ui::Font::systemFontOfSize(15);
constexpr cg::Float kPageWidth = 300;  // the phone's width less the page's margins

// Arg 1: with spaces ("word word ..."), or without (one word of that length).
std::string paragraph(const benchmark::State& state) {
    const auto bytes = static_cast<std::size_t>(state.range(0));
    const std::string unit = state.range(1) ? "word " : "word";
    std::string text;
    text.reserve(bytes + unit.size());
    while (text.size() < bytes) text += unit;
    text.resize(bytes);
    return text;
}

// The layout a web view keeps of its paragraphs: where each line lies in the text.
void WrapParagraph(benchmark::State& state) {
    const std::string text = paragraph(state);
    std::size_t lines = 0;
    for (auto _ : state) {
        auto wrapped = ui::TextMetrics::wrapLineRanges(text, kPageFont, kPageWidth, ui::LineBreakMode::WordWrap);
        lines = wrapped.size();
        benchmark::DoNotOptimize(wrapped.data());
    }
    state.counters["lines"] = static_cast<double>(lines);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void CountCodePoints(benchmark::State& state) {
    const std::string text = paragraph(state);
    for (auto _ : state) {
        std::size_t count = 0;
        for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void MeasureAsOneLine(benchmark::State& state) {
    const std::string text = paragraph(state);
    for (auto _ : state) benchmark::DoNotOptimize(ui::TextMetrics::widthOfLine(text, kPageFont));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void Lengths(benchmark::internal::Benchmark* benchmark) {
    for (std::int64_t spaces : {1, 0}) {
        for (std::int64_t bytes : {64 << 10, 1 << 20, 4 << 20}) benchmark->Args({bytes, spaces});
    }
    benchmark->ArgNames({"bytes", "spaces"})->Unit(benchmark::kMillisecond);
}

BENCHMARK(WrapParagraph)->Apply(Lengths);
BENCHMARK(MeasureAsOneLine)->Apply(Lengths);
BENCHMARK(CountCodePoints)->Apply(Lengths);

}  // namespace

BENCHMARK_MAIN();
