// Property lists where the home keeps the program's settings, its offline queue and a kept archive,
// within the length the program reads there, that name one value millions of times (a binary
// list's one-byte references to one empty string, an XML list of `<true/>`): each reference used to
// become a value of its own, 300 MB for a file of 4 MB and 2 GB (and 20 s) for the live matches'
// cache of 33 MB. Now such a file reads as damaged, quickly, and the run stays small; a real queue
// of thousands of shares still reads, within the same bound.
#include <malloc.h>

#include <cstdint>
#include <functional>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/platform/foundation/ExpandingPropertyLists.h"
#include "tests/platform/host/HomeFilesProgramFixture.h"

namespace expanding_home_file_program_tests {
namespace {

namespace fs = std::filesystem;
using testing::ProgramRun;

using ExpandingHomeFileProgramTests = HomeFilesProgramFixture;

// The most a run may take; the sanitizers' own memory comes on top of the program's.
constexpr long kRunMemoryKiB = 100 * 1024;

void write(const std::string& path, const ns::Data& data) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data.data()),
                                                                  static_cast<std::streamsize>(data.size()));
}

// An XML queue of `count` shares of an article, as the program writes it.
ns::Data queueOfShares(int count) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<array>\n";
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        out += "\t<dict>\n\t\t<key>item</key>\n\t\t<dict>\n\t\t\t<key>contentType</key>\n\t\t\t<integer>1</integer>\n"
               "\t\t\t<key>text</key>\n\t\t\t<string>The latest from the training ground " + n + "</string>\n"
               "\t\t\t<key>title</key>\n\t\t\t<string>Audax Murge beat Sporting Brenta " + n + "</string>\n"
               "\t\t\t<key>type</key>\n\t\t\t<string>url</string>\n\t\t\t<key>url</key>\n"
               "\t\t\t<string>http://www.kpl-demo.example/news/article-" + n + ".html</string>\n\t\t</dict>\n"
               "\t\t<key>service</key>\n\t\t<string>twitter</string>\n\t</dict>\n";
    }
    out += "</array>\n</plist>\n";
    return ns::Data(out.begin(), out.end());
}

TEST_F(ExpandingHomeFileProgramTests, ListsThatNameMillionsOfValuesReadAsDamagedAndTheRunStaysSmall) {
    const std::string live = "tab Results\ntap Live\nprint\n";
    const std::string made = madeHome("made", live);
    const std::string liveCache = "Library/Caches/KPLLiveMatchesViewControllerPreviousInProgressLiveMatchesCache";
    ASSERT_TRUE(fs::exists(made + "/" + liveCache));
    ASSERT_LT(queueOfShares(9000).size(), 4u << 20);
    struct Case {
        const char* name;
        std::string file;  // under the home
        std::function<ns::Data()> contents;
        std::string script;
        std::string shows;
        bool said;  // whether standard error names the file
    };
    const std::vector<Case> cases = {
        {"the settings", "Library/Preferences/UserDefaults.plist", [] { return kpltest::arrayOfReferencesToOneString(4'190'000); }, "print\n",
         "tab bar:", true},
        {"the offline queue", "Library/Sharing/OfflineQueue.plist", [] { return kpltest::arrayOfReferencesToOneString(4'190'000); }, "print\n",
         "tab bar:", false},
        {"an XML queue of <true/>", "Library/Sharing/OfflineQueue.plist", [] { return kpltest::xmlArrayOfTrue(4'190'000); }, "print\n", "tab bar:",
         false},
        {"the live matches' cache", liveCache, [] { return kpltest::arrayOfReferencesToOneString(33'000'000); }, live,
         "\"Vigor Lucca\" \"1 - 0\" \"Real Aquila\"", false},
        {"a real queue of 9,000 shares", "Library/Sharing/OfflineQueue.plist", [] { return queueOfShares(9000); }, "print\n",
         "tab bar:", false},
    };
    // The same runs without the file, for the memory the sanitizers take.
    std::vector<ProgramRun> runs = {{arguments(homeDirectory() + "/plain", live)}};
    fs::copy(made, homeDirectory() + "/plain", fs::copy_options::recursive);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string home = homeDirectory() + "/home-" + std::to_string(i);
        fs::copy(made, home, fs::copy_options::recursive);
        write(home + "/" + cases[i].file, cases[i].contents());
        runs.push_back({arguments(home, cases[i].script)});
    }
    // A run's peak counts the pages it had from this process when forked: the files' bytes, freed,
    // go back to the system first.
    ::malloc_trim(0);
    runAll(runs);
    // The real queue was read: its shares went out at the launch.
    EXPECT_NE(testing::regularFileContents(homeDirectory() + "/home-4/Library/Sharing/sent.jsonl").find("article-8999.html"),
              std::string::npos);

    ASSERT_TRUE(runs[0].ended && runs[0].status == 0) << runs[0].err;
    const long limit = testing::kSanitizedBuild ? runs[0].peakMemoryKiB + kRunMemoryKiB : kRunMemoryKiB;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const ProgramRun& run = runs[i + 1];
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(run.ended);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_LT(run.peakMemoryKiB, limit);
        // Refused at once: no command waits on the reading ("still busy after 10 s").
        EXPECT_EQ(run.err.find("still busy"), std::string::npos) << run.err;
        EXPECT_NE(run.out.find(c.shows), std::string::npos) << run.out;
        if (c.said) {
            EXPECT_NE(run.err.find(homeDirectory() + "/home-" + std::to_string(i) + "/" + c.file), std::string::npos) << run.err;
        }
    }
}

}  // namespace
}  // namespace expanding_home_file_program_tests
