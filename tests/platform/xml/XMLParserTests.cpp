/*
 * Checks the event-driven xml::XMLParser by turning its delegate calls into a list of short
 * strings. Most tests go through run(), which wires a new parser to a new Recorder, parses once
 * and returns the verdict, the events, the stored error and the number of error calls. Comparing
 * whole lists fixes the order of events as well as their content. The delegate has to be set
 * before parse(), and a parser can be used for a single parse.
 */
#include "platform/xml/XMLParser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace xml_parser_tests {
namespace {

ns::Data bytes(std::string_view s) { return ns::Data(s.begin(), s.end()); }

// Writes every event as one line; adjacent character pieces are joined so chunking does not show.
class Recorder : public xml::XMLParserDelegate {
public:
    std::vector<std::string> events;
    // Left empty, this matches no element, since an element name cannot be empty, and parsing runs
    // through.
    std::string abortOnStartOf;
    int errors = 0;

    void parserDidStartDocument(xml::XMLParser&) override { add("begin"); }
    void parserDidEndDocument(xml::XMLParser&) override { add("end"); }
    void parserDidStartElement(xml::XMLParser& parser, const std::string& name, const std::optional<std::string>& uri,
                               const std::optional<std::string>& qname, const xml::XMLAttributes& attributes) override {
        // The URI and qualified name are added only when present, so the line shows whether
        // namespaces were processed: "<m:x" without them, "<x {urn:m} q=m:x" with them.
        std::string line = "<" + name;
        if (uri) line += " {" + *uri + "}";
        if (qname) line += " q=" + *qname;
        for (const auto& [k, v] : attributes) line += " " + k + "=" + v;
        add(line);
        // The start event is recorded before the abort, so the aborting element is the last line
        // in the list.
        if (name == abortOnStartOf) parser.abortParsing();
    }
    void parserDidEndElement(xml::XMLParser&, const std::string& name, const std::optional<std::string>&,
                             const std::optional<std::string>&) override {
        add("</" + name);
    }
    void parserFoundCharacters(xml::XMLParser&, std::string_view text) override {
        // rfind with position 0 is a plain prefix test. Only a directly preceding text line is
        // extended, so text on either side of an element or CDATA block stays on separate lines.
        if (!events.empty() && events.back().rfind("text:", 0) == 0) events.back() += text;
        else add("text:" + std::string(text));
    }
    void parserFoundCDATA(xml::XMLParser&, const ns::Data& block) override {
        add("cdata:" + std::string(block.begin(), block.end()));
    }
    void parserParseErrorOccurred(xml::XMLParser&, const ns::Error& error) override {
        // Errors are both counted and listed, which lets tests check how many there were and where
        // they fell among the other events.
        ++errors;
        add("error:" + std::to_string(error.code()));
    }

private:
    void add(std::string line) { events.push_back(std::move(line)); }
};

struct Run {
    bool ok;
    std::vector<std::string> events;
    std::optional<ns::Error> error;
    int errorCalls;
};

Run run(std::string_view text, bool namespaces = false, std::string abortOn = {}) {
    auto parser = std::make_shared<xml::XMLParser>(bytes(text));
    // The parser gets a bare pointer to this local, which has to live until parse() returns. The
    // result below holds its own copy of the events, so it stays usable after both objects are
    // gone.
    Recorder recorder;
    recorder.abortOnStartOf = std::move(abortOn);
    parser->setDelegate(&recorder);
    parser->setShouldProcessNamespaces(namespaces);
    bool ok = parser->parse();
    return {ok, recorder.events, parser->parserError(), recorder.errors};
}

using Events = std::vector<std::string>;

TEST(XMLParser, ReportsAnAdFragmentInOrder) {
    auto r = run(R"(<div><a class="ad" href="http://click?a=1&amp;b=2"><img src="http://i/1.gif"/><div class="t">Title &amp; more</div></a></div>)");
    // The self-closing img produces a start and an end event like any other element, and &amp;
    // arrives decoded in the attribute as well as in the text.
    EXPECT_TRUE(r.ok);
    EXPECT_FALSE(r.error);
    EXPECT_EQ(r.events, (Events{"begin", "<div", "<a class=ad href=http://click?a=1&b=2", "<img src=http://i/1.gif", "</img",
                                "<div class=t", "text:Title & more", "</div", "</a", "</div", "end"}));
}

TEST(XMLParser, NamesElementsAsWrittenUnlessNamespacesAreProcessed) {
    const char* text = R"(<r xmlns:m="urn:m"><m:x m:k="v" plain="p">t</m:x></r>)";
    EXPECT_EQ(run(text).events,
              (Events{"begin", "<r xmlns:m=urn:m", "<m:x m:k=v plain=p", "text:t", "</m:x", "</r", "end"}));
    // With namespaces on, xmlns:m disappears from the attributes and m:k is reported as k. The
    // root has a qualified name but no URI, because it is in no namespace.
    EXPECT_EQ(run(text, true).events,
              (Events{"begin", "<r q=r", "<x {urn:m} q=m:x k=v plain=p", "text:t", "</x", "</r", "end"}));
}

TEST(XMLParser, ReportsCDATAOnlyAsCDATA) {
    EXPECT_EQ(run("<a>x<![CDATA[<b>]]>y</a>").events, (Events{"begin", "<a", "text:x", "cdata:<b>", "text:y", "</a", "end"}));
}

TEST(XMLParser, StopsAtTheFirstFatalErrorKeepingEarlierEvents) {
    auto r = run(R"(<ads><a class="x">1</a><a class="y">2</a><a cl)");
    EXPECT_FALSE(r.ok);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->domain(), xml::kXMLParserErrorDomain);
    EXPECT_EQ(r.errorCalls, 1);
    // The size is asserted first because indexing beyond the end of the vector would be undefined.
    // Index 5 follows from begin, ads, the first a, its text and its end tag.
    ASSERT_GE(r.events.size(), 7u);
    EXPECT_EQ(r.events[5], "<a class=y");
    EXPECT_EQ(r.events.back().rfind("error:", 0), 0u);
}

TEST(XMLParser, RejectsInputThatIsNoDocument) {
    struct Case {
        const char* name;
        std::string_view text;
    };
    // The binary case passes its length, 10, because the text ends in two NUL bytes that a plain
    // literal conversion would drop.
    const Case cases[] = {
        {"empty", ""},
        {"undeclared entity", "<p>a&nbsp;b</p>"},
        {"two roots", "<a/><b/>"},
        {"html error page", "<html><body><p>Error 503<br></body></html>"},
        {"binary", std::string_view("\x89PNG\r\n\x1a\n\0\0", 10)},
    };
    for (const auto& c : cases) {
        auto r = run(c.text);
        EXPECT_FALSE(r.ok) << c.name;
        ASSERT_TRUE(r.error) << c.name;
        EXPECT_EQ(r.errorCalls, 1) << c.name;
        // A failed parse must not announce the end of the document, even where many elements were
        // reported first. Empty input goes further and does not announce the start either.
        EXPECT_EQ(std::count(r.events.begin(), r.events.end(), "end"), 0) << c.name;
    }
    auto empty = run("");
    EXPECT_EQ(empty.error->code(), xml::kXMLParserEmptyDocumentError);
    EXPECT_EQ(std::count(empty.events.begin(), empty.events.end(), "begin"), 0);
}

TEST(XMLParser, AbortStopsEveryFurtherEvent) {
    auto r = run("<r><x/><stop/><y/></r>", false, "stop");
    EXPECT_FALSE(r.ok);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->code(), xml::kXMLParserDelegateAbortedParseError);
    // An abort is stored as the parser's error but is not reported back to the delegate that asked
    // for it. The missing "</stop" and "end" show that open elements are not closed afterwards.
    EXPECT_EQ(r.errorCalls, 0);
    EXPECT_EQ(r.events, (Events{"begin", "<r", "<x", "</x", "<stop"}));
}

