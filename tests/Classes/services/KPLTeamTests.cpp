/*
 * Checks KPLTeam, which keeps one object per club and obtains the club's icon from memory, from a
 * cache file or by download. Teams are reached through teamNamed, which maps different spellings
 * to the same object. Network answers come from FakeURLProtocol, time moves by advance, and
 * runUntilIdle lets queued decodes and downloads finish before results are examined. The fixture
 * collects the icon notifications, so a test can tell whether a new icon was announced and for
 * which team. Several tests depend on asking on the main thread, where an icon still to be decoded
 * is first answered with null.
 */
#include "Classes/services/KPLTeam.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/FileManager.h"
#include "platform/graphics/DecodingMemoryBudget.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "testing/FakeURLProtocol.h"
#include "testing/TestEnvironment.h"
#include "tests/platform/graphics/ImageFixtures.h"

namespace kpl_team_tests {
namespace {

using testing::FakeURLProtocol;

// Makes a valid PNG of side by side pixels, four bytes each, so side 3 takes 36 bytes. The tests
// use different sides and then read pixelWidth to tell which of several icons they were given.
ns::Data pngData(int side) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(side * side * 4), 200);
    return cg::Image::withPixels(side, side, std::move(rgba))->PNGRepresentation().value();
}

// Built from an iterator range, so zero bytes inside the data do not end the string.
std::string bytes(const ns::Data& data) { return std::string(data.begin(), data.end()); }

class KPLTeamTests : public testing::TestEnvironment {
protected:
    // The fake network is installed before a test body can start a download. The observer names no
    // particular sender, so icons of whichever team are recorded, and it also checks that each
    // notification arrives on the main thread.
    KPLTeamTests() {
        FakeURLProtocol::install();
        observer_ = ns::NotificationCenter::defaultCenter()->addObserver(
            kKPLTeamIconUpdatedNotification, nullptr, [this](const ns::Notification& notification) {
                announced_.push_back(std::dynamic_pointer_cast<KPLTeam>(notification.object));
                EXPECT_TRUE(ns::RunLoop::isMainThread());
            });
    }

    // Puts data straight into the team's cache path without telling the team, like an icon left by
    // an earlier run. The folder is created first because the write needs it.
    static void writeCacheFile(const KPLTeam& team, const ns::Data& data) {
        auto fileManager = ns::FileManager::defaultManager();
        ASSERT_TRUE(fileManager->createDirectoryAtPath(KPLTeam::iconCacheContainerURL().path(), true).ok());
        ASSERT_TRUE(fileManager->writeAtomically(team.iconCacheURL().path(), data).ok());
    }

    static bool cacheFileExists(const KPLTeam& team) {
        return ns::FileManager::defaultManager()->fileExistsAtPath(team.iconCacheURL().path());
    }

    // Teams in the order of their notifications. An object that is not a KPLTeam would be recorded
    // as null and fail the comparisons.
    std::vector<std::shared_ptr<KPLTeam>> announced_;
    // Declared after announced_ and therefore destroyed before it, so the list the callback
    // appends to outlives the token.
    ns::ObserverToken observer_;
};

TEST_F(KPLTeamTests, WaysOfWritingAClubGiveOneTeamNamedAsFirstAsked) {
    auto first = KPLTeam::teamNamed("Milan");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->normalizedName(), "milan");
    // The spellings differ in case, in accents and in the use of full-width letters; all of them
    // must normalise to "milan". The comparison is between pointers, so an equal but separate team
    // would fail.
    for (const char* spelling : {"milan", "MILAN", "M\u00ECl\u00E1n", "\uFF2D\uFF49\uFF4C\uFF41\uFF4E"}) {
        SCOPED_TRACE(spelling);
        auto again = KPLTeam::teamNamed(spelling);
        EXPECT_EQ(again, first);
    }
    // The later spellings found the existing team and did not rename it.
    EXPECT_EQ(first->name(), "Milan");

    auto other = KPLTeam::teamNamed("Inter");
    ASSERT_TRUE(other);
    EXPECT_NE(other, first);
    EXPECT_FALSE(first->isEqual(*other));

    // Only the last five characters are compared, which leaves the start of the description open.
    EXPECT_EQ(first->description().substr(first->description().size() - 5), "Milan");
}

TEST_F(KPLTeamTests, EmptyNameGivesNoTeam) {
    EXPECT_EQ(KPLTeam::teamNamed(""), nullptr);
    auto team = KPLTeam::teamNamed("Roma");
    ASSERT_TRUE(team);
    EXPECT_EQ(team->name(), "Roma");
}

