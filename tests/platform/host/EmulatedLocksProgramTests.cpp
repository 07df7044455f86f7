// A home whose locks are emulated by byte-range locks (NFS, CIFS: a shim stands them in) and whose
// file system keeps no links and has no no-replace rename (a FAT or exFAT disk a NAS shares): the
// launch ended nothing a dead run left there, since it asked for the lock of a leftover opened for
// reading, which such a lock refuses. A mail or a picture whose keep a crash cut short after its
// name was claimed stayed empty for good, its whole bytes hidden beside it; an issue's download
// cut short stayed in tmp. And on any home, a whole file ready to be kept whose name another file
// took meanwhile was deleted; the settings' lock file was open to every user.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/TemporaryFile.h"
#include "platform/host/DemoCertificate.h"
#include "platform/host/DemoFeeds.h"
#include "platform/host/LoopbackHTTPServer.h"
#include "testing/SourcePaths.h"
#include "testing/UnprivilegedUser.h"
#include "tests/platform/host/HomeFilesProgramFixture.h"
#include "tests/platform/host/PreloadedShim.h"

namespace emulated_locks_program_tests {
namespace {

namespace fs = std::filesystem;
using ns::TemporaryFile;
using testing::ProgramRun;
using testing::regularFileContents;

using EmulatedLocksProgramTests = HomeFilesProgramFixture;

const std::string kSent = "/Library/Mail/Sent";
const std::string kPictures = "/Media/DCIM";

std::vector<std::string> entries(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// What a run killed inside its writes leaves: a mail and a picture each kept by claiming its name
// (the empty claim under the name, the whole file marked ready beside it), an issue's download and
// a cache's write cut short. The next launch on that home, under NFS's locks and without links,
// ends all of it: the mail and the picture whole under their names, nothing else left.
TEST_F(EmulatedLocksProgramTests, TheLaunchEndsWhatADeadRunLeftWhereLocksAreEmulated) {
    const std::string home = homeDirectory() + "/home";
    const std::string mail = kSent + "/20130501-100000-1.eml";
    const std::string picture = kPictures + "/IMG_0001.png";
    put(home + mail, "");
    put(home + kSent + "/.20130501-100000-1.eml.Ab3dE9" + TemporaryFile::kReadyMark, "a whole message\n");
    put(home + picture, "");
    put(home + kPictures + "/.IMG_0001.png.Cd4eF0" + TemporaryFile::kReadyMark, "a whole picture");
    const std::vector<std::string> cutShort = {"/tmp/KPLMagazine/.mag-2013-11.pdf.Ef5gH1" + std::string(TemporaryFile::kMark),
                                               "/Library/Caches/.KPLLiveMatchesViewControllerLastPushedLiveMatch.Gh6iJ2" +
                                                   std::string(TemporaryFile::kMark)};
    for (const auto& file : cutShort) put(home + file, "%PDF-1.4 cut short");
    std::vector<ProgramRun> runs = {{arguments(home)}};
    {
        ScopedPreload preload({shimPath("kpl_locks_as_on_nfs.so"), shimPath("kpl_without_noreplace_rename.so")});
        runAll(runs);
    }

    EXPECT_TRUE(runs[0].ended && runs[0].status == 0) << runs[0].err;
    EXPECT_EQ(runs[0].err, "");
    EXPECT_EQ(regularFileContents(home + mail), "a whole message\n");
    EXPECT_EQ(entries(home + kSent), std::vector<std::string>{"20130501-100000-1.eml"});
    EXPECT_EQ(regularFileContents(home + picture), "a whole picture");
    EXPECT_EQ(entries(home + kPictures), std::vector<std::string>{"IMG_0001.png"});
    for (const auto& file : cutShort) EXPECT_EQ(testing::fileTypeAt(home + file), 0u) << file;
}

// Where locks are emulated, a launch that could end a dead run's download must still never take one
// under way in another run: an issue dripping in while other runs launch on the same home, again
// and again, lands whole, and nothing is left beside it.
TEST_F(EmulatedLocksProgramTests, AnIssueDownloadingWhileOtherRunsLaunchOnTheHomeLandsWhole) {
    auto feeds = host::DemoFeeds::load(::testing::sourceDir() + "/resources/demo-feeds");
    ASSERT_TRUE(feeds) << feeds.error().localizedDescription();
    auto identity = host::makeDemoCertificate();
    ASSERT_TRUE(identity) << identity.error().localizedDescription();
    // The issue's PDF comes 40 bytes every tenth of a second: about three seconds.
    const auto dripping = [feeds = *feeds](const host::LoopbackHTTPServer::Request& request) {
        auto answer = feeds->answer(request);
        if (request.path.ends_with(".pdf")) {
            answer.dripInterval = 0.1;
            answer.dripBytes = 40;
        }
        return answer;
    };
    host::LoopbackHTTPServer plain(dripping);
    host::LoopbackHTTPServer secure(dripping, *identity);
    const std::string home = homeDirectory() + "/home";
    const auto here = [&](const std::string& script) {
        auto options = arguments(home, script);
        std::ofstream(home + ".pem") << identity->certificatePEM;
        options.insert(options.end(), {"--connect-to", ":443:127.0.0.1:" + std::to_string(secure.port()), "--connect-to",
                                       "::127.0.0.1:" + std::to_string(plain.port()), "--cacert", home + ".pem"});
        return options;
    };
    ScopedPreload preload(shimPath("kpl_locks_as_on_nfs.so"));
    std::vector<ProgramRun> downloading = {{here("tab Magazine\nrow 0 0\ntap Yes\n")}};
    std::atomic<bool> done{false};
    std::thread download([&] {
        runAll(downloading);
        done = true;
    });
    std::vector<ProgramRun> launches;
    // Launches as long as the download runs, at most as many as would take far longer.
    while (launches.size() < 30 && (launches.empty() || !done)) {
        std::vector<ProgramRun> launch = {{here("")}};
        runAll(launch);
        launches.push_back(launch[0]);
    }
    download.join();

    EXPECT_TRUE(downloading[0].ended && downloading[0].status == 0) << downloading[0].err;
    EXPECT_EQ(downloading[0].err, "");
    for (const auto& launch : launches) EXPECT_TRUE(launch.ended && launch.status == 0) << launch.err;
    EXPECT_EQ(regularFileContents(home + "/Library/Caches/KPLMagazine/mag-2013-11.pdf"),
              regularFileContents(::testing::sourceDir() + "/resources/demo-feeds/media/magazine/pdf/mag-2013-11.pdf"));
    EXPECT_EQ(entries(home + "/Library/Caches/KPLMagazine"), std::vector<std::string>{"mag-2013-11.pdf"});
    EXPECT_EQ(entries(home + "/tmp/KPLMagazine"), std::vector<std::string>{});
}

// A whole mail or picture ready to be kept, whose name another file took since (another run's
// message of the same second, a picture saved since), was deleted by the launch. Now it takes the
// next name its writer would have given it, and what stood there stays.
TEST_F(EmulatedLocksProgramTests, AWholeFileReadyToBeKeptTakesTheNextFreeNameWhereItsOwnWasTaken) {
    struct Case {
        std::string folder, name, ready, kept;
    };
    const std::vector<Case> cases = {
        {kSent, "20130501-100000-1.eml", ".20130501-100000-1.eml.Ab3dE9", "20130501-100000-2.eml"},
        {kPictures, "IMG_0001.png", ".IMG_0001.png.Cd4eF0", "IMG_0002.png"},
    };
    const std::string home = homeDirectory() + "/home";
    for (const auto& c : cases) {
        put(home + c.folder + "/" + c.name, "another one\n");
        put(home + c.folder + "/" + c.ready + TemporaryFile::kReadyMark, "the whole one\n");
    }
    std::vector<ProgramRun> runs = {{arguments(home)}};
    runAll(runs);

    EXPECT_TRUE(runs[0].ended && runs[0].status == 0) << runs[0].err;
    EXPECT_EQ(runs[0].err, "");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(regularFileContents(home + c.folder + "/" + c.name), "another one\n");
        EXPECT_EQ(regularFileContents(home + c.folder + "/" + c.kept), "the whole one\n");
        EXPECT_EQ(entries(home + c.folder), (std::vector<std::string>{c.name, c.kept}));
    }
}

// The settings' lock file was made 0666 less the umask (0644) beside settings of 0600, and any user
// who could open it could hold its lock: every save of the owner then waited 5 s and failed. Now it
// has the settings' permissions, one an older run left wider too, so that whoever the settings
// keep out can neither open it nor hold it.
TEST_F(EmulatedLocksProgramTests, TheSettingsLockFileIsNoWiderThanTheSettings) {
    if (!testing::unprivilegedRunsAsAnotherUser()) GTEST_SKIP() << "needs the tests to run as root, to stand in another user";
    const std::string home = madeHome("home", "setting KPLPreferenceSearchFieldTextSaved false\n");
    const std::string settings = home + "/Library/Preferences/UserDefaults.plist";
    const std::string lock = settings + ".lock";
    ASSERT_EQ(::chmod(settings.c_str(), 0600), 0);
    ASSERT_EQ(::chmod(lock.c_str(), 0644), 0);
    std::vector<ProgramRun> runs = {{arguments(home, "setting KPLPreferenceSearchFieldTextSaved true\n")}};
    runAll(runs);

    EXPECT_TRUE(runs[0].ended && runs[0].status == 0) << runs[0].err;
    EXPECT_EQ(runs[0].err, "");
    struct stat st {};
    ASSERT_EQ(::stat(lock.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    fs::create_directories(homeDirectory() + "/elsewhere");
    testing::UnprivilegedFileChecks asAnotherUser(homeDirectory() + "/elsewhere");
    for (const int flags : {O_RDONLY, O_RDWR}) {
        const int fd = ::open(lock.c_str(), flags | O_CLOEXEC);
        EXPECT_LT(fd, 0) << "opened by a user the settings keep out, " << flags;
        if (fd >= 0) ::close(fd);
    }
}

}  // namespace
}  // namespace emulated_locks_program_tests
