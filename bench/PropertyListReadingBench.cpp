// Reading property lists of a few megabytes that name millions of values, as a damaged settings
// file or queue may: the reader refuses them once their values would pass its memory budget. Each
// case prints beside the bare parse of the same bytes by the parsing library alone (libplist's
// binary parser, libxml2's reader), the time the refusal may take at most.
#include <benchmark/benchmark.h>
#include <libxml/xmlreader.h>
#include <plist/plist.h>

#include "platform/foundation/PropertyListSerialization.h"
#include "tests/platform/foundation/ExpandingPropertyLists.h"

namespace {

constexpr std::size_t kLength = 4'190'000;

const ns::Data& binaryList() {
    static const ns::Data data = kpltest::arrayOfReferencesToOneString(kLength);
    return data;
}

const ns::Data& xmlList() {
    static const ns::Data data = kpltest::xmlArrayOfTrue(kLength);
    return data;
}

void ReferencesDecode(benchmark::State& state) {
    for (auto _ : state) {
        auto read = ns::PropertyListSerialization::propertyListWithData(binaryList());
        if (read.ok()) state.SkipWithError("the list was read whole");
    }
}
BENCHMARK(ReferencesDecode)->Unit(benchmark::kMillisecond);

void ReferencesBareParse(benchmark::State& state) {
    const ns::Data& data = binaryList();
    for (auto _ : state) {
        plist_t root = nullptr;
        plist_from_bin(reinterpret_cast<const char*>(data.data()), static_cast<uint32_t>(data.size()), &root);
        benchmark::DoNotOptimize(root);
        plist_free(root);
    }
}
BENCHMARK(ReferencesBareParse)->Unit(benchmark::kMillisecond);

void TrueElementsDecode(benchmark::State& state) {
    for (auto _ : state) {
        auto read = ns::PropertyListSerialization::propertyListWithData(xmlList());
        if (read.ok()) state.SkipWithError("the list was read whole");
    }
}
BENCHMARK(TrueElementsDecode)->Unit(benchmark::kMillisecond);

void TrueElementsBareParse(benchmark::State& state) {
    const ns::Data& data = xmlList();
    for (auto _ : state) {
        xmlTextReaderPtr reader = xmlReaderForMemory(reinterpret_cast<const char*>(data.data()), static_cast<int>(data.size()),
                                                     nullptr, nullptr, XML_PARSE_NONET);
        int nodes = 0;
        while (xmlTextReaderRead(reader) == 1) ++nodes;
        benchmark::DoNotOptimize(nodes);
        xmlFreeTextReader(reader);
    }
}
BENCHMARK(TrueElementsBareParse)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
