// The search end to end, in-process: whatever a person types is sent to the feed as typed and
// answered, at the search and again at the next launch, which searches for the remembered text.
#include <gtest/gtest.h>

#include "platform/foundation/StringUtilities.h"
#include "tests/platform/host/ProgramTestFixture.h"

namespace search_program_tests {
namespace {

class SearchProgramTests : public ProgramTestFixture {
protected:
    std::string lastQuery() const {
        const auto queries = served("/xml/articles/", "q");
        return queries.empty() ? "(none)" : queries.back();
    }
};

TEST_F(SearchProgramTests, AnyTextIsSentAsTypedAndAnswered) {
    launch();
    run("tap Search");
    struct Case {
        const char* text;
        const char* shows;  // what the answer puts on the screen
    };
    const Case cases[] = {
        {"Ferri [Juve]", "Marco Ferri"},
        {"[Ferri]", "Marco Ferri"},
        {"][", "No Results"},
        {"a[b]=c&d[]", "No Results"},
        {"# % & = | { \\ \" < ^ ` + ? / : @", "No Results"},
        {"Citt\u00e0 \u00fcber", "No Results"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const int before = hits("/xml/articles/");
        const std::string screen = run(std::string("search ") + c.text);
        EXPECT_EQ(hits("/xml/articles/"), before + 1);
        EXPECT_EQ(lastQuery(), c.text);
        EXPECT_TRUE(ns::contains(screen, c.shows)) << screen;
        EXPECT_FALSE(ns::contains(screen, "bad URL")) << screen;
    }

    // The next launch searches for the remembered text, brackets and all.
    run("search Ferri [Juve]");
    launch();
    const int before = hits("/xml/articles/");
    const std::string screen = run("tap Search");
    EXPECT_TRUE(ns::contains(screen, "search bar \"Ferri [Juve]\"")) << screen;
    EXPECT_GT(hits("/xml/articles/"), before);
    EXPECT_EQ(lastQuery(), "Ferri [Juve]");
    EXPECT_TRUE(ns::contains(screen, "Marco Ferri")) << screen;
    EXPECT_FALSE(ns::contains(screen, "bad URL")) << screen;
}

}  // namespace
}  // namespace search_program_tests