TEST_F(KPLTeamTests, ThreadsAskingForANewClubGetTheSameTeam) {
    std::vector<std::shared_ptr<KPLTeam>> found(8);
    std::vector<std::thread> threads;
    // Even threads ask for "TORINO" and odd ones for "Torino", so the first lookup of the club is
    // contested. Each thread writes only its own slot of a vector that is already full size, so
    // the results need no lock. The index is captured by value because the loop goes on changing
    // it.
    for (std::size_t i = 0; i < found.size(); ++i) {
        threads.emplace_back([&found, i] { found[i] = KPLTeam::teamNamed(i % 2 ? "Torino" : "TORINO"); });
    }
    for (auto& thread : threads) thread.join();
    for (const auto& team : found) EXPECT_EQ(team, found[0]);
    EXPECT_TRUE(found[0]->isEqual(*KPLTeam::teamNamed("torino")));
    EXPECT_EQ(found[0]->hash(), KPLTeam::teamNamed("torino")->hash());
}

TEST_F(KPLTeamTests, ExpiredCacheFileIsStillShownButNotValid) {
    auto team = KPLTeam::teamNamed("Lazio");
    EXPECT_FALSE(team->hasValidCachedIcon());
    EXPECT_EQ(team->icon(), nullptr);  // no file, no bundle image

    writeCacheFile(*team, pngData(2));
    // One second short of the lifetime the file is valid; two seconds more put it one second past
    // the limit. The exact limit itself is not tested.
    advance(KPLTeam::kIconCacheLifetime - 1);
    EXPECT_TRUE(team->hasValidCachedIcon());
    advance(2);
    EXPECT_FALSE(team->hasValidCachedIcon());
    // Expiry only affects whether the icon counts as valid; the old picture is still better than
    // none and must come back.
    auto icon = team->icon();
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->pixelWidth(), 2);
}

TEST_F(KPLTeamTests, AFolderInPlaceOfTheCacheFileIsAMissingIconUntilADownloadMovesItAside) {
    auto team = KPLTeam::teamNamed("Lazio");
    // This makes the icon's own path a directory with something in it, so it can neither be read
    // as a file nor be replaced by simply writing over it.
    std::filesystem::create_directories(std::filesystem::path(team->iconCacheURL().path()) / "leftover");
    EXPECT_EQ(team->icon(), nullptr);  // screens show the placeholder
    EXPECT_FALSE(team->hasValidCachedIcon());

    FakeURLProtocol::respond("http://img.example/lazio.png", FakeURLProtocol::Answer::data(bytes(pngData(3)), "image/png"));
    ::testing::internal::CaptureStderr();
    team->downloadIconAtURL(ns::URL::withString("http://img.example/lazio.png"));
    runUntilIdle();
    (void)::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(team->hasValidCachedIcon());
    // The folder is moved with its contents to the same path plus ".folder", so nothing in it is
    // lost when the icon takes its place.
    EXPECT_TRUE(std::filesystem::is_directory(team->iconCacheURL().path() + ".folder/leftover"));
}

