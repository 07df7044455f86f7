// A cold launch of the program on its demo feeds, from a home folder never used (no settings, no
// caches) to the first settled news list, beside its limit: a bare fetch of the same articles feed
// from the same loopback server and a bare parse of its XML.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <libxml/parser.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "Classes/controllers/shell/KPLMainInterface.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/foundation/Clock.h"
#include "platform/host/DemoServer.h"
#include "platform/host/DemoSettings.h"
#include "platform/host/Session.h"

namespace {

// The feed the first screen shows, as the application asks for it.
constexpr const char* kFeedPath = "/xml/articles/?c=kpl&charset=utf-8&s=kpl-demo.example-1&start=0&step=20";
constexpr const char* kFeedHost = "feeds.kpl-demo.example";

std::string freshHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kpl-launch-XXXXXX").string();
    return ::mkdtemp(pattern.data());
}

using Seconds = std::chrono::duration<double>;

void ColdLaunch(benchmark::State& state) {
    ns::RunLoop::setMainThread();
    KPLMainInterface::registerIfNeeded();
    for (auto _ : state) {
        const std::string home = freshHome();
        ns::FileManager::defaultManager()->setHomeDirectory(home);
        auto clock = std::make_shared<ns::ManualClock>(ns::SystemClock().now());
        ns::Clock::install(clock);
        auto server = host::DemoServer::start(host::DemoServer::defaultFeedsFolder());
        if (!server) {
            state.SkipWithError("the demo server did not start");
            break;
        }
        host::applyDemoSettings(host::DemoServer::defaultFeedsFolder());

        std::string screen;
        {
            const auto start = std::chrono::steady_clock::now();
            host::Session session(*clock);
            auto delegate = host::Session::makeDelegate(std::nullopt);
            const bool launched = delegate && session.launch(*delegate);
            const auto end = std::chrono::steady_clock::now();
            state.SetIterationTime(Seconds(end - start).count());
            if (launched) screen = session.screen();
            session.terminate();
        }
        ns::RunLoop::main().resetWhenBackgroundWorkEnds();
        ns::resetSharedInstances();
        server->reset();
        ns::Clock::install(nullptr);
        std::filesystem::remove_all(home);
        if (screen.find("row 0 0") == std::string::npos) {
            state.SkipWithError("no news list after the launch");
            break;
        }
    }
}
BENCHMARK(ColdLaunch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

std::size_t append(char* bytes, std::size_t size, std::size_t count, void* body) {
    static_cast<std::string*>(body)->append(bytes, size * count);
    return size * count;
}

void BareFetchAndParse(benchmark::State& state) {
    auto server = host::DemoServer::start(host::DemoServer::defaultFeedsFolder());
    if (!server) {
        state.SkipWithError("the demo server did not start");
        return;
    }
    const std::string url = "http://127.0.0.1:" + std::to_string((*server)->port()) + kFeedPath;
    const std::string hostHeader = std::string("Host: ") + kFeedHost;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        CURL* curl = curl_easy_init();
        std::string body;
        curl_slist* headers = curl_slist_append(nullptr, hostHeader.c_str());
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, append);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
        const CURLcode result = curl_easy_perform(curl);
        curl_slist_free_all(headers);
        curl_easy_cleanup(curl);
        xmlDocPtr document = xmlReadMemory(body.data(), static_cast<int>(body.size()), nullptr, nullptr, XML_PARSE_NONET);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(Seconds(end - start).count());
        const bool parsed = document && xmlDocGetRootElement(document);
        xmlFreeDoc(document);
        if (result != CURLE_OK || !parsed) {
            state.SkipWithError("the feed was not fetched and parsed");
            break;
        }
    }
}
BENCHMARK(BareFetchAndParse)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
