// A cold launch of the program on its demo feeds, from a home folder never used (no settings, no
// caches), beside its limit: a bare fetch of the same articles feed from the same loopback server
// and a bare parse of its XML.
//
// ColdLaunchToFirstList is the launch's figure: from making the application delegate (the delegate's
// launch, the shell, the first screen and its request) to the first turn of the main loop after
// which the first screen's list shows rows, that is after the table was reloaded with the decoded
// page of news. Its thumbnails, the banners and the writes that follow are not in it: they come
// after the list a person reads. The main loop runs one turn at a time, without moving the program's
// clock, and the window is searched for a visible table with rows between turns.
// BareFetchAndParse is its limit: a fresh connection, the request, the body and libxml2's parse.
// ColdLaunchSettled, for information, times the same launches until the whole program has settled:
// the list, then its thumbnails downloaded and stored, the ad requests and the cache writes.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <libxml/parser.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "Classes/controllers/shell/KPLMainInterface.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/host/DemoServer.h"
#include "platform/host/DemoSettings.h"
#include "platform/host/Session.h"
#include "platform/ui/Application.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

namespace {

// The feed the first screen shows, as the application asks for it.
constexpr const char* kFeedPath = "/xml/articles/?c=kpl&charset=utf-8&s=kpl-demo.example-1&start=0&step=20";
constexpr const char* kFeedHost = "feeds.kpl-demo.example";

std::string freshHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kpl-launch-XXXXXX").string();
    return ::mkdtemp(pattern.data());
}

using Seconds = std::chrono::duration<double>;

// Whether a visible table under `view` has a row.
bool showsRows(const ui::View& view) {
    if (view.isHidden()) return false;
    if (const auto* table = dynamic_cast<const ui::TableView*>(&view)) {
        for (int section = 0; section < table->numberOfSections(); ++section) {
            if (table->numberOfRowsInSection(section) > 0) return true;
        }
    }
    for (const auto& child : view.subviews()) {
        if (showsRows(*child)) return true;
    }
    return false;
}

struct Launch {
    std::optional<double> toFirstList;  // seconds
    double settled = 0;
    bool showsNews = false;
    std::string error;
};

// One cold launch on a fresh home and a fresh demo server, torn down afterwards.
Launch launchOnce() {
    Launch result;
    const std::string home = freshHome();
    ns::FileManager::defaultManager()->setHomeDirectory(home);
    auto clock = std::make_shared<ns::ManualClock>(ns::SystemClock().now());
    ns::Clock::install(clock);
    auto server = host::DemoServer::start(host::DemoServer::defaultFeedsFolder());
    if (!server) {
        result.error = "the demo server did not start";
        ns::Clock::install(nullptr);
        std::filesystem::remove_all(home);
        return result;
    }
    host::applyDemoSettings(host::DemoServer::defaultFeedsFolder());
    {
        const auto start = std::chrono::steady_clock::now();
        host::Session session(*clock);
        auto firstList = [&] {
            auto* window = ui::Application::sharedApplication()->keyWindow();
            if (!window || !showsRows(*window)) return false;
            result.toFirstList = Seconds(std::chrono::steady_clock::now() - start).count();
            return true;
        };
        auto delegate = host::Session::makeDelegate(std::nullopt);
        const bool launched = delegate && session.launch(*delegate, firstList);
        result.settled = Seconds(std::chrono::steady_clock::now() - start).count();
        if (!launched) result.error = "the application did not launch";
        if (launched) result.showsNews = session.screen().find("row 0 0") != std::string::npos;
        session.terminate();
    }
    ns::RunLoop::main().resetWhenBackgroundWorkEnds();
    ns::resetSharedInstances();
    server->reset();
    ns::Clock::install(nullptr);
    std::filesystem::remove_all(home);
    if (result.error.empty() && (!result.toFirstList || !result.showsNews)) result.error = "no news list after the launch";
    return result;
}

// Cold launches, each timed by the moment `timeOf` picks out of it.
void timeLaunches(benchmark::State& state, double (*timeOf)(const Launch&)) {
    ns::RunLoop::setMainThread();
    KPLMainInterface::registerIfNeeded();
    for (auto _ : state) {
        const Launch launch = launchOnce();
        if (!launch.error.empty()) {
            state.SkipWithError(launch.error.c_str());
            break;
        }
        state.SetIterationTime(timeOf(launch));
    }
}

void ColdLaunchToFirstList(benchmark::State& state) {
    timeLaunches(state, [](const Launch& launch) { return *launch.toFirstList; });
}
BENCHMARK(ColdLaunchToFirstList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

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

// For information: the same launches until everything has settled.
void ColdLaunchSettled(benchmark::State& state) {
    timeLaunches(state, [](const Launch& launch) { return launch.settled; });
}
BENCHMARK(ColdLaunchSettled)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
