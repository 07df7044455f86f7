#pragma once
// The fixture of the end-to-end tests of what kpl does to the files of its home: each run is the
// program in a process of its own (testing::runPrograms), on a home the test lays out, with files
// of a person's beside the program's own.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/foundation/StringUtilities.h"
#include "testing/ProgramProcess.h"
#include "testing/TestEnvironment.h"

class HomeFilesProgramFixture : public testing::TestEnvironment {
protected:
    void runAll(std::vector<testing::ProgramRun>& runs) { testing::runPrograms(runs, homeDirectory()); }

    // A script of these commands, one a line.
    static std::string lines(const std::vector<std::string>& commands) {
        std::string script;
        for (const auto& command : commands) script += command + "\n";
        return script;
    }
    // The arguments of a run on `home` playing these script lines (none: the launch alone), printing
    // only at "print".
    static std::vector<std::string> arguments(const std::string& home, const std::string& lines = "") {
        std::vector<std::string> arguments{"--home", home, "--quiet"};
        if (lines.empty()) return arguments;
        const std::string script = home + ".kpl";
        std::ofstream(script) << lines;
        arguments.insert(arguments.end(), {"--script", script});
        return arguments;
    }
    // A home in the test's folder that a first run playing these lines made; its path.
    std::string madeHome(const std::string& name, const std::string& lines) {
        const std::string home = homeDirectory() + "/" + name;
        std::vector<testing::ProgramRun> first = {{arguments(home, lines)}};
        runAll(first);
        EXPECT_TRUE(first[0].ended && first[0].status == 0) << first[0].err;
        return home;
    }

    // Puts a file of a person's (its folders made) holding `text`.
    static void put(const std::string& path, const std::string& text = "mine\n") {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << text;
    }
    static void putFIFO(const std::string& path) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path;
    }
    // Dates the item at the path (the link itself, for a link) `days` before the wall clock's now,
    // which is where the program's clock starts.
    static void age(const std::string& path, int days) {
        const std::time_t then = std::time(nullptr) - days * 86400;
        const timespec times[2] = {{then, 0}, {then, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
    }

    static int occurrences(const std::string& text, const std::string& part) {
        int count = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
        return count;
    }
    // What the file manager says when it moves the item at `path` aside to `path` + `suffix`.
    static std::string movedAside(const std::string& path, const std::string& suffix) {
        return "\"" + path + "\"; moved to \"" + path + suffix + "\"\n";
    }
};
