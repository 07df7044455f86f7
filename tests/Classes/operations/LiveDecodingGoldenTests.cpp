// Everything the live decoders make of the live answers of the fixtures and the fuzz seeds and of
// odd JSON, against a text of it kept under tests/fixtures/live/decoded/:
// the match decoder without and with held players, and the list decoder. Run with
// KPL_WRITE_DECODED=1 to write the texts anew after a deliberate change, and read the diff.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Classes/operations/KPLLiveMatchUpdateOperation.h"
#include "Classes/operations/KPLLiveMatchesOperation.h"
#include "testing/SourcePaths.h"
#include "testing/TestEnvironment.h"
#include "tests/Classes/operations/LiveMatchDump.h"

namespace live_decoding_golden_tests {
namespace {

using Players = KPLLiveMatchUpdateOperation::Players;

// Decodes a fixed set of answers and holds the resulting text against one stored file per answer.
// inputs() names and collects the answers, updateDecoding() and listDecoding() turn an operation's
// outcome into text, and the test joins three such texts into one. An input's name is also the
// name of its stored file, so names must be unique and stay put. In write mode the files are
// replaced and nothing is compared.
struct Input {
    std::string name;
    std::string bytes;
};

// Reads byte for byte, so NUL bytes and line ends survive. A file that cannot be opened gives an
// empty string, which is why the test checks that a stored text exists before reading it.
std::string contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Names are the label plus the file name without its extension. Two files that differ only in
// extension, or equal stems in two folders under one label, would therefore share one stored text.
// The search stays on one folder level, so the stored texts in live/decoded are not taken for
// answers.
void addFiles(std::vector<Input>& inputs, const std::string& label, const std::string& folder,
              const std::string& prefix = "") {
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().filename().string().starts_with(prefix)) paths.push_back(entry.path());
    }
    // Directory order is unspecified; sorting gives the same order of inputs, and so of reported
    // failures, on each run.
    std::sort(paths.begin(), paths.end());
    for (const auto& path : paths) {
        const std::string name = label + "-" + path.stem().string();
        const std::string bytes = contents(path);
        // A fuzz seed may hold two answers split by a NUL byte.
        std::size_t start = 0;
        int part = 1;
        // A seed "s" holding A, NUL, B gives "seed-s-1" with A here and "seed-s-2" with B below.
        for (std::size_t nul; (nul = bytes.find('\0', start)) != std::string::npos; start = nul + 1) {
            inputs.push_back({name + "-" + std::to_string(part++), bytes.substr(start, nul - start)});
        }
        // part is still 1 only when no NUL was found, and then the name stays without a number.
        inputs.push_back({part > 1 ? name + "-" + std::to_string(part) : name, bytes.substr(start)});
    }
}

// Both seed folders use the label "seed", so their file stems must not clash.
std::vector<Input> inputs() {
    std::vector<Input> inputs;
    addFiles(inputs, "fixture", ::testing::fixturesDir() + "/live");
    addFiles(inputs, "list", ::testing::fixturesDir() + "/notificationbox", "live_");
    addFiles(inputs, "seed", ::testing::sourceDir() + "/tests/fuzz/corpus/live_match");
    addFiles(inputs, "seed", ::testing::sourceDir() + "/tests/fuzz/corpus/live_matches_list");
    // These names become file names as well, hence hyphens and the "odd-" prefix that keeps them
    // apart from the labelled files. Renaming one means its stored text is no longer found.
    const std::vector<Input> odd = {
        {"odd-empty", ""},
        {"odd-array-root", "[1, 2]"},
        {"odd-string-root", "\"live\""},
        {"odd-byte-order-mark", "\xEF\xBB\xBF{\"vqs\": {\"live\": {\"info\": {\"idlive\": \"7\"}}}}"},
        {"odd-invalid-utf8", "{\"vqs\": {\"live\": {\"info\": {\"idlive\": \"7\xFF\", \"arbitro\": \"R\xC3\"}}}}"},
        {"odd-huge-integers",
         "{\"vqs\": {\"live\": {\"info\": {\"idlive\": \"7\", \"squadra1\": {\"squadra\": \"A\", \"reti\": "
         "123456789012345678901234}}, \"tempo_attuale\": {\"minuto2\": 18446744073709551615, \"recupero\": "
         "-99999999999999999999}}}}"},
        {"odd-repeated-keys",
         "{\"vqs\": {\"live\": {\"info\": {\"idlive\": \"1\", \"idlive\": \"2\", \"eventi\": {\"b\": {\"evento\": "
         "{\"chiave\": \"k1\"}}, \"a\": {\"evento\": {\"chiave\": \"k2\"}}, \"b\": {\"evento\": {\"chiave\": "
         "\"k3\"}}}}, \"cronaca\": {\"x\": {\"azione\": {\"idazione\": \"c1\", \"testo\": \"a\", \"testo\": "
         "\"b\"}}, \"x\": {\"azione\": {\"idazione\": \"c2\"}}}}}}"},
        {"odd-repeated-answer", "{\"vqs\": {\"live\": {\"info\": {\"idlive\": \"1\"}}, \"live\": 3}}"},
        {"odd-list-repeated-keys",
         "{\"vqs\": {\"multilive\": [{\"live\": {\"id\": \"1\", \"id\": \"2\", \"squadra1\": {\"squadra\": \"A\"}, "
         "\"squadra1\": {\"squadra\": \"B\"}}}, 3, {\"live\": []}]}}"},
        {"odd-nul-in-strings", "{\"vqs\": {\"live\": {\"info\": {\"idlive\": \"7\\u0000x\", \"titolo\": \"a\\u0000\"}}}}"},
        {"odd-escaped-keys", "{\"vqs\": {\"live\": {\"info\": {\"id\\u006cive\": \"9\"}}}}"},
        {"odd-members-out-of-order",
         "{\"vqs\": {\"live\": {\"cronaca\": [{\"azione\": {\"type\": \"1\", \"idgiocatore\": \"p1\", \"testo\": "
         "\" \\u00e9quipe\", \"idazione\": \"c9\", \"idsquadra\": \"7\", \"minuto2\": 12}}], \"info\": "
         "{\"squadra1\": {\"idsquadra\": \"7\", \"squadra\": \"A\"}}, \"formazione1\": [{\"giocatore\": {\"numero\": "
         "4, \"idgiocatore\": \"p1\", \"nome\": \"N\"}}]}}}"},
        {"odd-deep", std::string(600, '[') + std::string(600, ']')},
    };
    inputs.insert(inputs.end(), odd.begin(), odd.end());
    return inputs;
}

