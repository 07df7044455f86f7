// The program on a page of one long paragraph (the video page answered with `<html><body><p>` and
// 64 KB of words, or of one word without a break), and on an article whose text is such a
// paragraph: the screen shows the paragraph whole, wrapped at the page's width; laying it out takes
// work in proportion to its length, and printing the unchanged screen again lays out nothing again.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/StringUtilities.h"
#include "platform/ui/TextMetrics.h"
#include "tests/platform/host/ProgramTestFixture.h"

namespace long_paragraph_program_tests {
namespace {

constexpr cg::Float kPageWidth = 300;  // the phone's width less the page's margins
const ui::Font kPageFont = ui::Font::systemFontOfSize(15);

struct Paragraph {
    const char* name;
    std::string text;
    const char* joint;  // between two of its lines, what the wrapping took out
};

// 64 KB of `unit` again and again, without the blank it may end with.
Paragraph paragraphOf(const char* name, const std::string& unit, const char* joint) {
    std::string text;
    while (text.size() < (64u << 10)) text += unit;
    return {name, ns::trimmingWhitespace(text), joint};
}

const std::vector<Paragraph>& paragraphs() {
    static const std::vector<Paragraph> all = {paragraphOf("words", "word ", " "), paragraphOf("one word", "word", "")};
    return all;
}

class LongParagraphProgramTests : public ProgramTestFixture {
protected:
    // A new launch on the demo feeds with `path` (and `query`) answered by `body`.
    void launchAnswering(const std::string& path, const std::map<std::string, std::string>& query, const std::string& body,
                         const char* contentType) {
        if (session_) session_->terminate();
        session_.reset();
        ns::resetSharedInstances();
        startServer();
        host::LoopbackHTTPServer::Answer answer;
        answer.contentType = contentType;
        answer.body = body;
        server_->answerPathWith(path, query, answer);
        launch();
    }

    // Runs `line`; the screen after it, and how many characters were measured meanwhile.
    std::pair<std::string, std::uint64_t> measuredRunning(const std::string& line) {
        const auto before = ui::TextMetrics::measuredCharacterCount();
        std::string screen = run(line);
        return {std::move(screen), ui::TextMetrics::measuredCharacterCount() - before};
    }

    // The screen shows the paragraph whole, in lines that fill the page's width without passing it.
    static void expectShownWhole(const std::string& screen, const Paragraph& paragraph) {
        std::vector<std::string> lines;
        for (const auto& line : ns::split(screen, "\n")) {
            const std::string text = ns::trimmingWhitespace(line);
            // Only the paragraph's lines are made of its letters alone.
            if (!text.empty() && text.find_first_not_of("word ") == std::string::npos) lines.push_back(text);
        }
        ASSERT_GT(lines.size(), 1000u) << screen.substr(0, 2000);
        EXPECT_EQ(ns::join(lines, paragraph.joint), paragraph.text);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_LE(ui::TextMetrics::widthOfLine(lines[i], kPageFont), kPageWidth) << lines[i];
            if (i + 1 == lines.size()) break;
            // The next line's first word (or character, in one word) would not have fitted.
            const std::string& next = lines[i + 1];
            const std::string more = *paragraph.joint ? " " + next.substr(0, next.find(' ')) : next.substr(0, 1);
            EXPECT_GT(ui::TextMetrics::widthOfLine(lines[i] + more, kPageFont), kPageWidth) << lines[i];
        }
    }
};

TEST_F(LongParagraphProgramTests, APageOfOneLongParagraphIsLaidOutOnceInTimeOfItsLength) {
    for (const auto& paragraph : paragraphs()) {
        SCOPED_TRACE(paragraph.name);
        launchAnswering("/videos-demo/watch/v7000", {}, "<html><body><p>" + paragraph.text, "text/html");
        run("tab Videos");
        auto [screen, measured] = measuredRunning("row 0 0");
        expectShownWhole(screen, paragraph);
        EXPECT_LE(measured, 3 * paragraph.text.size());
        // Nothing changed: the paragraph is not laid out again.
        auto [again, measuredAgain] = measuredRunning("print");
        EXPECT_EQ(again, screen);
        EXPECT_LT(measuredAgain, paragraph.text.size() / 10);
        EXPECT_FALSE(ns::contains(run("tap Done"), "web page")) << "the video page closes";
    }
}

TEST_F(LongParagraphProgramTests, AnArticleOfOneLongParagraphIsLaidOutOnceInTimeOfItsLength) {
    for (const auto& paragraph : paragraphs()) {
        SCOPED_TRACE(paragraph.name);
        const std::string detail =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><kpl><articles><article><id>kpl-10001</id>"
            "<date>2013-10-20T11:40:00+02:00</date><title>Borgo Calcio fans sell out the away end for the derby</title>"
            "<text><![CDATA[<div><p>" + paragraph.text + "</p></div>]]></text></article></articles></kpl>";
        launchAnswering("/xml/articles/", {{"id", "kpl-10001"}}, detail, "text/xml");
        auto [opened, measuredOpening] = measuredRunning("row 0 0");
        auto [screen, measuredClosing] = measuredRunning("tap Close");  // the interstitial over the article
        expectShownWhole(screen, paragraph);
        EXPECT_LE(measuredOpening + measuredClosing, 3 * paragraph.text.size());
        auto [again, measuredAgain] = measuredRunning("print");
        EXPECT_EQ(again, screen);
        EXPECT_LT(measuredAgain, paragraph.text.size() / 10);
    }
}

}  // namespace
}  // namespace long_paragraph_program_tests
