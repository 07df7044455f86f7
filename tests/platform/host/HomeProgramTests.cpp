// The home folder as the program meets it: one that cannot be a folder is refused before the
// launch; settings, a message sent or a share made that cannot be written are said to be lost, not
// kept, and fail the run; a folder in the place of the analytics log, or a file (or a link that
// leads to no folder) in that of any folder the program writes in, goes aside so what is written
// there is kept; a link to a folder elsewhere is followed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/host/ApplicationMain.h"
#include "platform/host/Options.h"
#include "platform/services/AnalyticsClient.h"
#include "tests/platform/host/ProgramTestFixture.h"

namespace home_program_tests {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTournamentKey = "KPLCalendarAndClassificationTournamentLastSelected";
constexpr const char* kPickSerieB = "tab Results\ntap Serie A\ntap Serie B\ntap Done\n";

class HomeProgramTests : public ProgramTestFixture {
protected:
    void SetUp() override {
        ProgramTestFixture::SetUp();
        // The program starts as a new process does: nothing shared made yet (the settings the demo
        // server's set-up wrote went to the test's own home). Each run ends the same way.
        ns::resetSharedInstances();
    }

    struct Ran {
        int status = -1;
        std::string out;
        std::string err;
    };
    // Runs the program as `kpl ARGUMENTS`, with --quiet and a script file of these lines when given.
    Ran runProgram(std::vector<std::string> arguments, const std::string& script = "") {
        if (!script.empty()) {
            const std::string file = homeDirectory() + "/script.kpl";
            std::ofstream(file) << script;
            arguments.insert(arguments.end(), {"--quiet", "--script", file});
        }
        arguments.insert(arguments.begin(), "kpl");
        std::vector<char*> argv;
        for (auto& argument : arguments) argv.push_back(argument.data());
        Ran ran;
        std::ostringstream out;
        auto* oldOut = std::cout.rdbuf(out.rdbuf());
        ::testing::internal::CaptureStderr();
        ran.status = host::ApplicationMain(static_cast<int>(argv.size()), argv.data(), std::nullopt, std::nullopt);
        ran.err = ::testing::internal::GetCapturedStderr();
        std::cout.rdbuf(oldOut);
        ran.out = out.str();
        return ran;
    }

    std::string home() const { return homeDirectory() + "/home"; }
    std::string preferences() const { return home() + "/Library/Preferences"; }
    std::string settingsFile() const { return preferences() + "/UserDefaults.plist"; }
    // The tournament the next launch would read.
    std::optional<std::string> keptTournament() const { return ns::UserDefaults(settingsFile()).stringForKey(kTournamentKey); }