TEST(XMLParser, ExpandsInternalEntitiesAndNeverExternalOnes) {
    auto r = run(R"(<!DOCTYPE t [<!ENTITY club "Inter"><!ENTITY both "&club; &amp; Milan"><!ENTITY ext SYSTEM "file:///etc/hostname">]><t a="&club;&amp;">&both;|&ext;|&club;</t>)");
    EXPECT_TRUE(r.ok) << (r.error ? r.error->localizedDescription() : "");
    // The external entity contributes nothing, which leaves the two bars side by side, and parsing
    // still succeeds.
    EXPECT_EQ(r.events, (Events{"begin", "<t a=Inter&", "text:Inter & Milan||Inter", "</t", "end"}));
}

TEST(XMLParser, AnEntityBombEndsQuicklyWithAnError) {
    std::string s = "<!DOCTYPE l [<!ENTITY l0 \"lol\">";
    for (int i = 1; i <= 9; ++i) {
        s += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k) s += "&l" + std::to_string(i - 1) + ";";
        s += "\">";
    }
    auto start = std::chrono::steady_clock::now();
    // The DTD in s is left open so that each body can be attached to it. The bomb is tried in text
    // and in an attribute, and here an error is required in both places, with no bounded result
    // allowed.
    for (std::string body : {"<r>&l9;</r>", "<r a=\"&l9;\"/>"}) {
        auto r = run(s + "]>" + body);
        EXPECT_FALSE(r.ok) << body;
        EXPECT_TRUE(r.error) << body;
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(XMLParser, GivesTheSameEventsAcrossItsReadingChunks) {
    // Larger than one reading chunk, with a text run spanning the chunk boundary.
    std::string text = "<r>";
    for (int i = 0; i < 5000; ++i) text += "<i n=\"" + std::to_string(i) + "\">item " + std::to_string(i) + " &amp; more</i>";
    text += "</r>";
    auto r = run(text);
    ASSERT_TRUE(r.ok);
    // The four fixed events are begin, end and the root's two tags; each item adds a start, a text
    // and an end. Item k thus starts at index 2 + 3k, and its text is at the next one. The count
    // holds only because the recorder joins the pieces around &amp;.
    ASSERT_EQ(r.events.size(), 2u + 2 + 5000u * 3);
    EXPECT_EQ(r.events[2 + 3 * 4321 + 1], "text:item 4321 & more");
    EXPECT_EQ(r.events[2 + 3 * 4999], "<i n=4999");
}

TEST(XMLParser, EveryTruncationEndsInOneVerdict) {
    const std::string_view text = R"(<?xml version="1.0"?><ads><a class="c" href="h"><div class="t">T</div></a></ads>)";
    // Stops short of the full length, since that is the one input that must succeed, checked after
    // the loop. Length 0 is included and also has to report exactly one error.
    for (std::size_t n = 0; n < text.size(); ++n) {
        auto r = run(text.substr(0, n));
        EXPECT_FALSE(r.ok) << n;
        EXPECT_EQ(r.errorCalls, 1) << n;
    }
    EXPECT_TRUE(run(text).ok);
}

TEST(XMLParser, ParsesOnceAndRefusesExternalEntities) {
    xml::XMLParser parser(bytes("<a/>"));
    // The refused setting throws without spoiling the parser, as the parse that follows still
    // succeeds, here with no delegate set. A second parse then throws even though the first went
    // well.
    EXPECT_THROW(parser.setShouldResolveExternalEntities(true), std::logic_error);
    EXPECT_TRUE(parser.parse());
    EXPECT_THROW((void)parser.parse(), std::logic_error);
}

TEST(XMLParser, BytesThatAreNotUTF8NeverReachTheDelegate) {
    // The event parser is strict: the document is refused where its text stops being UTF-8.
    auto r = run("<ad title=\"caf\xe9\">caf\xe9 \xc3\xa9</ad>");
    EXPECT_FALSE(r.ok);
    // The first bad byte sits in the start tag's attribute, so the document is refused before the
    // element is reported and no part of its text is passed on.
    EXPECT_EQ(r.events, (Events{"begin", "error:9"}));
}

}  // namespace
}  // namespace xml_parser_tests
