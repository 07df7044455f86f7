// The live decoders that read simdjson's document in place against the ones that built an ns::Value
// tree first: on every live answer we have, cut short, with values of other kinds, and on odd
// JSON, both must produce the same matches, lines and errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>

#include "Classes/operations/KPLLiveMatchUpdateOperation.h"
#include "Classes/operations/KPLLiveMatchesOperation.h"
#include "platform/foundation/JSONSerialization.h"
#include "testing/SourcePaths.h"
#include "testing/TestEnvironment.h"
#include "tests/Classes/operations/LegacyLiveDecoders.h"
#include "tests/Classes/operations/LiveMatchDump.h"

namespace {

using Players = KPLLiveMatchUpdateOperation::Players;

// Reduces each decoder run to one string and requires the strings of the two decoders to be equal.
// allInputs() builds the bodies: the files found by liveAnswers(), truncated copies, copies
// altered by mutated(), and handwritten JSON. updateDecoding() and listDecoding() start a fresh
// operation per call and dump its outcome, so nothing carries over between runs. The tests compare
// the dumps and count the successes, because two decoders that rejected everything alike would
// also agree.
struct Input {
    std::string name;
    std::string bytes;
};

// Binary mode keeps NUL bytes and line ends as they are on disk, which the splitting in filesIn()
// needs. The stream is not checked: a file that cannot be opened reads as an empty string.
std::string contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Looks at one folder level, so the texts stored under live/decoded are not picked up as answers.
// The empty default prefix lets any file name pass.
std::vector<Input> filesIn(const std::string& folder, const std::string& prefix = "") {
    std::vector<Input> inputs;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || !name.starts_with(prefix)) continue;
        const std::string bytes = contents(entry.path());
        // A fuzz seed may hold two answers split by a NUL byte.
        std::size_t start = 0;
        // For a file "s" holding A, NUL, B this adds "s#0" with A and moves start to 2; B then
        // follows below under the plain name "s". Without a NUL the loop adds nothing and the
        // whole file goes in once.
        for (std::size_t nul; (nul = bytes.find('\0', start)) != std::string::npos; start = nul + 1) {
            inputs.push_back({name + "#" + std::to_string(start), bytes.substr(start, nul - start)});
        }
        inputs.push_back({name, bytes.substr(start)});
    }
    // Directory order is unspecified. allInputs() hands out its seeds in input order, so sorting
    // keeps a variant tied to the same seed from run to run.
    std::sort(inputs.begin(), inputs.end(), [](const Input& a, const Input& b) { return a.name < b.name; });
    return inputs;
}

std::vector<Input> liveAnswers() {
    std::vector<Input> inputs;
    for (auto folder : {::testing::fixturesDir() + "/live", ::testing::sourceDir() + "/resources/demo-feeds/live",
                        ::testing::sourceDir() + "/tests/fuzz/corpus/live_match",
                        ::testing::sourceDir() + "/tests/fuzz/corpus/live_matches_list"}) {
        auto found = filesIn(folder);
        inputs.insert(inputs.end(), found.begin(), found.end());
    }
    auto lists = filesIn(::testing::fixturesDir() + "/notificationbox", "live_");
    inputs.insert(inputs.end(), lists.begin(), lists.end());
    return inputs;
}

// A value of another kind in place of some of the tree's values, chosen by the generator.
ns::Value mutated(const ns::Value& value, std::mt19937& random) {
    // One range of 0 to 99 serves all draws: below 7 replaces the value, about 7 in 100, and a
    // second draw modulo 8 picks the replacement. A replaced value is not descended into.
    std::uniform_int_distribution<int> roll(0, 99);
    if (roll(random) < 7) {
        switch (roll(random) % 8) {
            case 0: return ns::Value();
            case 1: return ns::Value(std::string());
            case 2: return ns::Value(static_cast<long long>(roll(random)) - 20);
            // Gives -20 to 79, so negative numbers turn up where the feed has minutes or scores.
            case 3: return ns::Value(2.75);
            case 4: return ns::Value(roll(random) % 2 == 0);
            case 5: return ns::Value(value.toString().value_or(" 12x"));
            // A number becomes its text, which tests fields that may come as either kind; where
            // there is no text, the fallback starts with a space and ends in a letter.
            case 6: {
                // Turns an object into an array of its values, dropping the keys. A value that is
                // not an object becomes an empty array.
                ns::Value::Array values;
                if (auto dictionary = value.dictionary()) {
                    for (const auto& [key, item] : *dictionary) values.push_back(item);
                }
                return ns::Value(std::move(values));
            }
            default: {
                // Turns an array into an object with keys counting down: three items get "3", "2",
                // "1". Key order then runs against array order, so a decoder that relies on either
                // instead of the ordering field shows up. Other values become an empty object.
                ns::Value::Dictionary keyed;
                if (auto array = value.array()) {
                    for (std::size_t i = 0; i < array->size(); ++i) keyed[std::to_string(array->size() - i)] = (*array)[i];
                }
                return ns::Value(std::move(keyed));
            }
        }
    }
    if (auto array = value.array()) {
        ns::Value::Array items;
        for (const auto& item : *array) items.push_back(mutated(item, random));
        return ns::Value(std::move(items));
    }
    if (auto dictionary = value.dictionary()) {
        ns::Value::Dictionary items;
        for (const auto& [key, item] : *dictionary) items[key] = mutated(item, random);
        return ns::Value(std::move(items));
    }
    return value;
}