// A cached icon damaged while the program was not running, as a launch finds it.
TEST_F(KPLTeamTests, ACacheFileThatDoesNotDecodeIsRemovedAndFetchedAgain) {
    const ns::Data png = pngData(3);
    struct Case {
        const char* club;
        // Makes the file's contents when its case runs. The lambdas that capture do so by
        // reference, so png must outlive the table.
        std::function<ns::Data()> damaged;
        bool screenAsksFirst;  // else a feed's decoder does
        bool unreadable = false;
        bool setAside = false;  // longer than any icon: not read, moved aside as NAME.file
    };
    std::vector<Case> cases = {
        {"Zeros", [&] { return ns::Data(png.size(), 0); }, false},
        {"Truncated", [&] { return ns::Data(png.begin(), png.begin() + static_cast<long>(png.size() / 2)); }, true},
        {"Bit flipped",
         [&] {
             ns::Data flipped = png;
             const std::string text = bytes(png);
             // Four bytes for the letters IDAT and two for the zlib header bring the offset to 6,
             // the first byte of the compressed stream. Flipping one bit there leaves the length
             // and the PNG signature intact, so a check of those alone would not notice.
             flipped[text.find("IDAT") + 6] ^= 0x10;  // inside the pixels' data
             return flipped;
         },
         false},
        {"Not a picture", [] { return ns::Data{'<', 'h', 't', 'm', 'l', '>'}; }, true},
        // A picture that would decode, with more bytes after it than any icon downloaded has.
        {"Too long",
         [&] {
             ns::Data padded = png;
             // One byte more than 1 MiB, that is 1,048,577 bytes. The picture at the front is
             // intact, so only the length can rule the file out.
             padded.resize(1024 * 1024 + 1);
             return padded;
         },
         true, false, true},
    };
    // An owner's permissions bind every user but the superuser.
    if (::geteuid() != 0) cases.push_back({"Unreadable", [&] { return png; }, false, true});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.club);
        auto team = KPLTeam::teamNamed(c.club);
        writeCacheFile(*team, c.damaged());
        // The permissions are taken away after the file is written, since the write itself needs
        // them.
        if (c.unreadable) std::filesystem::permissions(team->iconCacheURL().path(), std::filesystem::perms::none);
        advance(60);  // young: by its age alone it would pass for valid for days
        ::testing::internal::CaptureStderr();
        // Either question may be the first to meet the damaged file. With screenAsksFirst the icon
        // lookup finds it; otherwise hasValidCachedIcon does, and both must end in the same state.
        if (c.screenAsksFirst) {
            EXPECT_EQ(team->icon(), nullptr);  // the placeholder shows
        }
        EXPECT_FALSE(team->hasValidCachedIcon());
        const std::string said = ::testing::internal::GetCapturedStderr();
        const std::string path = team->iconCacheURL().path();
        // Compared with c.setAside rather than expected true, so the message must appear for the
        // overlong file and must be absent for the others.
        EXPECT_EQ(said.find("moved to \"" + path + ".file\"") != std::string::npos, c.setAside) << said;
        EXPECT_EQ(std::filesystem::exists(path + ".file"), c.setAside);
        // By now the path is free in each case, whether the file was deleted or moved aside, so
        // the download below can write there.
        EXPECT_FALSE(cacheFileExists(*team));
        EXPECT_EQ(team->icon(), nullptr);

        // The position in the table gives each case its own URL, such as 0.png for the first. The
        // subtraction works only because c is a reference into cases.
        const std::string url = "http://img.example/" + std::to_string(&c - cases.data()) + ".png";
        FakeURLProtocol::respond(url, FakeURLProtocol::Answer::data(bytes(png), "image/png"));
        team->downloadIconAtURL(ns::URL::withString(url));
        runUntilIdle();
        EXPECT_TRUE(team->hasValidCachedIcon());
        ASSERT_TRUE(team->icon());
        EXPECT_EQ(team->icon()->pixelWidth(), 3);
    }
}

