#pragma once
// The fixture of the end-to-end tests of the program: the application launched from its main
// interface file on the demo feeds of the loopback server, driven by script commands, checked on the
// printed screen. A test file of its own per area derives from it and adds its own helpers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/controllers/shell/KPLMainInterface.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/host/CommandTable.h"
#include "platform/host/DemoServer.h"
#include "platform/host/DemoSettings.h"
#include "platform/host/Session.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"
#include "testing/TestEnvironment.h"

class ProgramTestFixture : public testing::TestEnvironment {
protected:
    void SetUp() override {
        KPLMainInterface::registerIfNeeded();
        startServer();
    }
    void TearDown() override {
        if (session_) session_->terminate();
        ui::Device::currentDevice()->setUserInterfaceIdiom(ui::UserInterfaceIdiom::Phone);
        ui::Screen::mainScreen().setBounds(cg::Rect(0, 0, 320, 480));
        session_.reset();
        ns::resetSharedInstances();
        runLoop().resetWhenBackgroundWorkEnds();
        server_.reset();
    }

    // Starts (again) the demo feeds' server, with the demo device's settings and, unless started
    // as the program starts it, a record of the requests it answers; a test that serves its own
    // feeds does not call it.
    enum class Started { withRecord, asTheProgram };
    void startServer(Started started = Started::withRecord) {
        server_.reset();
        auto server = host::DemoServer::start(host::DemoServer::defaultFeedsFolder());
        ASSERT_TRUE(server) << server.error().localizedDescription();
        server_ = std::move(*server);
        if (started == Started::withRecord) server_->recordRequests();
        host::applyDemoSettings(host::DemoServer::defaultFeedsFolder());
    }

    // A launch as the program makes it: the delegate of the main interface file. Again, a restart:
    // the old process ends and a new one starts on the same home folder.
    void launch() {
        if (session_) {
            session_->terminate();
            session_.reset();
            ns::resetSharedInstances();
            // The network's settings went with the process.
            if (server_) startServer();
        }
        // The device the program plays, as its options set it.
        if (tablet_) {
            ui::Device::currentDevice()->setUserInterfaceIdiom(ui::UserInterfaceIdiom::Pad);
            ui::Screen::mainScreen().setBounds(cg::Rect(0, 0, 768, 1024));
        }
        session_ = std::make_unique<host::Session>(clock());
        auto delegate = host::Session::makeDelegate(std::nullopt);
        ASSERT_TRUE(delegate) << delegate.error().localizedDescription();
        ASSERT_TRUE(session_->launch(*delegate));
    }

    // Runs one script line; the screen after it.
    std::string run(const std::string& line) {
        auto command = host::Command::parse(line);
        EXPECT_TRUE(command && *command) << line;
        auto result = session_->run(**command);
        EXPECT_TRUE(result) << line << ": " << (result ? "" : result.error().localizedDescription());
        return session_->screen();
    }
    // Runs a line that must fail; its error's text.
    std::string refused(const std::string& line) {
        auto command = host::Command::parse(line);
        EXPECT_TRUE(command && *command) << line;
        auto result = session_->run(**command);
        EXPECT_FALSE(result) << line << " should have failed:\n" << session_->screen();
        return result ? "" : result.error().localizedDescription();
    }

    // The values of a query parameter in the requests the demo server answered for a path, in order.
    std::vector<std::string> served(const std::string& path, const std::string& parameter) const {
        std::vector<std::string> values;
        for (const auto& s : server_->served()) {
            if (s.request.path != path) continue;
            if (auto value = s.request.queryValue(parameter)) values.push_back(*value);
        }
        return values;
    }
    // The clubs whose news were asked for (the category of the other lists left out).
    std::vector<std::string> clubsServed() const {
        std::vector<std::string> clubs;
        for (auto& category : served("/xml/articles/", "c")) {
            if (category != "kpl") clubs.push_back(category);
        }
        return clubs;
    }
    // The requests the demo server answered for a path.
    int hits(const std::string& path) const {
        int count = 0;
        for (const auto& s : server_->served()) count += s.request.path == path;
        return count;
    }
    static int occurrences(const std::string& text, const std::string& part) {
        int count = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
        return count;
    }

    std::unique_ptr<host::DemoServer> server_;
    std::unique_ptr<host::Session> session_;
    bool tablet_ = false;
};