// Every answer, cut at a few points and with values of other kinds, and odd JSON.
std::vector<Input> allInputs() {
    std::vector<Input> inputs;
    // Runs on across all answers, so adding or removing a file shifts the seeds, and thus the
    // variants, of the answers after it.
    unsigned seed = 1;
    for (const Input& answer : liveAnswers()) {
        inputs.push_back(answer);
        // Cuts at one to seven eighths: an answer of 80 bytes with cut 3 keeps the first 30. Cut 8
        // would be the whole answer, which is already in the list.
        for (int cut = 1; cut < 8; ++cut) {
            inputs.push_back({answer.name + " cut " + std::to_string(cut), answer.bytes.substr(0, answer.bytes.size() * cut / 8)});
        }
        auto tree = ns::JSONSerialization::JSONObjectWithData(answer.bytes);
        // An answer that does not parse still counts whole and cut; it merely has no tree to
        // alter.
        if (!tree) continue;
        for (int variant = 0; variant < 8; ++variant) {
            std::mt19937 random(seed++);
            // Fragments must be allowed because mutated() may replace the root itself with a
            // string, number, boolean or null. A tree that cannot be written back is skipped.
            auto text = ns::JSONSerialization::stringWithJSONObject(mutated(*tree, random), {.fragmentsAllowed = true});
            if (text) inputs.push_back({answer.name + " variant " + std::to_string(variant), *text});
        }
    }
    const std::vector<std::pair<std::string, std::string>> odd = {
        {"empty", ""},
        {"array root", "[1, 2]"},
        {"string root", "\"live\""},
        {"null root", "null"},
        {"byte order mark", "\xEF\xBB\xBF{\"vqs\": {\"live\": {\"info\": {\"idlive\": \"7\"}}}}"},
        {"invalid UTF-8", "{\"vqs\": {\"live\": {\"info\": {\"idlive\": \"7\xFF\", \"arbitro\": \"R\xC3\"}}}}"},
        {"huge integers",
         "{\"vqs\": {\"live\": {\"info\": {\"idlive\": \"7\", \"squadra1\": {\"squadra\": \"A\", \"reti\": "
         "123456789012345678901234}}, \"tempo_attuale\": {\"minuto2\": 18446744073709551615, \"recupero\": "
         "-99999999999999999999}}}}"},
        {"repeated keys",
         "{\"vqs\": {\"live\": {\"info\": {\"idlive\": \"1\", \"idlive\": \"2\", \"eventi\": {\"b\": {\"evento\": "
         "{\"chiave\": \"k1\"}}, \"a\": {\"evento\": {\"chiave\": \"k2\"}}, \"b\": {\"evento\": {\"chiave\": "
         "\"k3\"}}}}, \"cronaca\": {\"x\": {\"azione\": {\"idazione\": \"c1\"}}, \"x\": {\"azione\": {\"idazione\": "
         "\"c2\"}}}}}}"},
        {"repeated answer", "{\"vqs\": {\"live\": {\"info\": {\"idlive\": \"1\"}}, \"live\": 3}}"},
        {"list repeated keys",
         "{\"vqs\": {\"multilive\": [{\"live\": {\"id\": \"1\", \"id\": \"2\", \"squadra1\": {\"squadra\": \"A\"}, "
         "\"squadra1\": {\"squadra\": \"B\"}}}, 3, {\"live\": []}]}}"},
        {"nul in strings", std::string("{\"vqs\": {\"live\": {\"info\": {\"idlive\": \"7\\u0000x\", \"titolo\": \"a\\u0000\"}}}}")},
        {"escaped keys", "{\"vqs\": {\"live\": {\"info\": {\"id\\u006cive\": \"9\"}}}}"},
        {"repeated members",
         "{\"vqs\": {\"live\": {\"cronaca\": {\"x\": {\"azione\": {\"idazione\": \"c1\", \"testo\": \"a\", "
         "\"testo\": \"b\"}}}}}}"},
        {"members out of order",
         "{\"vqs\": {\"live\": {\"cronaca\": [{\"azione\": {\"type\": \"1\", \"idgiocatore\": \"p1\", \"testo\": "
         "\" \\u00e9quipe\", \"idazione\": \"c9\", \"idsquadra\": \"7\", \"minuto2\": 12}}], \"info\": "
         "{\"squadra1\": {\"idsquadra\": \"7\", \"squadra\": \"A\"}}, \"formazione1\": [{\"giocatore\": {\"numero\": "
         "4, \"idgiocatore\": \"p1\", \"nome\": \"N\"}}]}}}"},
        {"deep", std::string(600, '[') + std::string(600, ']')},
    };
    for (const auto& [name, bytes] : odd) inputs.push_back({name, bytes});
    return inputs;
}