// A club's cached icon may be a large photo that takes long to decode (here its decode waits for
// the working memory another decode holds). A screen asking for it and the memory warning, both on
// the main thread, never wait for that decode; the icon comes, announced, once decoded.
TEST_F(KPLTeamTests, TheMainThreadNeverWaitsForAnIconsDecode) {
    using Budget = cg::DecodingMemoryBudget;
    auto team = KPLTeam::teamNamed("Atalanta");
    writeCacheFile(*team, fixtures::jpeg(600, 400, [](int, int) { return 0x3366CCu; }, {true, fixtures::JPEGLayout::Components::RGB, false}));
    Budget& shared = Budget::shared();
    // Takes the entire shared budget, so the icon's decode cannot start until holder is let go.
    auto holder = shared.reserve(Budget::kSharedBytes, "other picture");
    ASSERT_TRUE(holder);
    // Should the main thread wait after all, the budget is let go after a long while, so that the
    // test fails rather than hangs.
    std::promise<void> mainReturned;
    // Set by the watchdog only when it had to step in, and set before it releases the budget. A
    // main thread freed that way finds it true.
    std::atomic<bool> letGo{false};
    // Waits up to 30 seconds for the main thread to report that its calls returned. In the normal
    // run it then ends without touching holder.
    std::thread watchdog([&, returned = mainReturned.get_future()] {
        if (returned.wait_for(std::chrono::seconds(30)) == std::future_status::ready) return;
        letGo = true;
        holder.value() = {};
    });
    // Polls until exactly count decodes are waiting for memory or 30 seconds are over. The result
    // is compared afresh at the end, so running out of time gives false unless the count was
    // reached at the last moment.
    const auto waitersReach = [&shared](int count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (shared.waiting() != count && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
        return shared.waiting() == count;
    };

    EXPECT_EQ(team->icon(), nullptr);  // the placeholder shows meanwhile
    // The warning must arrive while a decode is already waiting; sent earlier, it would have
    // nothing to overtake.
    EXPECT_TRUE(waitersReach(1)) << "the icon's decode waits on the team's queue";
    team->didReceiveMemoryWarning();
    EXPECT_EQ(team->icon(), nullptr);
    EXPECT_FALSE(letGo) << "the main thread waited for the decode";
    // The watchdog is told and joined before the main thread assigns holder, so the two threads
    // never assign it at the same time. Releasing the budget then lets the waiting decode go on.
    mainReturned.set_value();
    watchdog.join();
    holder.value() = {};
    runUntilIdle();

    // The decode begun before the warning keeps nothing; asked again, the icon comes and is announced.
    announced_.clear();
    // This lookup starts a new decode, and since the budget is free again it completes during
    // runUntilIdle.
    EXPECT_EQ(team->icon(), nullptr);
    runUntilIdle();
    ASSERT_TRUE(team->icon());
    EXPECT_EQ(announced_, (std::vector<std::shared_ptr<KPLTeam>>{team}));
}

TEST_F(KPLTeamTests, DownloadedIconIsCachedAsIsAndAnnounced) {
    const auto png = pngData(3);
    FakeURLProtocol::respond("http://img.example/lazio.png", FakeURLProtocol::Answer::data(bytes(png), "image/png"));
    auto team = KPLTeam::teamNamed("Lazio");

    team->downloadIconAtURL(ns::URL::withString("http://img.example/lazio.png"));
    runUntilIdle();

    // Exactly one notification for one download; a second would make each listening screen redraw
    // for nothing.
    ASSERT_EQ(announced_.size(), 1u);
    EXPECT_EQ(announced_[0], team);
    EXPECT_TRUE(team->hasValidCachedIcon());
    auto stored = ns::FileManager::defaultManager()->contentsAtPath(team->iconCacheURL().path());
    ASSERT_TRUE(stored);
    // The stored bytes equal the downloaded ones, so the icon is not encoded again on its way to
    // the cache.
    EXPECT_EQ(*stored, png);
    ASSERT_TRUE(team->icon());
    EXPECT_EQ(team->icon()->pixelWidth(), 3);
}

TEST_F(KPLTeamTests, FailedOrNonImageDownloadChangesNothing) {
    // The first answer has status 200, so the status alone cannot reject it, and the second claims
    // to be a PNG but has no bytes. The third never delivers a response.
    const std::vector<std::pair<const char*, FakeURLProtocol::Answer>> cases = {
        {"error-page", FakeURLProtocol::Answer::text("<html><body>Not found</body></html>", 200, "text/html")},
        {"empty-body", FakeURLProtocol::Answer::data("", "image/png")},
        {"no-connection", FakeURLProtocol::Answer::failure(-1009)},
    };
    auto team = KPLTeam::teamNamed("Genoa");
    for (const auto& [label, answer] : cases) {
        SCOPED_TRACE(label);
        const std::string url = std::string("http://img.example/") + label;
        FakeURLProtocol::respond(url, answer);
        team->downloadIconAtURL(ns::URL::withString(url));
        runUntilIdle();
        // One request per URL shows two things: a failure is not retried by itself, and it does
        // not block the team's next download, which the following case starts.
        EXPECT_EQ(FakeURLProtocol::requestCount(url), 1);
        EXPECT_FALSE(cacheFileExists(*team));
        EXPECT_TRUE(announced_.empty());
        EXPECT_FALSE(team->hasValidCachedIcon());
    }
    team->downloadIconAtURL(std::nullopt);  // ignored
    runUntilIdle();
    // Three requests for the three cases, so the call without a URL made none.
    EXPECT_EQ(FakeURLProtocol::totalRequestCount(), 3);
}

TEST_F(KPLTeamTests, OneDownloadPerClubUntilAMemoryWarningCancelsThem) {
    auto napoli = KPLTeam::teamNamed("Napoli");
    auto parma = KPLTeam::teamNamed("Parma");
    // No answer is registered for these URLs, so the downloads stay open. The second call reaches
    // the same team through another spelling and must be dropped while the first is running, hence
    // the count of 0 for napoli-2 below.
    napoli->downloadIconAtURL(ns::URL::withString("http://img.example/napoli-1.png"));
    KPLTeam::teamNamed("NAPOLI")->downloadIconAtURL(ns::URL::withString("http://img.example/napoli-2.png"));
    parma->downloadIconAtURL(ns::URL::withString("http://img.example/parma.png"));
    runUntilIdle();
    EXPECT_EQ(FakeURLProtocol::requestCount("http://img.example/napoli-1.png"), 1);
    EXPECT_EQ(FakeURLProtocol::requestCount("http://img.example/napoli-2.png"), 0);
    EXPECT_EQ(FakeURLProtocol::requestCount("http://img.example/parma.png"), 1);

    // An icon in memory is dropped; the next lookup reads the cache file again.
    writeCacheFile(*napoli, pngData(4));
    // The icon in memory is 1 pixel wide and the one in the file 4, so the width tells which
    // source answered.
    napoli->setIcon(cg::Image::imageWithData(pngData(1)));
    EXPECT_EQ(napoli->icon()->pixelWidth(), 1);

    ns::NotificationCenter::defaultCenter()->post(ui::kApplicationDidReceiveMemoryWarningNotification);
    runUntilIdle();
    // The two downloads stopped are napoli-1 and parma.
    EXPECT_EQ(FakeURLProtocol::stoppedLoadCount(), 2);
    EXPECT_TRUE(announced_.empty());
    // Asked on the main thread, the cache file is decoded on the team's queue, then announced.
    EXPECT_EQ(napoli->icon(), nullptr);
    runUntilIdle();
    ASSERT_TRUE(napoli->icon());
    EXPECT_EQ(napoli->icon()->pixelWidth(), 4);
    EXPECT_EQ(announced_, (std::vector<std::shared_ptr<KPLTeam>>{napoli}));

    // Asked again only when a feed asks again.
    napoli->downloadIconAtURL(ns::URL::withString("http://img.example/napoli-2.png"));
    runUntilIdle();
    EXPECT_EQ(FakeURLProtocol::requestCount("http://img.example/napoli-2.png"), 1);
}

TEST_F(KPLTeamTests, BundleKeyComesFromTheNameAsWritten) {
    // Dots vanish, spaces and apostrophes become underscores and letters become lower case: "A.C.
    // Milan" turns into "ac_milan" and "Sant'Elia" into "sant_elia".
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"A.C. Milan", "ac_milan"},
        {"Hellas Verona", "hellas_verona"},
        {"Sant'Elia", "sant_elia"},
        {"JUVENTUS", "juventus"},
    };
    for (const auto& [name, key] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(KPLTeam::teamNamed(name)->iconBundleKey(), key);
    }
}