    // Refuses every write into the preferences folder as a read-only folder does for all but root.
    void refusePreferenceWrites(std::function<bool()> refusing = [] { return true; }) { refuseWritesUnder(preferences(), refusing); }
    void refuseWritesUnder(const std::string& folder, std::function<bool()> refusing = [] { return true; }) {
        ns::FileManager::defaultManager()->setWriteFault(
            [folder, refusing](const std::string& path) -> std::optional<ns::Error> {
                if (!ns::hasPrefix(path, folder) || !refusing()) return std::nullopt;
                return ns::Error::withDescription(ns::kCocoaErrorDomain, ns::kFileWriteNoPermissionError,
                                                  "Cannot write \"" + path + "\": " + std::strerror(EACCES));
            });
    }
    // Where the symbolic link at the path leads; empty when there is none.
    static std::string linkTarget(const std::string& path) {
        std::error_code ec;
        return fs::read_symlink(path, ec).string();
    }
    static std::string contentsOf(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

// A home that is a file, or under one, used to run: every write failed, stderr said the settings
// were kept for the next launch, and the run ended with status 0. Now it is refused before the
// launch as an empty --home is, by option or environment, and the file stays as it was. So is a
// home that is, or lies under, a symbolic link that leads nowhere (a disk not mounted).
TEST_F(HomeProgramTests, AHomeThatIsAFileOrHasOneInItsPathIsRefusedBeforeTheLaunch) {
    const std::string file = homeDirectory() + "/notes.txt";
    std::ofstream(file) << "someone's notes\n";
    // A home on a disk that is not there.
    const std::string link = homeDirectory() + "/unmounted";
    fs::create_symlink(homeDirectory() + "/nowhere", link);
    struct Case {
        std::vector<std::string> arguments;
        std::string kplHome;  // set for the run, the program's own home left to it
        std::string says;
    };
    const std::vector<Case> cases = {
        {{"--home", file}, "", "kpl: --home " + file + " is a file, not a folder\n"},
        {{"--home", file + "/sub/home"}, "", "kpl: --home " + file + "/sub/home cannot be made: " + file + " is a file\n"},
        {{}, file, "kpl: KPL_HOME " + file + " is a file, not a folder\n"},
        {{}, file + "/home", "kpl: KPL_HOME " + file + "/home cannot be made: " + file + " is a file\n"},
        {{"--home", link}, "", "kpl: --home " + link + " is a symbolic link that leads to no folder\n"},
        {{"--home", link + "/home"}, "",
         "kpl: --home " + link + "/home cannot be made: " + link + " is a symbolic link that leads to no folder\n"},
    };
    auto files = ns::FileManager::defaultManager();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        if (!c.kplHome.empty()) {
            ::setenv("KPL_HOME", c.kplHome.c_str(), 1);
            files->setHomeDirectory("");
        }
        const Ran ran = runProgram(c.arguments, "tab Results\n");
        ::unsetenv("KPL_HOME");
        ns::FileManager::defaultManager()->setHomeDirectory(homeDirectory());
        EXPECT_EQ(ran.status, 2);
        EXPECT_EQ(ran.err, c.says);
        EXPECT_EQ(ran.out, "");
        EXPECT_EQ(contentsOf(file), "someone's notes\n");
        EXPECT_FALSE(fs::exists(file + ".folder"));
        EXPECT_EQ(linkTarget(link), homeDirectory() + "/nowhere");
        EXPECT_FALSE(fs::exists(homeDirectory() + "/nowhere"));
    }
}

// Settings that cannot be written were said to be "kept for the next launch", and the run ended
// with status 0, though the next launch had none of them. Now stderr says they stay in memory while
// writes fail, and at the end that they were not saved; the status is 1.
TEST_F(HomeProgramTests, SettingsThatCannotBeWrittenAreSaidToBeLostAndFailTheRun) {
    const Ran first = runProgram({"--home", home()}, "tab Results\n");
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_TRUE(fs::is_regular_file(settingsFile()));
    const std::string before = contentsOf(settingsFile());
    // The folder and its files read-only; root, who writes there anyway, meets the same refusal.
    const auto writable = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    for (const auto& entry : fs::directory_iterator(preferences())) fs::permissions(entry.path(), writable, fs::perm_options::remove);
    fs::permissions(preferences(), writable, fs::perm_options::remove);
    if (::geteuid() == 0) refusePreferenceWrites();

    const Ran ran = runProgram({"--home", home()}, kPickSerieB);
    fs::permissions(preferences(), writable, fs::perm_options::add);
    EXPECT_EQ(ran.status, 1);
    const std::string reason = "Cannot write \"" + settingsFile() + "\": " + std::strerror(EACCES);
    EXPECT_EQ(occurrences(ran.err, "UserDefaults: cannot save the settings (" + reason +
                                       "); they stay in memory, and each later change tries again\n"),
              1)
        << ran.err;
    const auto said = ran.err.rfind("kpl: the settings changed in this run were not saved (" + reason + "; not saved: ");
    EXPECT_NE(said, std::string::npos) << ran.err;
    EXPECT_TRUE(ns::hasSuffix(ran.err, ")\n")) << ran.err;
    EXPECT_TRUE(ns::contains(ran.err.substr(said == std::string::npos ? 0 : said), "LastUsedTab")) << ran.err;
    EXPECT_FALSE(ns::contains(ran.err, "kept for the next launch")) << ran.err;
    EXPECT_TRUE(ns::contains(host::Options::help(), "1 when a command failed, the application did\n"
                                                    "not launch, or settings changed, a message sent, a share made or a picture saved in the run\n"
                                                    "could not be saved"));
    // What it said: the next launch finds the settings as the run before left them (where the
    // folder itself refused the writes: root's refusal went with the run's shared instances).
    if (::geteuid() != 0) {
        EXPECT_EQ(contentsOf(settingsFile()), before);
        EXPECT_NE(keptTournament(), "KPLTournamentSerieB");
    }
}

// Writes that fail for a while and then succeed lose nothing: the settings held in memory reach
// the file at the next change, and the run ends well.
TEST_F(HomeProgramTests, AWriteThatSucceedsLaterInTheRunClearsTheFailure) {
    // Refused for the program's first half hour (the program's clock starts at the real time).
    const double lifted = ns::SystemClock().now() + 1800;
    refusePreferenceWrites([lifted] { return ns::Date::now().timeIntervalSinceReferenceDate() < lifted; });
    const Ran ran = runProgram({"--home", home()}, std::string(kPickSerieB) + "wait 3600\ntap Serie B\ntap Lega Pro 1st Division Group A\ntap Done\n");
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_TRUE(ns::contains(ran.err, "UserDefaults: cannot save the settings (")) << ran.err;
    EXPECT_FALSE(ns::contains(ran.err, "not saved")) << ran.err;
    EXPECT_EQ(keptTournament(), "KPLTournamentLegaPro1A");
}

// The analytics log is appended to, never written whole, so a folder in its place made every
// append fail for good and every event was dropped. Now the folder goes aside as under a file
// written whole, with what it holds, and the events are written.
TEST_F(HomeProgramTests, AFolderInThePlaceOfTheAnalyticsLogGoesAsideAndTheEventsAreKept) {
    const std::string log = home() + "/Library/" + svc::AnalyticsClient::kLogLibraryPath;
    fs::create_directories(log);
    std::ofstream(log + "/note.txt") << "someone's";
    const Ran ran = runProgram({"--home", home()}, "tab Results\nbackground 5\nforeground\n");
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(occurrences(ran.err, "FileManager: a folder stood in the place of the file \"" + log + "\"; moved to \"" + log + ".folder\"\n"), 1)
        << ran.err;
    ASSERT_TRUE(fs::is_regular_file(log));
    const std::string events = contentsOf(log);
    for (const std::string line : {"\"type\":\"sessionStart\"", "\"name\":\"Classification\"", "\"type\":\"sessionEnd\""}) {
        EXPECT_TRUE(ns::contains(events, line)) << line << "\n" << events;
    }
    EXPECT_EQ(contentsOf(log + ".folder/note.txt"), "someone's");
}

// A message sent or a share made went nowhere without a word when a file stood where its folder
// belongs in the home, or that folder was read-only: the composer closed as if sent, and the run
// ended with status 0. Now a file in the way goes aside with what it holds and the message or share
// is written; one that still cannot be written is said on standard error and fails the run. The
// composer closes either way, as the application's screens say.
TEST_F(HomeProgramTests, AMessageSentOrAShareMadeIsWrittenOrSaidToBeLost) {
    const std::string sendMail = "tab Fans' Mail\ntap Compose New Message...\ntap Send\nprint\n";
    const std::string shareArticle = "tab News\nrow 0 0\ntap Close\nlink 1\ntap Facebook\n";
    struct Case {
        std::string script;
        std::string kept;     // the folder the message or share goes into, under the home
        std::string blocked;  // where a file stands, or the folder that is read-only
        bool readOnly = false;
        std::string lost;     // what the end of the run says of it, when lost
    };
    const std::vector<Case> cases = {
        {sendMail, "Library/Mail/Sent", "Library/Mail/Sent"},
        {sendMail, "Library/Mail/Sent", "Library/Mail"},
        {shareArticle, "Library/Sharing", "Library/Sharing"},
        {sendMail + "tap Compose New Message...\ntap Send\n", "Library/Mail/Sent", "Library/Mail/Sent", true,
         "kpl: 2 messages sent in this run were not written ("},
        {shareArticle, "Library/Sharing", "Library/Sharing", true, "kpl: 1 share made in this run was not recorded ("},
    };
    const auto writable = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.blocked + (c.readOnly ? " read-only" : " a file"));
        const std::string root = home() + "-" + std::to_string(++run);
        const std::string blocked = root + "/" + c.blocked;
        const std::string kept = root + "/" + c.kept;
        if (c.readOnly) {
            fs::create_directories(blocked);
            fs::permissions(blocked, writable, fs::perm_options::remove);
            if (::geteuid() == 0) refuseWritesUnder(blocked);
        } else {
            fs::create_directories(fs::path(blocked).parent_path());
            std::ofstream(blocked) << "someone's notes\n";
        }

