// The program end to end, in-process: the application launched from its main interface file on the
// demo feeds of the loopback server, driven by the script commands, checked on the printed screen.
#include <gtest/gtest.h>

#include <set>

#include "Classes/controllers/KPLTabBarController.h"
#include "Classes/controllers/news/KPLNewsViewController.h"
#include "Classes/controllers/shell/KPLAppDelegate.h"
#include "Classes/controllers/shell/KPLMainInterface.h"
#include "Classes/services/KPLNotificationBox.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/host/DemoServer.h"
#include "platform/host/Session.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "testing/TestEnvironment.h"

namespace {

class ProgramTests : public testing::TestEnvironment {
protected:
    void SetUp() override {
        KPLMainInterface::registerIfNeeded();
        startServer();
    }
    void startServer() {
        server_.reset();
        auto server = host::DemoServer::start(host::DemoServer::defaultFeedsFolder());
        ASSERT_TRUE(server) << server.error().localizedDescription();
        server_ = std::move(*server);
    }
    void TearDown() override {
        if (session_) session_->terminate();
        session_.reset();
        ns::resetSharedInstances();
        runLoop().resetWhenBackgroundWorkEnds();
        server_.reset();
    }

    // A launch as the program makes it: the delegate of the main interface file.
    void launch() {
        if (session_) {
            // A restart: the old process ends, a new one starts on the same home folder.
            session_->terminate();
            session_.reset();
            ns::resetSharedInstances();
            // The network's settings went with the process.
            startServer();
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
    // The requests the demo server answered for a path whose query holds the parameter.
    std::vector<std::string> served(const std::string& path, const std::string& parameter) const {
        std::vector<std::string> values;
        for (const auto& s : server_->served()) {
            if (s.request.path != path) continue;
            if (auto value = s.request.queryValue(parameter)) values.push_back(*value);
        }
        return values;
    }
    static std::shared_ptr<KPLTabBarController> tabs() {
        auto* window = ui::Application::sharedApplication()->keyWindow();
        return window ? std::dynamic_pointer_cast<KPLTabBarController>(window->rootViewController()) : nullptr;
    }
    // The news list shown by the selected tab.
    static KPLNewsViewController* list() {
        auto tabBar = tabs();
        if (!tabBar) return nullptr;
        auto* navigation = dynamic_cast<ui::NavigationController*>(tabBar->selectedViewController());
        return navigation ? dynamic_cast<KPLNewsViewController*>(navigation->viewControllers().front().get()) : nullptr;
    }
    static int occurrences(const std::string& text, const std::string& part) {
        int count = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
        return count;
    }

    std::unique_ptr<host::DemoServer> server_;
    std::unique_ptr<host::Session> session_;
};

TEST_F(ProgramTests, ThePhoneOnTheDemoFeeds) {
    launch();
    std::string screen = session_->screen();
    // The tabs in their order, the grouped news list selected, the news of two days.
    EXPECT_TRUE(ns::contains(screen, "tab bar: [\"News\"] | \"Fans' Mail\"\n")) << screen;
    EXPECT_TRUE(ns::contains(screen, "navigation bar: [League]")) << screen;
    EXPECT_TRUE(ns::contains(screen, "header \"Sunday, October 20, 2013\"")) << screen;
    EXPECT_TRUE(ns::contains(screen, "header \"Saturday, October 19, 2013\"")) << screen;
    ASSERT_TRUE(list());
    ASSERT_EQ(list()->countAllNews(), 20);

    // The "more" row brings the second page; its first news repeats the last of the first page
    // and is shown once.
    screen = run("more");
    EXPECT_TRUE(ns::contains(screen, "header \"Friday, October 18, 2013\"")) << screen;
    EXPECT_EQ(served("/xml/articles/", "start"), (std::vector<std::string>{"0", "20"}));
    ASSERT_TRUE(list()->ungroupedNews());
    std::set<std::string> codes;
    for (const auto& news : *list()->ungroupedNews()) codes.insert(news->code().value_or("-1"));
    EXPECT_EQ(list()->ungroupedNews()->size(), 38u);
    EXPECT_EQ(codes.size(), 38u);
    EXPECT_EQ(list()->countAllNews(), 38);

    // A search opens over the list and asks for the text.
    screen = run("search Ferri");
    EXPECT_TRUE(ns::contains(screen, "modal")) << screen;
    EXPECT_EQ(served("/xml/articles/", "q").back(), "Ferri");
    screen = run("tap Done");
    EXPECT_FALSE(ns::contains(screen, "modal")) << screen;

    // Another section, through the picker.
    run("tap League");
    run("tap Europe");
    screen = run("tap Done");
    EXPECT_TRUE(ns::contains(screen, "navigation bar: [Europe]")) << screen;
    EXPECT_EQ(served("/xml/articles/", "s").back(), "kpl-demo.example-5");
    EXPECT_TRUE(ns::contains(screen, "Real Aquila learn their opponents for the next round")) << screen;

    // Ten minutes in the background: the list shown reloads when the application comes back.
    run("tab Fans' Mail");
    const auto loadsBefore = served("/xml/articles/", "s").size();
    run("background 600");
    screen = run("foreground");
    EXPECT_GT(served("/xml/articles/", "s").size(), loadsBefore);
    EXPECT_TRUE(ns::contains(screen, "tab bar: \"News\" | [\"Fans' Mail\"]")) << screen;

    // A restart opens the tab used last; the notification box now fetches since the first launch.
    launch();
    screen = session_->screen();
    EXPECT_TRUE(ns::contains(screen, "tab bar: \"News\" | [\"Fans' Mail\"]")) << screen;
    EXPECT_EQ(occurrences(screen, "Fans' mail:"), 4) << screen;
    EXPECT_EQ(served("/xml/update/", "t"), (std::vector<std::string>{"3"}));
    auto delegate = std::dynamic_pointer_cast<KPLAppDelegate>(ui::Application::sharedApplication()->delegate());
    ASSERT_TRUE(delegate);
    EXPECT_EQ(delegate->notificationBox()->unreadNotificationsOfKind(KPLNotificationKindMagazine)->size(), 2u);
    EXPECT_EQ(delegate->notificationBox()->unreadNotificationsOfKind(KPLNotificationKindLiveMatch)->size(), 5u);
}

}  // namespace
