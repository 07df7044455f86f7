// Clubs' icons end to end through kpl. The channel picker read each club's icon once and showed the
// placeholder for every icon in the cache, whose decode comes after the picker asked. A club icon
// answered with an error status showed, was cached and showed again the next run. And most failed
// icons, and every failed picture of an article, said nothing with -v.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/host/DemoFeeds.h"
#include "platform/host/LoopbackHTTPServer.h"
#include "testing/SourcePaths.h"
#include "tests/platform/host/HomeFilesProgramFixture.h"

namespace club_icons_program_tests {
namespace {

using host::LoopbackHTTPServer;
using testing::ProgramRun;

// The demo feeds over plain http, every club icon of the results (under /webservice/stemmi/) and
// every picture of an article (under /images/) answered with `picture`. Counts the requests of
// each path.
class ClubIconFeeds {
public:
    ClubIconFeeds(std::shared_ptr<const host::DemoFeeds> feeds, LoopbackHTTPServer::Answer picture)
        : feeds_(std::move(feeds)), picture_(std::move(picture)),
          server_([this](const LoopbackHTTPServer::Request& request) { return answer(request); }) {}

    // A run's arguments sending it here.
    std::vector<std::string> sendingHere(std::vector<std::string> arguments) const {
        arguments.insert(arguments.end(), {"--connect-to", "::127.0.0.1:" + std::to_string(server_.port())});
        return arguments;
    }
    int hits(const std::string& path) const {
        std::lock_guard lock(mutex_);
        auto found = hits_.find(path);
        return found == hits_.end() ? 0 : found->second;
    }

private:
    LoopbackHTTPServer::Answer answer(const LoopbackHTTPServer::Request& request) const {
        {
            std::lock_guard lock(mutex_);
            ++hits_[request.path];
        }
        if (request.path.starts_with("/webservice/stemmi/") || request.path.starts_with("/images/")) return picture_;
        return feeds_->answer(request);
    }

    std::shared_ptr<const host::DemoFeeds> feeds_;
    LoopbackHTTPServer::Answer picture_;
    mutable std::mutex mutex_;
    mutable std::map<std::string, int> hits_;
    LoopbackHTTPServer server_;
};

LoopbackHTTPServer::Answer pictureAnswer(std::string body, int status = 200) {
    LoopbackHTTPServer::Answer answer;
    answer.status = status;
    answer.contentType = "image/png";
    answer.body = std::move(body);
    return answer;
}

// A small PNG of one colour.
std::string iconPNG(std::uint8_t shade) {
    auto png = cg::Image::withPixels(24, 24, std::vector<std::uint8_t>(24u * 24u * 4, shade))->PNGRepresentation();
    return png.ok() ? std::string(png->begin(), png->end()) : std::string();
}

std::string contentsOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ClubIconsProgramTests : public HomeFilesProgramFixture {
protected:
    void SetUp() override {
        HomeFilesProgramFixture::SetUp();
        auto loaded = host::DemoFeeds::load(::testing::sourceDir() + "/resources/demo-feeds");
        ASSERT_TRUE(loaded) << loaded.error().localizedDescription();
        feeds_ = *loaded;
    }
    static constexpr const char* kBrentaIcon = "/webservice/stemmi/36/sporting_brenta.png";
    static std::string iconCache(const std::string& home) { return home + "/Library/Caches/KPLTeam/Icon"; }
    // What the last printed standings' row of Sporting Brenta (whose icon the feed names) shows.
    static std::string brentaRow(const std::string& out) {
        const auto at = out.rfind("\"Sporting Brenta\" \"29\"");
        if (at == std::string::npos) return "";
        const auto begin = out.find('"', out.rfind('\n', at));
        return out.substr(begin, out.find('\n', at) - begin);
    }

    std::shared_ptr<const host::DemoFeeds> feeds_;
};

// The tester's steps: the icons of Atalanta and Bologna in the cache, the channel picker opened;
// again after a memory warning, which empties the icons in memory, and the rows shown anew.
TEST_F(ClubIconsProgramTests, TheChannelPickerShowsTheClubsCachedIcons) {
    const std::vector<std::string> afterWarning = {"memory-warning", "scroll down", "scroll top", "wait 2", "print"};
    struct Case {
        const char* name;
        std::vector<std::string> device;
        std::vector<std::string> commands;
    };
    std::vector<Case> cases = {
        {"phone", {}, {"tab Channels", "wait 2", "print"}},
        {"tablet", {"--device", "tablet", "--orientation", "landscape"}, {"row 0 1", "wait 2", "print"}},
    };
    for (auto& c : cases) c.commands.insert(c.commands.end(), afterWarning.begin(), afterWarning.end());
    std::vector<ProgramRun> runs;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string home = homeDirectory() + "/" + cases[i].name;
        put(iconCache(home) + "/atalanta", iconPNG(0x20));
        put(iconCache(home) + "/bologna", iconPNG(0xC0));
        auto arguments = this->arguments(home, lines(cases[i].commands));
        arguments.insert(arguments.end(), cases[i].device.begin(), cases[i].device.end());
        runs.push_back({arguments});
    }
    runAll(runs);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const ProgramRun& run = runs[i];
        ASSERT_TRUE(run.ended && run.status == 0) << run.err;
        EXPECT_EQ(occurrences(run.out, "[image atalanta.png] \"Atalanta\"\n"), 2) << run.out;
        EXPECT_EQ(occurrences(run.out, "[image bologna.png] \"Bologna\"\n"), 2) << run.out;
        EXPECT_EQ(occurrences(run.out, "[image teamBigIcon_placeholder.png] \"Atalanta\""), 0) << run.out;
    }
}