// The two operation classes need no common base beyond ns::Operation; the template asks just for
// the same setters and getters. The outcome is read right after start(), so the decoding has to be
// finished when start() returns. Success flag and error go into the dump too, so two failures with
// different errors do not pass as equal.
template <class Operation>
std::string updateDecoding(const std::string& bytes, const Players& home, const Players& away) {
    auto operation = std::make_shared<Operation>();
    operation->setData(ns::Data(bytes.begin(), bytes.end()));
    operation->setCurrentHomePlayers(home);
    operation->setCurrentAwayPlayers(away);
    operation->start();
    std::string out = std::string(operation->success() ? "success\n" : "failure\n") +
                      livematchdump::text(operation->error()) + "\n";
    // A failed run may leave no match, hence the check; the "found:" heading is written
    // regardless, so the dump keeps its shape.
    if (operation->liveMatch()) out += livematchdump::text(*operation->liveMatch());
    out += "found:\n";
    for (const auto& line : operation->foundAscendingCommentaryEvents()) out += "  " + livematchdump::text(line) + "\n";
    return out;
}

// Matches are appended in the order of the list, so the same matches in another order count as a
// difference.
template <class Operation>
std::string listDecoding(const std::string& bytes) {
    auto operation = std::make_shared<Operation>();
    operation->setData(ns::Data(bytes.begin(), bytes.end()));
    operation->start();
    std::string out = std::string(operation->success() ? "success\n" : "failure\n") +
                      livematchdump::text(operation->error()) + "\n";
    for (const auto& match : operation->liveMatches()) out += livematchdump::text(*match);
    return out;
}

class LiveDecodingComparisonTests : public testing::TestEnvironment {};

// Decodes each input four times: with both decoders, first without and then with held players. The
// held players come from one decoding and go to both sides, so a difference can only arise in the
// decoders. The starting answer must have both line-ups, as they are dereferenced unchecked.
TEST_F(LiveDecodingComparisonTests, BothMatchDecodersProduceTheSame) {
    // The players held from a full answer name the players of incremental ones.
    auto initial = std::make_shared<KPLLiveMatchUpdateOperation>();
    const std::string full = contents(::testing::fixturesDir() + "/live/match_initial.json");
    initial->setData(ns::Data(full.begin(), full.end()));
    initial->start();
    ASSERT_TRUE(initial->success());
    const Players home = initial->liveMatch()->homeLineup()->players();
    const Players away = initial->liveMatch()->awayLineup()->players();

    std::size_t decoded = 0;
    for (const Input& input : allInputs()) {
        for (const bool held : {false, true}) {
            // The conditional yields a temporary copy in both cases; binding it to a const
            // reference keeps it alive to the end of the loop body.
            const Players& h = held ? home : Players{};
            const Players& a = held ? away : Players{};
            const std::string now = updateDecoding<KPLLiveMatchUpdateOperation>(input.bytes, h, a);
            const std::string before = updateDecoding<LegacyLiveMatchUpdateOperation>(input.bytes, h, a);
            // Stops at the first difference, so the later inputs stay unchecked until that one is
            // settled.
            ASSERT_EQ(now, before) << input.name << (held ? " with held players" : "");
            // Counts decodings, not inputs: an answer that decodes both without and with held
            // players adds two, so 51 such answers pass the limit of 100.
            if (now.starts_with("success")) ++decoded;
        }
    }
    // The comparison is worth something only if most answers decode.
    EXPECT_GT(decoded, 100u);
}

// Feeds the list decoders the same inputs as the match decoders, so they also meet bodies meant
// for a single match.
TEST_F(LiveDecodingComparisonTests, BothListDecodersProduceTheSame) {
    std::size_t decoded = 0;
    for (const Input& input : allInputs()) {
        const std::string now = listDecoding<KPLLiveMatchesOperation>(input.bytes);
        const std::string before = listDecoding<LegacyLiveMatchesOperation>(input.bytes);
        ASSERT_EQ(now, before) << input.name;
        if (now.starts_with("success")) ++decoded;
    }
    // Here an input counts once, so at least 21 inputs must decode.
    EXPECT_GT(decoded, 20u);
}

}  // namespace
