// Decoding of a page of twenty articles, of a whole live match and of a one-line live update, each
// beside the bare parse of the same bytes (libxml2 parse plus the XPath of the articles; simdjson
// parse), so the cost of the decoding itself is the difference.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <simdjson.h>

#include <fstream>
#include <iterator>

#include "Classes/operations/KPLLiveMatchUpdateOperation.h"
#include "Classes/operations/KPLNewsListOperation.h"
#include "platform/foundation/TimeZone.h"
#include "testing/SourcePaths.h"

namespace {

// Reads the whole file as raw bytes: binary mode and the stream-buffer iterators leave line ends
// and white space as they are. A file that can't be opened throws, so no benchmark goes on to time
// an empty input.
ns::Data fixture(const std::string& name) {
    std::ifstream in(::testing::fixturesDir() + "/" + name, std::ios::binary);
    if (!in) throw std::runtime_error("missing fixture " + name);
    return ns::Data(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Read on the first call and kept until the program ends. The benchmarks call it before their
// loop, so the disk read is not timed and the reference stays valid.
const ns::Data& newsPage() {
    static const ns::Data data = fixture("news/articles_page_20.xml");
    return data;
}

const ns::Data& liveMatch() {
    static const ns::Data data = fixture("live/match_full_large.json");
    return data;
}

// An incremental answer: the match's information and one new commentary line.
const ns::Data& liveUpdate() {
    static const ns::Data data = fixture("live/match_update_one_line.json");
    return data;
}

void bareParse(benchmark::State& state, const ns::Data& data) {
    // One parser serves all iterations, so the buffers it grew for the first parse are reused. A
    // parsed document lives in the parser and lasts only until its next parse.
    simdjson::dom::parser parser;
    for (auto _ : state) {
        // The padded copy is part of what the reader pays too.
        simdjson::padded_string text(reinterpret_cast<const char*>(data.data()), data.size());
        // The DOM parse goes through the entire text before it returns, so reading the error alone
        // still costs a full parse.
        auto document = parser.parse(text);
        benchmark::DoNotOptimize(document.error());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

void matchDecode(benchmark::State& state, const ns::Data& data) {
    for (auto _ : state) {
        // A new operation for each pass, so success() can't report an earlier decode; making and
        // destroying it is timed too.
        auto operation = std::make_shared<KPLLiveMatchUpdateOperation>();
        operation->setData(data);
        // The result is read on the next line, so start() has to finish the decoding before it
        // returns.
        operation->start();
        if (!operation->success()) state.SkipWithError("match not decoded");
        benchmark::DoNotOptimize(operation->liveMatch());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

void NewsPageBareParse(benchmark::State& state) {
    const ns::Data& data = newsPage();
    for (auto _ : state) {
        xmlDocPtr document = xmlReadMemory(reinterpret_cast<const char*>(data.data()), static_cast<int>(data.size()),
                                           nullptr, "UTF-8", XML_PARSE_RECOVER | XML_PARSE_NOWARNING | XML_PARSE_NONET);
        xmlXPathContextPtr context = xmlXPathNewContext(document);
        xmlXPathObjectPtr items = xmlXPathEvalExpression(BAD_CAST "/kpl/articles/article", context);
        benchmark::DoNotOptimize(items->nodesetval->nodeNr);
        // The node set points into the document's tree, so the XPath result and context go before
        // the document.
        xmlXPathFreeObject(items);
        xmlXPathFreeContext(context);
        xmlFreeDoc(document);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}
BENCHMARK(NewsPageBareParse);

void NewsPageDecode(benchmark::State& state) {
    const ns::Data& data = newsPage();
    for (auto _ : state) {
        auto operation = std::make_shared<KPLNewsListOperation>();
        operation->setXMLData(data);
        operation->start();
        // The null check comes first. The count is tied to the fixture: a page decoded to 19
        // articles is reported as an error.
        if (!operation->groupedNews() || operation->ungroupedNews()->size() != 20)
            state.SkipWithError("page not decoded");
        benchmark::DoNotOptimize(operation->groupedNews());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}
BENCHMARK(NewsPageDecode);

void LiveMatchBareParse(benchmark::State& state) { bareParse(state, liveMatch()); }
BENCHMARK(LiveMatchBareParse);

void LiveMatchDecode(benchmark::State& state) { matchDecode(state, liveMatch()); }
BENCHMARK(LiveMatchDecode);

void LiveUpdateBareParse(benchmark::State& state) { bareParse(state, liveUpdate()); }
BENCHMARK(LiveUpdateBareParse);

void LiveUpdateDecode(benchmark::State& state) { matchDecode(state, liveUpdate()); }
BENCHMARK(LiveUpdateDecode);

}  // namespace

int main(int argc, char** argv) {
    // Set before any benchmark runs, so the decoders work under one default zone whatever the
    // machine's own.
    ns::TimeZone::setDefaultTimeZone(*ns::TimeZone::withName("Europe/Rome"));
    benchmark::Initialize(&argc, argv);
    // Initialize takes the flags it knows out of argv; anything left over ends the run with status
    // 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
