/*
 * Checks the replacement of words in article texts and the reading of the word list from the main
 * bundle. The string tests pass their pairs in directly, while the others write a StopWords list
 * into a bundle of their own and use it through KPLStopWord::all(). That list is read once and
 * kept as a shared instance, so a test has to write its file before the first use or reset the
 * shared instances to have it read again.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Classes/Models/NewsDetail/KPLStopWord.h"
#include "Classes/Models/NewsDetail/NSString+KPLStopWord.h"
#include "testing/TestEnvironment.h"
#include "tests/Classes/Models/NewsDetail/ArticleTestBundle.h"

namespace kpl_stop_word_tests {
namespace {

using article_testing::TestBundle;

class KPLStopWordTests : public testing::TestEnvironment {
protected:
    // A member is built after its base class and destroyed before it, so the home folder is there
    // for the bundle's whole life. Each test gets a new bundle and fresh shared instances.
    TestBundle bundle_{homeDirectory()};
};

TEST(KPLStopWordStringTests, ReplacesThenCollapsesDoubleBlanksInOnePass) {
    struct Case {
        const char* text;
        const char* original;
        const char* replacement;
        const char* expected;
    };
    // After the replacement, each pair of blanks becomes one, without going over the result again:
    // three blanks give two, and four also give two. This happens even if the word doesn't occur.
    // The original is taken literally, so "[ad]" is no pattern, and the blank at the end of "Ct "
    // is part of the match.
    const Case cases[] = {
        {"Juve  won", "Juve", "Juventus", "Juventus won"},          // the longer name, one blank
        {"a   b", "x", "y", "a  b"},                                // three blanks become two
        {"a    b", "x", "y", "a  b"},                               // four become two
        {"Ct Rossi and Ct Bianchi", "Ct ", "C.T. ", "C.T. Rossi and C.T. Bianchi"},
        {"remove [ad] here", "[ad]", "", "remove here"},            // the gap left behind closes
        {"no match", "zzz", "y", "no match"},
        {"keep  this", "", "anything", "keep  this"},               // an empty original changes nothing
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KPLStopWordStrings::stringByApplyingStopWord(c.text, KPLStopWord(c.original, c.replacement)), c.expected)
            << c.text;
    }
}

TEST(KPLStopWordStringTests, AppliesPairsInOrder) {
    const KPLStopWord::List list = {std::make_shared<KPLStopWord>("A", "B"), std::make_shared<KPLStopWord>("B", "C")};
    // Each pair works on the result of the one before: "A B" becomes "B B" and then "C C".
    // Reversed, it becomes "A C" and then "B C".
    EXPECT_EQ(KPLStopWordStrings::stringByApplyingStopWords("A B", list), "C C");
    const KPLStopWord::List reversed = {list[1], list[0]};
    EXPECT_EQ(KPLStopWordStrings::stringByApplyingStopWords("A B", reversed), "B C");
    // Without any pair the text isn't touched at all, so even double blanks stay.
    EXPECT_EQ(KPLStopWordStrings::stringByApplyingStopWords("A  B", std::nullopt), "A  B");
    EXPECT_EQ(KPLStopWordStrings::stringByApplyingStopWords("A  B", KPLStopWord::List{}), "A  B");
}

TEST_F(KPLStopWordTests, ReadsTheMainBundleListOnceAndKeepsIt) {
    bundle_.writePropertyList("StopWords", ns::Value(ns::Value::Array{TestBundle::stopWord("Juve", "Juventus"),
                                                                      TestBundle::stopWord("Ct ", "C.T. ")}));
    ASSERT_TRUE(KPLStopWord::hasInBundleDefinitions());
    EXPECT_EQ(KPLStopWord::inBundleDefinitionsPath(), (bundle_.path() / "StopWords.plist").string());
    const std::optional<KPLStopWord::List> all = KPLStopWord::all();
    ASSERT_TRUE(all.has_value());
    ASSERT_EQ(all->size(), 2u);
    EXPECT_EQ((*all)[0]->original(), "Juve");
    EXPECT_EQ((*all)[1]->replacement(), "C.T. ");
    // Both pairs apply, and the two blanks after the longer name shrink to one.
    EXPECT_EQ(KPLStopWordStrings::stringByApplyingAllStopWords("Ct Rossi: Juve  first"), "C.T. Rossi: Juventus first");

    // A later change of the file is not seen.
    bundle_.writePropertyList("StopWords", ns::Value(ns::Value::Array{TestBundle::stopWord("x", "y")}));
    EXPECT_EQ(KPLStopWord::all()->size(), 2u);
}

TEST_F(KPLStopWordTests, WithoutTheFileThereAreNoneEvenWhenItAppearsLater) {
    EXPECT_FALSE(KPLStopWord::hasInBundleDefinitions());
    EXPECT_FALSE(KPLStopWord::inBundleDefinitionsPath().has_value());
    EXPECT_FALSE(KPLStopWord::all().has_value());
    EXPECT_EQ(KPLStopWordStrings::stringByApplyingAllStopWords("Juve  won"), "Juve  won");

    bundle_.writePropertyList("StopWords", ns::Value(ns::Value::Array{TestBundle::stopWord("Juve", "Juventus")}));
    // The answer that there is no list is kept just like a list would be.
    EXPECT_FALSE(KPLStopWord::all().has_value());
    EXPECT_EQ(KPLStopWordStrings::stringByApplyingAllStopWords("Juve  won"), "Juve  won");
}

TEST_F(KPLStopWordTests, UnusableListsAndEntries) {
    struct Case {
        const char* name;
        std::optional<ns::Value> plist;  // nil: a file that is no property list
        std::optional<std::size_t> expectedCount;
    };
    const ns::Value::Dictionary missingReplacement{{"original", "a"}};
    const ns::Value::Dictionary numberOriginal{{"original", 3}, {"replacement", "b"}};
    // A list without a single usable entry gives nil, not an empty list. An entry needs text for
    // both values and an original that isn't empty, while an empty replacement is fine because it
    // deletes the word. So the last case keeps two of its four entries.
    const Case cases[] = {
        {"not a property list", std::nullopt, std::nullopt},
        {"a dictionary", ns::Value(ns::Value::Dictionary{{"original", "a"}, {"replacement", "b"}}), std::nullopt},
        {"an empty array", ns::Value(ns::Value::Array{}), std::nullopt},
        {"only unusable entries",
         ns::Value(ns::Value::Array{TestBundle::stopWord("", "x"), ns::Value("a string"), ns::Value(missingReplacement)}),
         std::nullopt},
        {"usable entries among unusable ones",
         ns::Value(ns::Value::Array{TestBundle::stopWord("", "everywhere"), ns::Value(numberOriginal),
                                    TestBundle::stopWord("a", "b"), TestBundle::stopWord("c", "")}),
         2u},
    };
    for (const Case& c : cases) {
        if (c.plist) {
            bundle_.writePropertyList("StopWords", *c.plist);
        } else {
            // The markup breaks off in the middle, so the file exists but can't be parsed.
            bundle_.writeFile("StopWords.plist", "<plist><array><dict><key>original");
        }
        // Without this reset the first case's answer would be kept and returned for the others.
        ns::resetSharedInstances();
        const std::optional<KPLStopWord::List> all = KPLStopWord::all();
        ASSERT_EQ(all.has_value(), c.expectedCount.has_value()) << c.name;
        if (all) {
            EXPECT_EQ(all->size(), *c.expectedCount) << c.name;
        }
    }
    // The empty original was skipped: it does not insert its replacement between every character.
    EXPECT_EQ(KPLStopWordStrings::stringByApplyingAllStopWords("abc"), "bb");
}

TEST_F(KPLStopWordTests, ConcurrentFirstUsesReadOneList) {
    bundle_.writePropertyList("StopWords", ns::Value(ns::Value::Array{TestBundle::stopWord("a", "b")}));
    // Each thread writes only its own slot, so the vector needs no lock.
    std::vector<std::shared_ptr<KPLStopWord>> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&seen, i] { seen[i] = KPLStopWord::all()->front(); });
    }
    for (auto& thread : threads) thread.join();
    // These are pointers, so equality means the same object. Threads that each read a list of
    // their own would get different ones.
    for (const auto& stopWord : seen) EXPECT_EQ(stopWord, seen.front());
}

}  // namespace
}  // namespace kpl_stop_word_tests