// A club icon answered with an error status, whatever its body, is not shown nor cached: the club
// keeps its placeholder, and the next run asks again. A cached icon past its week stays as it was.
TEST_F(ClubIconsProgramTests, AnIconAnsweredWithAnErrorIsNeverShownNorCached) {
    const std::string picture = iconPNG(0x80);
    const std::string cached = iconPNG(0x40);
    const std::vector<int> statuses = {403, 404, 500};
    std::vector<std::unique_ptr<ClubIconFeeds>> servers;
    for (int status : statuses) servers.push_back(std::make_unique<ClubIconFeeds>(feeds_, pictureAnswer(picture, status)));
    const std::string stale = homeDirectory() + "/stale";
    put(iconCache(stale) + "/sporting brenta", cached);
    age(iconCache(stale) + "/sporting brenta", 8);
    ClubIconFeeds staleServer(feeds_, pictureAnswer(picture, 404));

    for (int round = 1; round <= 2; ++round) {
        std::vector<ProgramRun> runs;
        for (std::size_t i = 0; i < statuses.size(); ++i) {
            const std::string home = homeDirectory() + "/status-" + std::to_string(statuses[i]);
            runs.push_back({servers[i]->sendingHere(arguments(home, lines({"tab Results", "wait 2", "print"})))});
        }
        runs.push_back({staleServer.sendingHere(arguments(stale, lines({"tab Results", "wait 2", "print"})))});
        runAll(runs);
        for (std::size_t i = 0; i < statuses.size(); ++i) {
            SCOPED_TRACE("answered " + std::to_string(statuses[i]) + ", run " + std::to_string(round));
            const ProgramRun& run = runs[i];
            ASSERT_TRUE(run.ended && run.status == 0) << run.err;
            EXPECT_EQ(brentaRow(run.out), "\"2.\" [image teamBigIcon_placeholder.png] \"Sporting Brenta\" \"29\" (Champions League)")
                << run.out;
            const std::string home = homeDirectory() + "/status-" + std::to_string(statuses[i]);
            EXPECT_FALSE(std::filesystem::exists(iconCache(home) + "/sporting brenta"));
            EXPECT_EQ(servers[i]->hits(kBrentaIcon), round);
        }
        SCOPED_TRACE("a stale cached icon answered 404, run " + std::to_string(round));
        const ProgramRun& run = runs.back();
        ASSERT_TRUE(run.ended && run.status == 0) << run.err;
        EXPECT_EQ(brentaRow(run.out), "\"2.\" [image sporting_brenta.png] \"Sporting Brenta\" \"29\" (Champions League)") << run.out;
        EXPECT_EQ(contentsOf(iconCache(stale) + "/sporting brenta"), cached);
        EXPECT_EQ(staleServer.hits(kBrentaIcon), round);
    }
}

