#pragma once
// Shared set-up of the news list tests: a phone window, the build's parameters, the fake URL
// protocol answering the articles feed from fixtures, and readers of the requests the lists sent.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/controllers/base/KPLNavigationController.h"
#include "Classes/services/KPLParameters.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScreenPrinter.h"
#include "platform/ui/Window.h"
#include "testing/FakeURLProtocol.h"
#include "testing/SourcePaths.h"
#include "testing/TestEnvironment.h"

namespace newslists {

using testing::FakeURLProtocol;
using Query = std::map<std::string, std::string>;

// A feed answer of tests/fixtures/<path> ("news/articles_page_1.xml", "newslists/...").
inline std::string fixture(const std::string& path) {
    std::ifstream in(::testing::fixturesDir() + "/" + path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    std::stringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

inline FakeURLProtocol::Answer feedAnswer(const std::string& path) {
    return FakeURLProtocol::Answer::text(fixture(path), 200, "text/xml");
}

// The request's query as key and value (unescaped).
inline Query queryOf(const net::URLRequest& request) {
    Query query;
    const auto& text = request.url().query();
    if (!text) return query;
    for (const auto& pair : ns::split(*text, "&")) {
        auto equals = pair.find('=');
        std::string key = pair.substr(0, equals);
        std::string value = equals == std::string::npos ? "" : pair.substr(equals + 1);
        query[key] = ns::removingPercentEscapes(value).value_or(value);
    }
    return query;
}

inline bool isArticlesRequest(const net::URLRequest& request) {
    return request.url().absoluteString().starts_with("http://feeds.kpl-demo.example/xml/articles/");
}

class NewsListTest : public testing::TestEnvironment {
protected:
    void SetUp() override {
        setParameters({});
        FakeURLProtocol::install();
        // The fixtures' thumbnails are missing: their downloads end at once.
        for (const char* prefix : {"http://img.", "https://img."}) {
            FakeURLProtocol::respondToPrefix(prefix, FakeURLProtocol::Answer::text("not found", 404));
        }
        ui::Application::sharedApplication()->launch();
    }

    // The demo build's feed host without ads, plus `extra`.
    static void setParameters(ns::Value::Dictionary extra) {
        ns::Value::Dictionary parameters{{"KPLBaseHost", "kpl-demo.example"},
                                         {"KPLAdvertisingSupported", false},
                                         {"KPLAppNewsCategory", "kpl"}};
        for (auto& [key, value] : extra) parameters[key] = value;
        KPLParameters::setSharedInstance(std::make_shared<KPLParameters>(std::move(parameters)));
    }

    // Answers every articles request with what `answer` gives for its query (nullopt: pending).
    static void serveArticles(std::function<std::optional<FakeURLProtocol::Answer>(const Query&)> answer) {
        FakeURLProtocol::respondWith([answer](const net::URLRequest& request) -> std::optional<FakeURLProtocol::Answer> {
            if (!isArticlesRequest(request)) return std::nullopt;
            return answer(queryOf(request));
        });
    }

    // The two pages of the news fixtures by "start" (0 and 5), an empty answer after them.
    static void serveTwoPages() {
        serveArticles([](const Query& query) -> std::optional<FakeURLProtocol::Answer> {
            const std::string start = query.count("start") ? query.at("start") : "";
            if (start == "0") return feedAnswer("news/articles_page_1.xml");
            if (start == "5") return feedAnswer("news/articles_page_2.xml");
            return feedAnswer("news/articles_empty.xml");
        });
    }

    // The queries of the articles requests sent so far, in order.
    static std::vector<Query> articleQueries() {
        std::vector<Query> queries;
        for (const auto& request : FakeURLProtocol::requests()) {
            if (isArticlesRequest(request)) queries.push_back(queryOf(request));
        }
        return queries;
    }

    // The screen at the root of a navigation controller, shown in the window.
    std::shared_ptr<KPLNavigationController> show(const std::shared_ptr<ui::ViewController>& screen) {
        navigation = KPLNavigationController::initWithRootViewController(screen);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        return navigation;
    }

    static std::string printed() { return ui::ScreenPrinter::print(); }

    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(cg::Rect(0, 0, 320, 480));
    std::shared_ptr<KPLNavigationController> navigation;
};

}  // namespace newslists
