// The script as the program reads it, end to end: its file, lines that are no text, the numbers
// its commands take and how far its waits may take the clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <sstream>

#include "Classes/services/KPLNotificationBox.h"
#include "platform/foundation/PropertyListSerialization.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/host/ApplicationMain.h"
#include "platform/host/Command.h"
#include "platform/host/CommandTable.h"
#include "platform/host/Options.h"
#include "platform/host/ScriptRunner.h"
#include "platform/ui/Application.h"
#include "tests/platform/host/ProgramTestFixture.h"

namespace script_program_tests {
namespace {

class ScriptProgramTests : public ProgramTestFixture {
protected:
    struct Played {
        bool ok = false;
        std::string out;
        std::string err;
    };
    // Plays script lines as the program plays its script file.
    Played play(const std::string& script) {
        std::istringstream in(script);
        std::ostringstream out, err;
        Played played;
        played.ok = host::runScript(*session_, in, out, err, {false, false});
        played.out = out.str();
        played.err = err.str();
        return played;
    }
    // The requests the demo server answered so far.
    std::size_t requests() const { return server_->served().size(); }
};

// A number past what its command takes is refused as the line is read, saying the bound, and
// nothing changes: not the clock, not the screen, no request. On the live screen, where time
// costs most, "wait 1e17" ran at full speed until killed, and a too large row read as a negative one.
TEST_F(ScriptProgramTests, ANumberPastItsBoundIsRefusedSayingTheBoundAndNothingChanges) {
    launch();
    run("tab Results");
    run("tap Live");
    const std::string longWait = "wait takes at most 21600 seconds (6 hours) at a time; usage: wait SECONDS";
    const std::string longBackground = "background takes at most 315360000 seconds (3650 days) at a time; usage: background SECONDS";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"wait 1e17", longWait},
        {"wait 9223372036854775807", longWait},
        {"wait 1000000", longWait},
        {"wait 21600.5", longWait},
        {"wait inf", longWait},
        {"wait 1e400", longWait},
        {"background 99999999999999999999", longBackground},
        {"background 315360001", longBackground},
        {"wait -1", "wait takes seconds from 0 up; usage: wait SECONDS"},
        {"background -1e400", "background takes seconds from 0 up; usage: background SECONDS"},
        {"row 99999999999999999999 0", "row takes numbers up to 2147483647: 99999999999999999999 is too large; usage: row SECTION ROW"},
        {"row 0 2147483648", "row takes numbers up to 2147483647: 2147483648 is too large; usage: row SECTION ROW"},
        {"hold 4294967296 0", "hold takes numbers up to 2147483647: 4294967296 is too large; usage: hold SECTION ROW"},
        {"cell 99999999999", "cell takes numbers up to 2147483647: 99999999999 is too large; usage: cell N"},
        {"row -99999999999999999999 0", "row takes numbers from 0 up; usage: row SECTION ROW"},
        {"accessory -1 0", "accessory takes numbers from 0 up; usage: accessory SECTION ROW"},
    };
    const double clockBefore = clock().now();
    const std::string screenBefore = session_->screen();
    const std::size_t requestsBefore = requests();
    for (const auto& [line, says] : cases) {
        SCOPED_TRACE(line);
        // Refused before it is played (an accepted "wait 1e17" would never end).
        ASSERT_FALSE(host::Command::parse(line));
        auto played = play(line + "\n");
        EXPECT_FALSE(played.ok);
        EXPECT_EQ(played.err, "kpl: line 1: " + says + "\n");
        EXPECT_EQ(played.out, "");
    }
    EXPECT_EQ(clock().now(), clockBefore);
    EXPECT_EQ(session_->screen(), screenBefore);
    EXPECT_EQ(requests(), requestsBefore);
    // The help of the command and the program's state the bounds.
    for (const std::string& name : {std::string("wait"), std::string("background")}) {
        const std::string bound = name == "wait" ? "at most 21600 seconds (6 hours)" : "at most 315360000 seconds (3650 days)";
        EXPECT_TRUE(ns::contains(host::commandHelp(name).value(), bound)) << name;
        EXPECT_TRUE(ns::contains(host::Options::help(), bound)) << name;
    }
}

// In the background the application is suspended, as on the device: the clock moves at once and
// the live list, which refreshes every minute in front, refreshes once when the time has passed,
// not once a minute meanwhile (an hour cost 60 refreshes and requests, a year hours of real time).
TEST_F(ScriptProgramTests, NothingRunsInTheBackgroundWhileTheTimePasses) {
    launch();
    run("tab Results");
    std::string screen = run("tap Live");
    ASSERT_TRUE(ns::contains(screen, "\"Vigor Lucca\" \"1 - 0\" \"Real Aquila\"")) << screen;
    const std::size_t before = hits("/xml/live/v1/");
    const double from = clock().now();
    run("background 3600");
    EXPECT_GE(clock().now(), from + 3600);
    EXPECT_EQ(hits("/xml/live/v1/"), before + 1);
    screen = run("foreground");
    // The refresh that fell due shows the matches as they stand an hour on.
    EXPECT_TRUE(ns::contains(screen, "\"Vigor Lucca\" \"2 - 1\" \"Real Aquila\"")) << screen;
}

