#pragma once
// Shared set-up of the tablet's tests: the tablet idiom and screen, the demo build's bundle with
// test parameters, the fake URL protocol answering every articles request with a news page (and
// leaving the rest pending), and a launch of the tablet's application delegate.
#include <gtest/gtest.h>

#include "../news/NewsListTestSupport.h"
#include "Classes/controllers/shell/KPLiPadAppDelegate.h"
#include "Classes/controllers/shell/KPLiPadNewsDetailViewController.h"
#include "Classes/services/KPLParameters.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"
#include "testing/FakeURLProtocol.h"
#include "testing/TestEnvironment.h"

namespace tablet {

using testing::FakeURLProtocol;

using newslists::fixture;

class TabletTest : public testing::TestEnvironment {
protected:
    void SetUp() override {
        ui::Device::currentDevice()->setUserInterfaceIdiom(ui::UserInterfaceIdiom::Pad);
        ui::Screen::mainScreen().setBounds(cg::Rect(0, 0, 768, 1024));
        setParameters({});
        FakeURLProtocol::install();
        // The fixtures' thumbnails are missing: their downloads end at once.
        for (const char* prefix : {"http://img.", "https://img."}) {
            FakeURLProtocol::respondToPrefix(prefix, FakeURLProtocol::Answer::text("not found", 404));
        }
        FakeURLProtocol::respondWith([](const net::URLRequest& request) -> std::optional<FakeURLProtocol::Answer> {
            const std::string& url = request.url().absoluteString();
            if (url.find("/xml/articles/") == std::string::npos) return std::nullopt;
            if (url.find("id=") != std::string::npos) {
                return FakeURLProtocol::Answer::text(fixture("article/article_full.xml"), 200, "text/xml");
            }
            if (url.find("start=0") != std::string::npos) {
                return FakeURLProtocol::Answer::text(fixture("news/articles_page_1.xml"), 200, "text/xml");
            }
            return FakeURLProtocol::Answer::text(fixture("news/articles_empty.xml"), 200, "text/xml");
        });
    }
    void TearDown() override {
        ui::Device::currentDevice()->setUserInterfaceIdiom(ui::UserInterfaceIdiom::Phone);
        ui::Screen::mainScreen().setBounds(cg::Rect(0, 0, 320, 480));
    }

    static void setParameters(ns::Value::Dictionary extra) {
        ns::Value::Dictionary parameters{{"KPLBaseHost", "kpl-demo.example"},
                                         {"KPLAdvertisingSupported", false},
                                         {"KPLGeolocationSupported", false},
                                         {"KPLAppNewsCategory", "kpl"}};
        for (auto& [key, value] : extra) parameters[key] = value;
        KPLParameters::setSharedInstance(std::make_shared<KPLParameters>(std::move(parameters)));
    }

    // A launch of the tablet's delegate, turned to the orientation asked for as the program does.
    std::shared_ptr<KPLiPadAppDelegate> launch(ui::InterfaceOrientation orientation = ui::InterfaceOrientation::Portrait) {
        auto application = ui::Application::sharedApplication();
        delegate = std::make_shared<KPLiPadAppDelegate>();
        application->setDelegate(delegate);
        EXPECT_TRUE(application->launch());
        advance(1);
        if (orientation != ui::InterfaceOrientation::Portrait) {
            application->rotateTo(orientation);
            advance(1);
        }
        return delegate;
    }
    KPLiPadMasterDetailCoordinator& coordinator() { return *delegate->masterDetailCoordinator(); }
    std::shared_ptr<KPLiPadNewsDetailViewController> reader() { return coordinator().newsReader(); }

    std::shared_ptr<KPLiPadAppDelegate> delegate;
};

}  // namespace tablet
