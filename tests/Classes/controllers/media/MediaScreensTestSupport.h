#pragma once
// Shared set-up of the media screens' tests: a phone window, parameters without ads, the fake URL
// protocol (images of the feeds end at once as missing), and the screen shown at the root of a
// navigation controller.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Classes/controllers/base/KPLNavigationController.h"
#include "Classes/services/KPLParameters.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScreenPrinter.h"
#include "platform/ui/Window.h"
#include "testing/FakeURLProtocol.h"
#include "testing/TestEnvironment.h"
#include "tests/Classes/controllers/news/NewsListTestSupport.h"

namespace mediatest {

using testing::FakeURLProtocol;
using newslists::Query;

using newslists::queryOf;

class MediaScreenTest : public testing::TestEnvironment {
protected:
    void SetUp() override {
        setParameters({});
        FakeURLProtocol::install();
        ui::Application::sharedApplication()->launch();
    }

    static void setParameters(ns::Value::Dictionary extra) {
        ns::Value::Dictionary parameters{{"KPLBaseHost", "kpl-demo.example"}, {"KPLAdvertisingSupported", false}};
        for (auto& [key, value] : extra) parameters[key] = value;
        KPLParameters::setSharedInstance(std::make_shared<KPLParameters>(std::move(parameters)));
    }

    std::shared_ptr<KPLNavigationController> show(const std::shared_ptr<ui::ViewController>& screen) {
        navigation = KPLNavigationController::initWithRootViewController(screen);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        return navigation;
    }

    // The requests sent so far whose address starts with `prefix`.
    static std::vector<net::URLRequest> requestsTo(const std::string& prefix) {
        std::vector<net::URLRequest> found;
        for (const auto& request : FakeURLProtocol::requests()) {
            if (request.url().absoluteString().starts_with(prefix)) found.push_back(request);
        }
        return found;
    }

    static std::string printed() { return ui::ScreenPrinter::print(); }

    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(cg::Rect(0, 0, 320, 480));
    std::shared_ptr<KPLNavigationController> navigation;
};

}  // namespace mediatest