// However a script adds its time up, the clock stays a day short of the latest date the
// application can store (a property list keeps none past early 2069): past it, the notification
// box could no longer keep the date of its last check, and formatted times came out empty.
TEST_F(ScriptProgramTests, TheClockStopsWhereDatesCanStillBeStored) {
    launch();
    const double stored = ns::PropertyListSerialization::kLatestDate;
    // As if the script had let the years pass already, up to three days before that date.
    clock().setNow(stored - 3 * 86400);
    session_->settle();
    const double now = clock().now();
    const auto left = static_cast<long long>(stored - 86400 - now);
    ASSERT_GT(left, 172000);
    auto refused = play("background " + std::to_string(left + 1) + "\n");
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.err, "kpl: line 1: background would take the clock within a day of 2069-01-19 03:14:07 UTC, the latest "
                           "date the application can store: at most " + std::to_string(left) + " seconds may pass from now\n");
    EXPECT_EQ(clock().now(), now) << "nothing changed";
    EXPECT_EQ(ui::Application::sharedApplication()->applicationState(), ui::ApplicationState::Active) << "nothing changed";

    // What is left may pass, and the date of the last check is still stored.
    const double lastCheckBefore = KPLNotificationBox::lastCheckDate().value_or(ns::Date(0)).timeIntervalSinceReferenceDate();
    auto played = play("background " + std::to_string(left) + "\nforeground\n");
    EXPECT_TRUE(played.ok) << played.err;
    auto lastCheck = KPLNotificationBox::lastCheckDate();
    ASSERT_TRUE(lastCheck);
    EXPECT_GT(lastCheck->timeIntervalSinceReferenceDate(), lastCheckBefore);
    EXPECT_LT(clock().now(), stored);

    // There, where the settling after each command may take the clock a little past the mark, no
    // time at all still passes; a second does not.
    const double atTheMark = clock().now();
    played = play("wait 0\nbackground 0\nforeground\n");
    EXPECT_TRUE(played.ok) << played.err;
    EXPECT_EQ(played.err, "");
    EXPECT_LT(clock().now(), stored);
    played = play("wait 1\n");
    EXPECT_FALSE(played.ok);
    EXPECT_TRUE(ns::contains(played.err, "at most 0 seconds may pass from now")) << played.err;
    EXPECT_LT(clock().now(), atTheMark + 86400);
}

// What a script line holds that is no text (control characters, bytes that are not UTF-8) comes
// back escaped, in the error line, in the echo and in the search field it was typed into, so a
// terminal or a log reader gets valid UTF-8 and no escape sequence; letters of any script stay as
// they are.
TEST_F(ScriptProgramTests, BytesThatAreNoTextComeBackEscaped) {
    launch();
    auto played = play("tap \x1b[2Jred\x07 caf\xc3\xa9\tx\n"
                       "jump\xff\xfe\n"
                       "tap \xe2\x82 \xc2\x9b \xed\xa0\x80 \x7f\n"
                       "search \x1b[2Jred\x07 caf\xc3\xa9 \xff\xfe\n");
    EXPECT_FALSE(played.ok);
    for (const std::string* text : {&played.out, &played.err}) {
        EXPECT_TRUE(ns::isValidUTF8(*text));
        for (char c : *text) EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\n') << static_cast<int>(c);
    }
    EXPECT_TRUE(ns::contains(played.out, "> tap \\x1b[2Jred\\x07 caf\xc3\xa9\\tx\n")) << played.out;
    EXPECT_TRUE(ns::contains(played.err, "kpl: line 1: ")) << played.err;
    EXPECT_TRUE(ns::contains(played.err, "\\x1b[2Jred\\x07 caf\xc3\xa9\\tx")) << played.err;
    EXPECT_TRUE(ns::contains(played.err, "kpl: line 2: unknown command \"jump\\xff\\xfe\"")) << played.err;
    EXPECT_TRUE(ns::contains(played.out, "> tap \\xe2\\x82 \\u009b \\xed\\xa0\\x80 \\x7f\n")) << played.out;
    EXPECT_TRUE(ns::contains(played.err, "kpl: line 3: no target \"\\xe2\\x82 \\u009b \\xed\\xa0\\x80 \\x7f\"")) << played.err;
    EXPECT_TRUE(ns::contains(played.out, "search bar \"\\x1b[2Jred\\x07 caf\xc3\xa9 \\xff\\xfe\"")) << played.out;
}

// A script that is a folder fails as a missing one does, before anything starts: it used to open
// and play as an empty script, with exit status 0.
TEST_F(ScriptProgramTests, AScriptThatIsAFolderCannotBeReadAsAMissingOneCannot) {
    const std::string folder = homeDirectory() + "/scripts";
    std::filesystem::create_directories(folder);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {folder, "kpl: cannot read the script " + folder + ": it is a folder\n"},
        {folder + "/missing.kpl", "kpl: cannot read the script " + folder + "/missing.kpl: no such file or directory\n"},
    };
    for (const auto& [path, says] : cases) {
        SCOPED_TRACE(path);
        std::vector<std::string> arguments = {"kpl", "--home", folder + "/home", "--script", path};
        std::vector<char*> argv;
        for (auto& argument : arguments) argv.push_back(argument.data());
        std::ostringstream out, err;
        auto* oldOut = std::cout.rdbuf(out.rdbuf());
        auto* oldErr = std::cerr.rdbuf(err.rdbuf());
        const int status = host::ApplicationMain(static_cast<int>(argv.size()), argv.data(), std::nullopt, std::nullopt);
        std::cout.rdbuf(oldOut);
        std::cerr.rdbuf(oldErr);
        EXPECT_EQ(status, 2);
        EXPECT_EQ(err.str(), says);
        EXPECT_EQ(out.str(), "");
    }
}

}  // namespace
}  // namespace script_program_tests