        const Ran ran = runProgram({"--home", root}, c.script);
        ns::FileManager::defaultManager()->setWriteFault(nullptr);
        if (c.readOnly) fs::permissions(blocked, writable, fs::perm_options::add);

        std::vector<std::string> written;
        if (fs::is_directory(kept)) {
            for (const auto& entry : fs::directory_iterator(kept)) written.push_back(entry.path().filename().string());
        }
        if (ns::hasPrefix(c.script, sendMail)) {
            EXPECT_TRUE(ns::contains(ran.out, "button \"Compose New Message...\"")) << ran.out;  // the composer closed
        }
        if (c.readOnly) {
            EXPECT_EQ(ran.status, 1);
            EXPECT_TRUE(written.empty()) << ns::join(written, ", ");
            const auto says = ran.err.rfind(c.lost);
            EXPECT_NE(says, std::string::npos) << ran.err;
            if (says != std::string::npos) {
                EXPECT_TRUE(ns::hasPrefix(ran.err.substr(says + c.lost.size()), "Cannot write \"" + blocked)) << ran.err;
            }
            EXPECT_TRUE(ns::hasSuffix(ran.err, std::string(": ") + std::strerror(EACCES) + ")\n")) << ran.err;
            continue;
        }
        EXPECT_EQ(ran.status, 0) << ran.err;
        EXPECT_EQ(ran.err, "FileManager: a file stood in the place of the folder \"" + blocked + "\"; moved to \"" + blocked +
                               ".file\"\n");
        EXPECT_EQ(contentsOf(blocked + ".file"), "someone's notes\n");
        EXPECT_EQ(written.size(), 1u) << ns::join(written, ", ");
        if (written.size() != 1) continue;
        const std::string record = contentsOf(kept + "/" + written[0]);
        if (ns::hasPrefix(c.script, sendMail)) {
            EXPECT_TRUE(ns::hasSuffix(written[0], ".eml")) << written[0];
            EXPECT_TRUE(ns::hasPrefix(record, "To: fans@kpl-demo.example\n")) << record;
        } else {
            EXPECT_EQ(written[0], "sent.jsonl");
            EXPECT_TRUE(ns::contains(record, "\"service\":\"Facebook\"")) << record;
        }
    }
}

