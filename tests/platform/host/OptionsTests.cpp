#include "platform/host/Options.h"

#include <gtest/gtest.h>

#include "platform/host/Command.h"

namespace {

using host::Command;
using host::Options;

TEST(OptionsTests, DefaultsToThePhoneOnTheDemoFeeds) {
    auto options = Options::parse(std::vector<std::string>{});
    ASSERT_TRUE(options);
    EXPECT_EQ(options->device, Options::Device::Phone);
    EXPECT_EQ(options->orientation, Options::Orientation::Portrait);
    EXPECT_TRUE(options->demo);
    EXPECT_FALSE(options->script);
    EXPECT_FALSE(options->home);
    EXPECT_FALSE(options->verbose);
    EXPECT_FALSE(options->quiet);
}

TEST(OptionsTests, ReadsEveryOption) {
    auto options = Options::parse({"--device", "tablet", "--orientation", "landscape", "--home", "/tmp/h", "--connect-to",
                                   "feeds.example:80:127.0.0.1:8080", "--connect-to", "::127.0.0.1:9", "--script", "-",
                                   "-v", "--quiet"});
    ASSERT_TRUE(options) << options.error().localizedDescription();
    EXPECT_EQ(options->device, Options::Device::Tablet);
    EXPECT_EQ(options->orientation, Options::Orientation::Landscape);
    EXPECT_EQ(options->home, "/tmp/h");
    EXPECT_FALSE(options->demo);
    EXPECT_EQ(options->connectTo, (std::vector<std::string>{"feeds.example:80:127.0.0.1:8080", "::127.0.0.1:9"}));
    EXPECT_EQ(options->script, "-");
    EXPECT_TRUE(options->verbose);
    EXPECT_TRUE(options->quiet);
}

TEST(OptionsTests, RefusesBadCommandLines) {
    const std::vector<std::vector<std::string>> bad = {
        {"--device"},
        {"--device", "watch"},
        {"--orientation", "sideways"},
        {"--home"},
        {"--home", ""},
        {"--script"},
        {"--connect-to", "feeds.example"},
        {"--demo", "--connect-to", "a:80:127.0.0.1:81"},
        {"--frobnicate"},
        {"extra"},
    };
    for (const auto& arguments : bad) {
        auto options = Options::parse(arguments);
        std::string line;
        for (const auto& a : arguments) line += a + " ";
        EXPECT_FALSE(options) << line;
        if (!options) {
            EXPECT_FALSE(options.error().localizedDescription().empty()) << line;
        }
    }
}

TEST(CommandTests, ParsesEveryCommand) {
    struct Case {
        std::string line;
        Command::Kind kind;
        std::string text;
        int section = 0;
        int row = 0;
        double seconds = 0;
    };
    const std::vector<Case> cases = {
        {"tab News (plural)", Command::Kind::Tab, "News (plural)"},
        {"  tap   \"Fans' Mail\"  ", Command::Kind::Tap, "Fans' Mail"},
        {"tap More News...", Command::Kind::Tap, "More News..."},
        {"row 1 12", Command::Kind::Row, "", 1, 12},
        {"more", Command::Kind::More, ""},
        {"back", Command::Kind::Back, ""},
        {"link x-bottombox://link~0", Command::Kind::Link, "x-bottombox://link~0"},
        {"search Ferri", Command::Kind::Search, "Ferri"},
        {"rotate landscape", Command::Kind::Rotate, "landscape"},
        {"background 600", Command::Kind::Background, "", 0, 0, 600},
        {"foreground", Command::Kind::Foreground, ""},
        {"memory-warning", Command::Kind::MemoryWarning, ""},
        {"wait 0.5", Command::Kind::Wait, "", 0, 0, 0.5},
        {"print", Command::Kind::Print, ""},
        {"quit\r", Command::Kind::Quit, ""},
    };
    for (const auto& c : cases) {
        auto parsed = Command::parse(c.line);
        ASSERT_TRUE(parsed) << c.line << ": " << parsed.error().localizedDescription();
        ASSERT_TRUE(*parsed) << c.line;
        const Command& command = **parsed;
        EXPECT_EQ(command.kind, c.kind) << c.line;
        EXPECT_EQ(command.text, c.text) << c.line;
        EXPECT_EQ(command.section, c.section) << c.line;
        EXPECT_EQ(command.row, c.row) << c.line;
        EXPECT_EQ(command.seconds, c.seconds) << c.line;
    }
}

TEST(CommandTests, BlankAndCommentLinesAreNoCommands) {
    for (const std::string line : {"", "   ", "# a comment", "  # indented comment"}) {
        auto parsed = Command::parse(line);
        ASSERT_TRUE(parsed) << line;
        EXPECT_FALSE(*parsed) << line;
    }
}

TEST(CommandTests, RefusesMalformedLines) {
    for (const std::string line :
         {"jump", "tab", "tap  ", "search", "link", "row 1", "row a b", "row -1 0", "row 1 2 3", "rotate upside-down",
          "background", "background -5", "background ten", "wait nan", "wait inf", "more now", "quit please"}) {
        auto parsed = Command::parse(line);
        EXPECT_FALSE(parsed) << line;
    }
}

}  // namespace
