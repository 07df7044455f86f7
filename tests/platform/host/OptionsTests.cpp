/*
 * Feeds command lines to Options::parse and script lines to Command::parse, and checks the values
 * or errors that come back; no command is run. A parsed line has two layers: the outer result
 * fails for a refused line, and the inner one is empty for a line that holds no command. The
 * command table ties the tests together, since a parsed command must point into it and both help
 * texts must name its entries.
 */
#include "platform/host/Options.h"

#include <gtest/gtest.h>

#include "platform/host/Command.h"
#include "platform/host/CommandTable.h"

namespace options_tests {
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
                                   "-v", "--quiet", "--cacert", "/tmp/a.pem", "--cacert", "/tmp/b.pem"});
    ASSERT_TRUE(options) << options.error().localizedDescription();
    EXPECT_EQ(options->device, Options::Device::Tablet);
    EXPECT_EQ(options->orientation, Options::Orientation::Landscape);
    EXPECT_EQ(options->home, "/tmp/h");
    // No argument above names the demo, yet its default of true is gone; the two sources exclude
    // each other, so --demo with --connect-to is refused below.
    EXPECT_FALSE(options->demo);
    EXPECT_EQ(options->connectTo, (std::vector<std::string>{"feeds.example:80:127.0.0.1:8080", "::127.0.0.1:9"}));
    EXPECT_EQ(options->script, "-");
    EXPECT_TRUE(options->verbose);
    EXPECT_TRUE(options->quiet);
    EXPECT_EQ(options->caCertificateFiles, (std::vector<std::string>{"/tmp/a.pem", "/tmp/b.pem"}));
}

TEST(OptionsTests, RefusesBadCommandLines) {
    // Each row breaks one rule: a value missing, unknown, empty or short of fields, two options
    // that conflict, an unknown option, or a stray word.
    const std::vector<std::vector<std::string>> bad = {
        {"--device"},
        {"--device", "watch"},
        {"--orientation", "sideways"},
        {"--home"},
        {"--home", ""},
        {"--script"},
        {"--cacert"},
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
        // EXPECT_FALSE lets the test go on after a failure, so error() is read only when there is
        // one.
        if (!options) {
            EXPECT_FALSE(options.error().localizedDescription().empty()) << line;
        }
    }
}

TEST(CommandTests, ParsesEveryCommand) {
    // The defaults are checked too: a row that leaves out indices or seconds expects an empty list
    // or 0.
    struct Case {
        std::string line;
        std::string name;
        std::string text;
        std::vector<int> indices = {};
        double seconds = 0;
    };
    // The text is the rest of the line without its outer blanks and quotes: `  tap   "Fans' Mail"
    // ` gives Fans' Mail. A trailing carriage return is dropped as well.
    const std::vector<Case> cases = {
        {"tab News (plural)", "tab", "News (plural)"},
        {"  tap   \"Fans' Mail\"  ", "tap", "Fans' Mail"},
        {"tap More News...", "tap", "More News..."},
        {"row 1 12", "row", "", {1, 12}},
        {"accessory 0 3", "accessory", "", {0, 3}},
        {"more", "more", ""},
        {"scroll bottom", "scroll", "bottom"},
        {"back", "back", ""},
        {"link x-bottombox://link~0", "link", "x-bottombox://link~0"},
        {"link 2", "link", "2"},
        {"search Ferri", "search", "Ferri"},
        {"rotate landscape", "rotate", "landscape"},
        {"background 600", "background", "", {}, 600},
        {"foreground", "foreground", ""},
        {"memory-warning", "memory-warning", ""},
        {"wait 0.5", "wait", "", {}, 0.5},
        // The largest numbers each command takes.
        {"wait 21600", "wait", "", {}, 21600},
        {"background 315360000", "background", "", {}, 315360000},
        {"row 2147483647 0", "row", "", {2147483647, 0}},
        {"print", "print", ""},
        {"help", "help", ""},
        {"quit\r", "quit", ""},
    };
    for (const auto& c : cases) {
        auto parsed = Command::parse(c.line);
        ASSERT_TRUE(parsed) << c.line << ": " << parsed.error().localizedDescription();
        ASSERT_TRUE(*parsed) << c.line;
        const Command& command = **parsed;
        EXPECT_EQ(command.name, c.name) << c.line;
        EXPECT_EQ(command.text, c.text) << c.line;
        EXPECT_EQ(command.indices, c.indices) << c.line;
        EXPECT_EQ(command.seconds, c.seconds) << c.line;
        // Compares addresses, not contents: spec() has to refer to the table's own entry, never to
        // a copy.
        EXPECT_EQ(&command.spec(), host::findCommand(c.name)) << c.line;
    }
}

TEST(CommandTests, EveryCommandOfTheTableHasHelpAndParses) {
    const std::string help = host::commandHelp();
    for (const auto& spec : host::commandTable()) {
        EXPECT_FALSE(spec.help.empty()) << spec.name;
        EXPECT_TRUE(spec.run) << spec.name;
        // The two spaces are part of the match, so a name inside a sentence after a single space
        // does not count.
        EXPECT_NE(help.find("  " + spec.name), std::string::npos) << spec.name;
        EXPECT_NE(Options::help().find("  " + spec.name), std::string::npos) << spec.name;
    }
}

TEST(CommandTests, AMistypedCommandNamesTheNearestOne) {
    // The slips are a doubled, a dropped and two swapped letters, a capital, and a name cut short.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"tapp Down", "tap"}, {"scrol down", "scroll"}, {"serach Ferri", "search"}, {"Back", "back"},
        {"memory", "memory-warning"}, {"quti", "quit"}, {"hlep", "help"},
    };
    for (const auto& [line, nearest] : cases) {
        auto parsed = Command::parse(line);
        ASSERT_FALSE(parsed) << line;
        EXPECT_NE(parsed.error().localizedDescription().find("did you mean \"" + nearest + "\""), std::string::npos)
            << line << ": " << parsed.error().localizedDescription();
    }
    // A word like no command gets no guess.
    auto parsed = Command::parse("frobnicate");
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error().localizedDescription().find("did you mean"), std::string::npos);
}

TEST(CommandTests, BlankAndCommentLinesAreNoCommands) {
    for (const std::string line : {"", "   ", "# a comment", "  # indented comment"}) {
        auto parsed = Command::parse(line);
        // Success with nothing inside, unlike the refused lines of the next test.
        ASSERT_TRUE(parsed) << line;
        EXPECT_FALSE(*parsed) << line;
    }
}

TEST(CommandTests, RefusesMalformedLines) {
    // "tap  " has only blanks for its text, which counts as none; nan and inf are refused although
    // C++ number parsing can accept them.
    for (const std::string line :
         {"jump", "tab", "tap  ", "search", "link", "row 1", "row a b", "row -1 0", "row 1 2 3", "rotate upside-down",
          "background", "background -5", "background ten", "wait nan", "wait inf", "more now", "quit please", "scroll",
          "scroll sideways", "scroll down down", "dismiss now"}) {
        auto parsed = Command::parse(line);
        EXPECT_FALSE(parsed) << line;
    }
}

}  // namespace
}  // namespace options_tests
