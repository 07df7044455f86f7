#pragma once
// Shared set-up of the results screens' tests: a phone window, the demo build's parameters, and the
// fake URL protocol answering the football database's fixtures and standings, immediately from
// canned documents or left pending for the test to answer.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Classes/controllers/base/KPLNavigationController.h"
#include "Classes/controllers/results/KPLResultsViewController.h"
#include "Classes/services/KPLParameters.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScreenPrinter.h"
#include "platform/ui/Window.h"
#include "testing/FakeURLProtocol.h"
#include "testing/TestEnvironment.h"

namespace results {

using testing::FakeURLProtocol;

// "http://db.kpl-services.example/webservice/<service>/?...": the service and the "serie" asked.
struct DatabaseRequest {
    std::string service;
    std::string serie;
};

inline std::optional<DatabaseRequest> databaseRequest(const net::URLRequest& request) {
    const std::string url = request.url().absoluteString();
    const std::string base = "http://db.kpl-services.example/webservice/";
    if (!url.starts_with(base)) return std::nullopt;
    DatabaseRequest out;
    out.service = url.substr(base.size(), url.find('/', base.size()) - base.size());
    if (auto query = request.url().query()) {
        for (const auto& pair : ns::split(*query, "&")) {
            if (pair.starts_with("serie=")) out.serie = pair.substr(6);
        }
    }
    return out;
}

// A fixtures document: one day per entry of `days` ("YYYY-MM-DD"), two matches each, scored when
// `played`.
inline std::string calendarXML(const std::vector<std::string>& days, bool played = true) {
    std::string xml = "<calendario anno=\"2013/2014\" nazione=\"it\" serie=\"Serie A\">";
    int number = 1;
    for (const auto& day : days) {
        std::string score = played ? " reti1=\"2\" reti2=\"1\"" : "";
        xml += "<giornata numero=\"" + std::to_string(number) + "\" data=\"" + day + " 00:00:00\">";
        xml += "<partita data=\"" + day + " 15:00:00\" squadra1=\"Alpha " + std::to_string(number) +
               "\" squadra2=\"Beta\"" + score + "/>";
        xml += "<partita data=\"" + day + " 20:45:00\" squadra1=\"Gamma\" squadra2=\"Delta " + std::to_string(number) + "\"/>";
        xml += "</giornata>";
        ++number;
    }
    return xml + "</calendario>";
}

// A standings document of `rows` clubs named after `prefix`, with the given zone attributes.
inline std::string classificationXML(const std::string& prefix, int rows, const std::string& zones = "") {
    std::string xml = "<classifica anno=\"2013/2014\" nazione=\"it\" serie=\"Serie A\" " + zones + ">";
    for (int i = 0; i < rows; ++i) {
        xml += "<squadra nome=\"" + prefix + " " + std::to_string(i + 1) + "\" punti=\"" + std::to_string(40 - i) +
               "\" partite=\"10\" vittorie=\"" + std::to_string(7 - i % 7) + "\" pareggi=\"2\" sconfitte=\"1\" golfatti=\"12\" golsubiti=\"" +
               std::to_string(8 + i) + "\"" + (i == 1 ? " penalizzazione=\"3\" penalizzazione_desc=\"late wages\"" : "") + "/>";
    }
    return xml + "</classifica>";
}

class ResultsTest : public testing::TestEnvironment {
protected:
    void SetUp() override {
        KPLParameters::setSharedInstance(std::make_shared<KPLParameters>(ns::Value::Dictionary{
            {"KPLBaseHost", "kpl-demo.example"}, {"KPLAdvertisingSupported", false}, {"KPLResultsNation", "KPLNationItaly"}}));
        FakeURLProtocol::install();
        FakeURLProtocol::respondWith([this](const net::URLRequest& request) -> std::optional<FakeURLProtocol::Answer> {
            auto asked = databaseRequest(request);
            if (!asked) return FakeURLProtocol::Answer::text("not found", 404);
            auto found = documents.find(asked->service + "/" + asked->serie);
            if (found == documents.end()) return std::nullopt;  // left pending
            return FakeURLProtocol::Answer::text(found->second, 200, "text/xml");
        });
        ui::Application::sharedApplication()->launch();
    }

    // The container at the root of a navigation controller, shown in the window.
    std::shared_ptr<KPLResultsViewController> showContainer() {
        container = std::make_shared<KPLResultsViewController>("", "KP&L");
        navigation = KPLNavigationController::initWithRootViewController(container);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        runUntilIdle();
        return container;
    }

    static int requestsOf(const std::string& service, const std::string& serie) {
        int count = 0;
        for (const auto& request : FakeURLProtocol::requests()) {
            auto asked = databaseRequest(request);
            if (asked && asked->service == service && asked->serie == serie) ++count;
        }
        return count;
    }

    static std::string printed() { return ui::ScreenPrinter::print(); }
    static bool shows(const std::string& text) { return printed().find(text) != std::string::npos; }

    // "calendario/seriea" -> document; a request for a missing key stays pending.
    std::map<std::string, std::string> documents;
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(cg::Rect(0, 0, 320, 480));
    std::shared_ptr<KPLResultsViewController> container;
    std::shared_ptr<KPLNavigationController> navigation;
};

}  // namespace results