// With -v, every club icon and every picture of an article that fails says why beside the
// requests, as the galleries' pictures do; so does a cached icon that no longer decodes.
TEST_F(ClubIconsProgramTests, VerboseRunsSayWhyEachIconAndArticlePictureFailed) {
    const std::string picture = iconPNG(0x80);
    std::string padded = picture;
    padded.resize(8u * 1024 * 1024 + 1, '\0');  // longer than an icon or a picture of an article may be
    auto cut = pictureAnswer(picture);
    cut.truncateAfter = picture.size() / 2;  // the server breaks off
    struct Case {
        const char* name;
        LoopbackHTTPServer::Answer answer;
        std::string iconWhy;
        std::string articleWhy;
    };
    const std::vector<Case> cases = {
        {"a picture answered 404", pictureAnswer(picture, 404), "an error status (404 not found)", "an error status (404 not found)"},
        {"a picture answered 500", pictureAnswer(picture, 500), "an error status (500 internal server error)",
         "an error status (500 internal server error)"},
        {"an HTML page", pictureAnswer("<html><body>Sorry</body></html>"), "not a picture", "not a picture"},
        {"no bytes", pictureAnswer(""), "not a picture", "not a picture"},
        {"a damaged picture", pictureAnswer(picture.substr(0, picture.size() / 2)), "damaged (", "damaged ("},
        {"a picture too long", pictureAnswer(padded), "too long (more than 1048576 bytes)", "too long (The resource exceeds the maximum size.)"},
        {"a connection broken off", cut, "a network failure (", "a network failure ("},
    };
    std::vector<std::unique_ptr<ClubIconFeeds>> servers;
    std::vector<ProgramRun> runs;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        servers.push_back(std::make_unique<ClubIconFeeds>(feeds_, cases[i].answer));
        const std::string home = homeDirectory() + "/verbose-" + std::to_string(i);
        auto arguments = this->arguments(home, lines({"row 0 0", "wait 2", "tap Close", "tab Results", "wait 2", "print"}));
        arguments.push_back("-v");
        runs.push_back({servers.back()->sendingHere(arguments)});
    }
    // A cached icon cut in half: it goes, and the icon is downloaded again.
    const std::string damagedHome = homeDirectory() + "/damaged-cache";
    put(iconCache(damagedHome) + "/sporting brenta", picture.substr(0, picture.size() / 2));
    ClubIconFeeds sound(feeds_, pictureAnswer(picture));
    auto damagedArguments = arguments(damagedHome, lines({"tab Results", "wait 2", "print"}));
    damagedArguments.push_back("-v");
    runs.push_back({sound.sendingHere(damagedArguments)});
    runAll(runs);

    auto said = [](const std::string& err, const std::string& place, const std::string& why) {
        return std::regex_search(err, std::regex("\\] picture failed " + place + ": " + std::regex_replace(why, std::regex("[()]"), "\\$&")));
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const ProgramRun& run = runs[i];
        ASSERT_TRUE(run.ended && run.status == 0) << run.err;
        EXPECT_TRUE(said(run.err, "http://db\\.kpl-services\\.example/webservice/stemmi/36/sporting_brenta\\.png", cases[i].iconWhy)) << run.err;
        EXPECT_TRUE(said(run.err, "kplhttp://img\\.kpl-demo\\.example/images/p1\\.png", cases[i].articleWhy)) << run.err;
        EXPECT_NE(run.out.find("[image teamBigIcon_placeholder.png] \"Sporting Brenta\""), std::string::npos) << run.out;
    }
    const ProgramRun& run = runs.back();
    ASSERT_TRUE(run.ended && run.status == 0) << run.err;
    EXPECT_TRUE(said(run.err, "file://.*/damaged-cache/Library/Caches/KPLTeam/Icon/sporting%20brenta", "damaged (")) << run.err;
    EXPECT_EQ(brentaRow(run.out), "\"2.\" [image sporting_brenta.png] \"Sporting Brenta\" \"29\" (Champions League)") << run.out;
}

}  // namespace
}  // namespace club_icons_program_tests