// The layout made here is part of each stored text: changing a heading or an indent changes them
// all, even when the decoders behave as before. Empty player lists stand for a match that holds no
// line-ups yet.
std::string updateDecoding(const std::string& bytes, const Players& home, const Players& away) {
    auto operation = std::make_shared<KPLLiveMatchUpdateOperation>();
    operation->setData(ns::Data(bytes.begin(), bytes.end()));
    operation->setCurrentHomePlayers(home);
    operation->setCurrentAwayPlayers(away);
    operation->start();
    std::string out = std::string(operation->success() ? "success\n" : "failure\n") +
                      livematchdump::text(operation->error()) + "\n";
    if (operation->liveMatch()) out += livematchdump::text(*operation->liveMatch());
    out += "found:\n";
    for (const auto& line : operation->foundAscendingCommentaryEvents()) out += "  " + livematchdump::text(line) + "\n";
    return out;
}

// Writes the success flag and the error before the matches, so a rejected body still leaves a text
// to compare.
std::string listDecoding(const std::string& bytes) {
    auto operation = std::make_shared<KPLLiveMatchesOperation>();
    operation->setData(ns::Data(bytes.begin(), bytes.end()));
    operation->start();
    std::string out = std::string(operation->success() ? "success\n" : "failure\n") +
                      livematchdump::text(operation->error()) + "\n";
    for (const auto& match : operation->liveMatches()) out += livematchdump::text(*match);
    return out;
}

class LiveDecodingGoldenTests : public testing::TestEnvironment {};

// Needs a full answer that decodes and has both line-ups, since their players are the held ones
// for the second pass. After that, each input goes through the match decoder twice and the list
// decoder once, whatever kind of body it is.
TEST_F(LiveDecodingGoldenTests, EveryAnswerDecodesAsItsText) {
    // The players held from a full answer name the players of incremental ones.
    auto initial = std::make_shared<KPLLiveMatchUpdateOperation>();
    const std::string full = contents(::testing::fixturesDir() + "/live/match_initial.json");
    initial->setData(ns::Data(full.begin(), full.end()));
    initial->start();
    ASSERT_TRUE(initial->success());
    const Players home = initial->liveMatch()->homeLineup()->players();
    const Players away = initial->liveMatch()->awayLineup()->players();

    // Presence alone counts: KPL_WRITE_DECODED=0 also switches to writing.
    const bool write = std::getenv("KPL_WRITE_DECODED") != nullptr;
    const std::filesystem::path folder = ::testing::fixturesDir() + "/live/decoded";
    if (write) std::filesystem::create_directories(folder);
    for (const Input& input : inputs()) {
        // Adds the input's name to a failure message, as neither check below prints it on its own.
        SCOPED_TRACE(input.name);
        const std::string alone = updateDecoding(input.bytes, {}, {});
        const std::string held = updateDecoding(input.bytes, home, away);
        // When the held players change nothing, a short marker replaces the second dump. If a
        // change makes them matter, the marker gives way to the full text and shows in the diff.
        const std::string decoded = "== match decoder\n" + alone + "== match decoder with the held players\n" +
                                    (held == alone ? "(the same)\n" : held) + "== list decoder\n" +
                                    listDecoding(input.bytes);
        const std::filesystem::path path = folder / (input.name + ".txt");
        if (write) {
            // The temporary stream replaces the old content and is closed at the end of the
            // statement. Stored texts whose input is gone are not removed.
            std::ofstream(path, std::ios::binary) << decoded;
            continue;
        }
        // A missing text ends the test here, while a differing one below is only recorded, so one
        // run can report several differences.
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
        EXPECT_EQ(decoded, contents(path));
    }
}

}  // namespace
}  // namespace live_decoding_golden_tests