TEST_F(KPLTeamTests, CacheFileStaysOneEntryOfTheCacheFolder) {
    const auto container = std::filesystem::path(KPLTeam::iconCacheContainerURL().path());
    EXPECT_EQ(container.filename(), "Icon");
    EXPECT_EQ(container.parent_path().filename(), "KPLTeam");
    EXPECT_EQ(std::filesystem::path(KPLTeam::teamNamed("Udinese")->iconCacheURL().path()).filename(), "udinese");

    std::vector<std::string> fileNames;
    // These names would leave the folder, hide the file or add a level if used as paths directly.
    // The last two must also stay apart: if only the slash were escaped as %2F, "a/b" could land
    // on the file of "a%2Fb".
    for (const char* name : {"../../escape", "..", ".hidden", "a/b", "a%2Fb"}) {
        SCOPED_TRACE(name);
        auto team = KPLTeam::teamNamed(name);
        ASSERT_TRUE(team);
        const auto path = std::filesystem::path(team->iconCacheURL().path());
        EXPECT_EQ(path.parent_path(), container);
        EXPECT_NE(path.filename().string().front(), '.');
        for (const auto& seen : fileNames) EXPECT_NE(seen, path.filename().string());
        fileNames.push_back(path.filename().string());
    }

    // A downloaded icon for such a club is written inside the folder.
    FakeURLProtocol::respond("http://img.example/x.png", FakeURLProtocol::Answer::data(bytes(pngData(1)), "image/png"));
    auto team = KPLTeam::teamNamed("../../escape");
    team->downloadIconAtURL(ns::URL::withString("http://img.example/x.png"));
    runUntilIdle();
    EXPECT_TRUE(team->hasValidCachedIcon());
    // Two levels above the Icon folder is where "../../escape" would lead if it were followed as a
    // path.
    EXPECT_FALSE(std::filesystem::exists(container.parent_path().parent_path() / "escape"));
}

}  // namespace
}  // namespace kpl_team_tests