// A file where a folder of the home belongs made every write there fail: the settings were said
// not saved on every run, even a bare print, with status 1, and the caches, thumbnails, icons and
// the magazine's issues were lost without a word (a downloaded issue "had no name to be stored
// under"). A link that leads nowhere or to a file did the same. Now each goes aside as NAME.file,
// said on standard error, what the run writes is kept, the setting too, and the next run is clean.
// A link to a folder elsewhere (a cache on another disk) is followed, and nothing outside the home moves.
TEST_F(HomeProgramTests, AFileInThePlaceOfAFolderOfTheHomeGoesAsideAndWhatIsWrittenThereIsKept) {
    const std::string setting = "setting KPLPreferenceSearchFieldTextSaved false\n";
    const std::string downloadIssue = "tab Magazine\nrow 0 0\ntap Yes\n";
    enum class Kind { File, LinkToNowhere, LinkToFile, LinkToFolder };
    struct Case {
        std::string blocked;  // under the home: where the file or link stands
        Kind kind;
        std::string script;   // after the setting
        std::string written;  // under the home: what the run must write past it
    };
    const std::string issue = "Library/Caches/KPLMagazine/mag-2013-11.pdf";
    const std::string thumbnails = "Library/Caches/KPLNewsViewController-ThumbsCache";
    const std::vector<Case> cases = {
        {"Library/Preferences", Kind::File, "", "Library/Preferences/UserDefaults.plist"},
        {"Library", Kind::File, downloadIssue, issue},
        {"Library/Preferences", Kind::LinkToNowhere, "", "Library/Preferences/UserDefaults.plist"},
        {"Library/Preferences", Kind::LinkToFile, "", "Library/Preferences/UserDefaults.plist"},
        {"Library/Caches", Kind::File, downloadIssue, issue},
        {"Library/Caches", Kind::LinkToNowhere, downloadIssue, issue},
        {"Library/Caches/KPLMagazine", Kind::File, downloadIssue, issue},
        {"tmp", Kind::File, downloadIssue, issue},
        {thumbnails, Kind::File, "", thumbnails},
        {"Library/Caches/KPLTeam/Icon", Kind::File, "tab Results\n", "Library/Caches/KPLTeam/Icon"},
        {"Library/Analytics", Kind::File, "background 5\nforeground\n", "Library/Analytics/events.jsonl"},
        {"Library/Caches", Kind::LinkToFolder, downloadIssue, issue},
    };
    int run = 0;
    for (const auto& c : cases) {
        const char* kinds[] = {"a file", "a link to nowhere", "a link to a file", "a link to a folder"};
        SCOPED_TRACE(std::string(kinds[static_cast<int>(c.kind)]) + " at " + c.blocked);
        const std::string root = home() + "-" + std::to_string(++run);
        const std::string blocked = root + "/" + c.blocked;
        const std::string elsewhere = root + "-elsewhere";  // outside the home
        fs::create_directories(fs::path(blocked).parent_path());
        switch (c.kind) {
            case Kind::File: std::ofstream(blocked) << "someone's notes\n"; break;
            case Kind::LinkToNowhere: fs::create_symlink(elsewhere, blocked); break;
            case Kind::LinkToFile:
                std::ofstream(elsewhere) << "someone's notes\n";
                fs::create_symlink(elsewhere, blocked);
                break;
            case Kind::LinkToFolder:
                fs::create_directories(elsewhere);
                fs::create_symlink(elsewhere, blocked);
                break;
        }
        const std::string settings = root + "/Library/Preferences/UserDefaults.plist";
        // The setting as the next launch reads it.
        const auto kept = [&settings] {
            return ns::UserDefaults(settings).objectForKey("KPLPreferenceSearchFieldTextSaved").debugDescription();
        };

        const Ran ran = runProgram({"--home", root}, setting + c.script);
        ns::resetSharedInstances();
        EXPECT_EQ(ran.status, 0) << ran.err;
        if (c.kind == Kind::LinkToFolder) {
            EXPECT_EQ(ran.err, "");
            EXPECT_EQ(linkTarget(blocked), elsewhere);
        } else {
            const std::string what = c.kind == Kind::File ? "a file" : "a symbolic link that leads to no folder";
            EXPECT_EQ(ran.err, "FileManager: " + what + " stood in the place of the folder \"" + blocked + "\"; moved to \"" +
                                   blocked + ".file\"\n");
        }
        if (c.kind == Kind::File) {
            EXPECT_EQ(contentsOf(blocked + ".file"), "someone's notes\n");
        }
        if (c.kind == Kind::LinkToNowhere || c.kind == Kind::LinkToFile) {
            EXPECT_EQ(linkTarget(blocked + ".file"), elsewhere);
        }
        if (c.kind == Kind::LinkToFile) {
            EXPECT_EQ(contentsOf(elsewhere), "someone's notes\n");
        }
        EXPECT_TRUE(fs::is_directory(blocked));
        EXPECT_TRUE(fs::exists(root + "/" + c.written));
        if (fs::is_directory(root + "/" + c.written)) {
            EXPECT_FALSE(fs::is_empty(root + "/" + c.written));
        }
        if (c.kind == Kind::LinkToFolder) {
            EXPECT_TRUE(fs::is_regular_file(elsewhere + "/KPLMagazine/mag-2013-11.pdf"));
        }
        EXPECT_EQ(kept(), ns::Value(false).debugDescription());

        // The next run meets the home as a fresh one, and finds the setting.
        const Ran next = runProgram({"--home", root}, "print\n");
        ns::resetSharedInstances();
        EXPECT_EQ(next.status, 0) << next.err;
        EXPECT_EQ(next.err, "");
        EXPECT_EQ(kept(), ns::Value(false).debugDescription());
    }
}

}  // namespace
}  // namespace home_program_tests
