/*
 * Exercises xml::Document from the caller's side: small feeds, HTML snippets and oversized inputs
 * are parsed, then read back through nodes, XPath queries, child cursors and serialised text. Two
 * ways of reading XML run through the tests: fromData takes bytes and keeps what it can of a
 * damaged document, while fromString takes UTF-8 text and refuses whatever is not well-formed.
 * Results come wrapped, so ok() is normally asserted before a dereference. A first-node query also
 * nests an optional inside its result, which separates a query that failed from one that matched
 * nothing.
 */
#include "platform/xml/Document.h"
#include "platform/xml/ChildElementCursor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

namespace document_tests {
namespace {

ns::Data bytes(std::string_view s) { return ns::Data(s.begin(), s.end()); }

// The irregular parts are there on purpose: the first title carries surrounding whitespace and the
// second article has two titles. Nothing follows the closing kpl tag, so dropping even the last
// byte leaves the document malformed, which the truncation test relies on.
constexpr std::string_view kFeed = R"(<?xml version="1.0" encoding="UTF-8"?>
<kpl>
  <articles>
    <article><id>calcio-1</id><title>
        First  </title><thumb2 kind="small">http://img/1.jpg</thumb2></article>
    <article><id>calcio-2</id><title>Second</title><title>Second, again</title></article>
  </articles>
</kpl>)";

// Flattens nodes to their text in the order given, so one comparison checks number, order and
// content together.
std::vector<std::string> values(const std::vector<xml::Node>& nodes) {
    std::vector<std::string> out;
    for (const auto& n : nodes) out.push_back(n.stringValue());
    return out;
}

TEST(XMLDocument, ReadsAFeedAndQueriesIt) {
    auto doc = xml::Document::fromData(bytes(kFeed));
    ASSERT_TRUE(doc.ok()) << doc.error().localizedDescription();
    EXPECT_FALSE(doc->isHTML());
    EXPECT_EQ(doc->rootElement().name(), "kpl");

    auto articles = doc->nodesForXPath("/kpl/articles/article");
    ASSERT_TRUE(articles.ok());
    ASSERT_EQ(articles->size(), 2u);
    // The reference points into the vector held by articles, which therefore has to stay alive and
    // unchanged while first is used.
    const xml::Node& first = (*articles)[0];
    EXPECT_EQ(values(first.elementsForName("id")), std::vector<std::string>{"calcio-1"});
    // Text is returned untrimmed: the line break, the eight spaces of indentation and the two
    // trailing spaces all survive.
    EXPECT_EQ(values(first.elementsForName("title")), std::vector<std::string>{"\n        First  "});
    // The extra parentheses are needed because the preprocessor would otherwise split the macro's
    // arguments at the comma inside the braces. One-element lists do without them.
    EXPECT_EQ(values((*articles)[1].elementsForName("title")), (std::vector<std::string>{"Second", "Second, again"}));
    // An absent child name gives an empty vector and an absent attribute, below, an empty
    // optional; neither counts as an error.
    EXPECT_TRUE(first.elementsForName("abstract").empty());

    auto thumb = first.elementsForName("thumb2").at(0);
    ASSERT_TRUE(thumb.attributeForName("kind"));
    EXPECT_EQ(thumb.attributeForName("kind")->stringValue(), "small");
    EXPECT_EQ(thumb.attributeForName("kind")->kind(), xml::Node::Kind::Attribute);
    EXPECT_FALSE(thumb.attributeForName("size"));

    auto src = doc->firstNodeForXPath("//thumb2/@kind");
    // Two layers are checked here: ok() says the query ran, and *src says it found a node. The
    // albums query below shows the other combination, a successful result holding an empty
    // optional.
    ASSERT_TRUE(src.ok() && *src);
    EXPECT_EQ((*src)->stringValue(), "small");
    auto none = doc->firstNodeForXPath("/vqs/albums");
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(*none);
}

TEST(XMLDocument, NavigatesNodes) {
    // The root mixes four kinds of children, at indexes 0 to 3: text, comment, element and CDATA.
    // Asking for index 4, one past the end, has to give an empty optional.
    auto doc = xml::Document::fromString(R"(<a x="1" y="2">text<!--c--><b>in b</b><![CDATA[<raw>]]></a>)");
    ASSERT_TRUE(doc.ok());
    xml::Node a = doc->rootElement();
    EXPECT_EQ(a.childCount(), 4u);
    std::vector<xml::Node::Kind> kinds;
    for (const auto& c : a.children()) kinds.push_back(c.kind());
    EXPECT_EQ(kinds, (std::vector<xml::Node::Kind>{xml::Node::Kind::Text, xml::Node::Kind::Comment,
                                                   xml::Node::Kind::Element, xml::Node::Kind::CDATA}));
    EXPECT_EQ(a.stringValue(), "textin b<raw>");  // comments are no text
    EXPECT_EQ(a.childAtIndex(2)->name(), "b");
    EXPECT_FALSE(a.childAtIndex(4));
    // Node equality means the same place in the tree, since the parent handle is obtained
    // separately from a and still has to compare equal.
    EXPECT_EQ(a.childAtIndex(2)->parent(), a);
    // The parent chain ends at the document node, which is a node of its own kind and has no
    // parent.
    EXPECT_EQ(a.parent()->kind(), xml::Node::Kind::Document);
    EXPECT_FALSE(a.parent()->parent());
    EXPECT_EQ(a.attributes().size(), 2u);
    EXPECT_EQ(a.attributeForName("y")->parent(), a);
    EXPECT_EQ(a.childAtIndex(2)->XMLString(), "<b>in b</b>");
}

TEST(XMLDocument, NodesKeepTheirDocumentAlive) {
    // Declared outside the inner block so that the node outlives doc. Once the block closes, the
    // handle alone has to keep the tree in memory, and document() must still lead back to the
    // root.
    std::optional<xml::Node> kept;
    {
        auto doc = xml::Document::fromData(bytes(kFeed));
        ASSERT_TRUE(doc.ok());
        kept = doc->firstNodeForXPath("//article/id").value();
    }
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->stringValue(), "calcio-1");
    EXPECT_EQ(kept->document().rootElement().name(), "kpl");
}

TEST(XMLDocument, RecoversWhatItCanOfADamagedFeed) {
    // The input breaks off inside the second id's closing tag. The lenient reader must still
    // deliver the complete first article; the checks leave open how much of the second one is
    // kept.
    auto doc = xml::Document::fromData(bytes("<kpl><articles><article><id>1</id></article><article><id>2</i"));
    ASSERT_TRUE(doc.ok());
    auto ids = doc->nodesForXPath("/kpl/articles/article/id");
    ASSERT_TRUE(ids.ok());
    ASSERT_FALSE(ids->empty());
    EXPECT_EQ((*ids)[0].stringValue(), "1");
}

TEST(XMLDocument, EveryTruncationOfAFeedIsAnErrorOrADocument) {
    // The bound is inclusive, so the last turn parses the whole feed and n = 0 covers empty input.
    for (std::size_t n = 0; n <= kFeed.size(); ++n) {
        auto data = bytes(kFeed.substr(0, n));
        auto doc = xml::Document::fromData(data);
        // A cut feed may come back as a partial tree or as an error. When there is a tree it is
        // queried too, so that walking a recovered structure is exercised and not just building
        // it.
        if (doc.ok()) (void)doc->nodesForXPath("//article/title");
        auto strict = xml::Document::fromString(kFeed.substr(0, n));
        // The strict reader has one right answer per length: success for the full text and failure
        // for every shorter prefix. The streamed n names the length that broke this.
        EXPECT_EQ(strict.ok(), n == kFeed.size()) << n;
    }
}

// `depth` elements named `name` one inside the other, in a feed's root element.
std::string nested(std::string_view name, int depth) {
    // With name "a" each opening tag takes 3 characters and each closing tag 4, so a depth of
    // 100,000 gives 5 + 300,000 + 400,000 + 6 characters.
    std::string open = "<" + std::string(name) + ">", close = "</" + std::string(name) + ">";
    std::string s = "<kpl>";
    for (int i = 0; i < depth; ++i) s += open;
    for (int i = 0; i < depth; ++i) s += close;
    return s + "</kpl>";
}

TEST(XMLDocument, RejectsInputThatIsNoDocument) {
    struct Case {
        const char* name;
        ns::Data data;
        std::int64_t code;
    };
    // The cut variant keeps 300,000 characters: the 5 of the root tag, 99,998 whole opening tags
    // and a lone "<". It therefore holds no closing tag at all, yet must report the depth limit
    // and not mere malformedness.
    const Case cases[] = {
        {"empty", {}, xml::kXMLDocumentErrorEmptyInput},
        {"plain text", bytes("Service Unavailable"), xml::kXMLDocumentErrorMalformed},
        {"binary", ns::Data{0x89, 'P', 'N', 'G', 0, 0, 0, 0x0d, 0xff}, xml::kXMLDocumentErrorMalformed},
        {"only a declaration", bytes("<?xml version=\"1.0\"?>"), xml::kXMLDocumentErrorMalformed},
        // The parser stops at its depth: the root it built would read as a feed listing nothing.
        {"nested 100,000 levels", bytes(nested("a", 100'000)), xml::kXMLDocumentErrorBeyondLimits},
        {"nested 100,000 levels, cut", bytes(nested("a", 100'000).substr(0, 300'000)), xml::kXMLDocumentErrorBeyondLimits},
    };
    for (const auto& c : cases) {
        auto doc = xml::Document::fromData(c.data);
        ASSERT_FALSE(doc.ok()) << c.name;
        EXPECT_EQ(doc.error().domain(), xml::kXMLDocumentErrorDomain) << c.name;
        EXPECT_EQ(doc.error().code(), c.code) << c.name;
        EXPECT_TRUE(doc.error().hasLocalizedDescription()) << c.name;
    }
    // Deep, but within what the parser reads.
    auto deep = xml::Document::fromData(bytes(nested("a", 200)));
    ASSERT_TRUE(deep.ok()) << deep.error().localizedDescription();
    // The // step selects matches at every level, so all 200 nested elements are counted, not just
    // the outermost.
    EXPECT_EQ(deep->nodesForXPath("//a")->size(), 200u);
    // The markup is well-formed, so the encoding name alone causes the failure, and it has a code
    // of its own.
    auto unknown = xml::Document::fromData(bytes("<a/>"), "NO-SUCH-CHARSET");
    ASSERT_FALSE(unknown.ok());
    EXPECT_EQ(unknown.error().code(), xml::kXMLDocumentErrorUnknownEncoding);
}

TEST(XMLDocument, StringsAreReadStrictly) {
    struct Case {
        std::string_view text;
        bool parses;
    };
    // The two-root and unclosed cases are refused outright here, where fromData would try to
    // recover. Of the references, &amp; is predefined in XML and &#233; is numeric, so both work
    // without a DTD, while &nbsp; would need a declaration.
    const Case cases[] = {
        {R"(<p><img src="http://a/b.jpg"/></p>)", true},
        {R"(<p><img src="a"/></p><p><img src="b"/></p>)", false},  // two root elements
        {"<p>a&nbsp;b</p>", false},                                // an entity XML does not define
        {"<p>a &amp; b &#233;</p>", true},
        {"<p>unclosed", false},
        {"", false},
        // A string is UTF-8 whatever its declaration says.
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><p>\xc3\xa9</p>", true},
    };
    for (const auto& c : cases) {
        auto doc = xml::Document::fromString(c.text);
        EXPECT_EQ(doc.ok(), c.parses) << c.text;
    }
    // Both results are UTF-8: character 233 becomes the bytes C3 A9. The second check shows that
    // those two bytes stay one character despite the ISO-8859-1 declaration; obeying it would have
    // produced two.
    EXPECT_EQ(xml::Document::fromString("<p>a &amp; b &#233;</p>")->rootElement().stringValue(), "a & b \xc3\xa9");
    EXPECT_EQ(xml::Document::fromString("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><p>\xc3\xa9</p>")
                  ->rootElement()
                  .stringValue(),
              "\xc3\xa9");
}

// The same byte is decoded once through the document's declaration and once through the caller's
// argument. Latin-1 E0 is U+00E0, which is C3 A0 in UTF-8, the form text is returned in.
TEST(XMLDocument, HonoursDeclaredAndGivenEncodings) {
    // "Città" in Latin-1.
    auto declared = xml::Document::fromData(bytes("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><t>Citt\xe0</t>"));
    ASSERT_TRUE(declared.ok());
    EXPECT_EQ(declared->rootElement().stringValue(), "Citt\xc3\xa0");
    auto given = xml::Document::fromData(bytes("<t>Citt\xe0</t>"), "ISO-8859-1");
    ASSERT_TRUE(given.ok());
    EXPECT_EQ(given->rootElement().stringValue(), "Citt\xc3\xa0");
}

TEST(XMLDocument, BytesThatAreNotUTF8ReadAsReplacementCharacters) {
    // A feed that says UTF-8 but carries a Latin-1 "e" with an accent, a stray 0xFF and a valid "é".
    auto doc = xml::Document::fromData(bytes("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                                             "<article title=\"caf\xe9\"><text>caf\xe9 \xc3\xa9 \xff!</text></article>"));
    ASSERT_TRUE(doc.ok()) << doc.error().localizedDescription();
    const xml::Node article = doc->rootElement();
    // E9 opens a three-byte UTF-8 sequence, but a quote follows it, so that single byte becomes
    // U+FFFD and the quote still ends the attribute. In the text below, the valid pair C3 A9
    // passes through unchanged next to the replaced bytes.
    EXPECT_EQ(article.attributeForName("title")->stringValue(), "caf\uFFFD");
    EXPECT_EQ(article.elementsForName("text").front().stringValue(), "caf\uFFFD \u00e9 \uFFFD!");
    EXPECT_EQ(article.stringValue(), "caf\uFFFD \u00e9 \uFFFD!");
    // Serialising has to give the same replacements as reading, so that output is valid UTF-8 even
    // when the input was not.
    EXPECT_EQ(article.XMLString(), "<article title=\"caf\uFFFD\"><text>caf\uFFFD \u00e9 \uFFFD!</text></article>");

    auto html = xml::Document::htmlFromData(bytes("<html><body><p>caf\xe9 \xc3\xa9</p></body></html>"), "UTF-8");
    ASSERT_TRUE(html.ok());
    auto paragraph = html->firstNodeForXPath("//p");
    ASSERT_TRUE(paragraph.ok() && *paragraph);
    EXPECT_EQ((*paragraph)->stringValue(), "caf\uFFFD \u00e9");
    EXPECT_EQ((*paragraph)->HTMLString(), "<p>caf\uFFFD \u00e9</p>");
}

// An element's text is all its text and CDATA at any depth, whatever shape its children take.
TEST(XMLDocument, AnElementsTextIsAllItsTextWhateverItsChildren) {
    const std::pair<const char*, const char*> cases[] = {
        {"<a>plain</a>", "plain"},
        {"<a></a>", ""},
        {"<a/>", ""},
        {"<a><![CDATA[<b>kept</b>]]></a>", "<b>kept</b>"},
        {"<a>one <![CDATA[two]]> three</a>", "one two three"},
        {"<a>x &amp; y</a>", "x & y"},
        {"<a><!--note-->after</a>", "after"},
        {"<a><b>in<c>ner</c></b> out</a>", "inner out"},
        {"<a>caf\xe9</a>", "caf\uFFFD"},
        {"<a><![CDATA[\xff]]></a>", "\uFFFD"},
    };
    for (const auto& [xmlText, text] : cases) {
        SCOPED_TRACE(xmlText);
        // The wrapper element makes a child of the root, which both elementsForName and the cursor
        // need in order to find it.
        auto doc = xml::Document::fromData(bytes(std::string("<r>") + xmlText + "</r>"));
        ASSERT_TRUE(doc.ok()) << doc.error().localizedDescription();
        const auto a = doc->rootElement().elementsForName("a");
        ASSERT_EQ(a.size(), 1u);
        EXPECT_EQ(a.front().stringValue(), text);
        // The cursor reads the same text, in place or built aside.
        const xml::Node root = doc->rootElement();
        xml::ChildElementCursor cursor(root);
        ASSERT_FALSE(cursor.atEnd());
        // Working space for text() when the text cannot be returned in place, as with "one two
        // three", which is joined from three pieces.
        std::string scratch;
        EXPECT_EQ(cursor.text(scratch), text);
    }
}

TEST(XMLDocument, ACursorWalksTheChildElementsInPlace) {
    auto doc = xml::Document::fromData(bytes("<r xmlns:m=\"urn:m\">text<id>1</id><!--c--><m:id>2</m:id>"
                                             "<id xmlns=\"urn:d\">3</id><idx>4</idx><title>caf\xe9</title></r>"));
    ASSERT_TRUE(doc.ok());
    const xml::Node root = doc->rootElement();
    std::vector<std::string> ids, texts;
    std::string scratch;
    for (xml::ChildElementCursor child(root); !child.atEnd(); child.next()) {
        // emplace_back makes a string of its own from the result. That matters because scratch is
        // reused on the next turn and may hold the text just returned.
        texts.emplace_back(child.text(scratch));
        if (child.hasName("id")) ids.push_back(child.node().stringValue());
        // Ties the name test to the one element whose text is "2", so m:id must match there and
        // nowhere else. The idx element likewise guards against "id" matching as a mere beginning
        // of a name.
        EXPECT_EQ(child.hasName("m:id"), texts.back() == "2");
        EXPECT_EQ(child.node().parent(), root);
    }
    // Names are qualified names: a prefixed element is not "id", one in a default namespace is.
    EXPECT_EQ(ids, (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(texts, (std::vector<std::string>{"1", "2", "3", "4", "caf\uFFFD"}));

    auto empty = xml::Document::fromData(bytes("<r>only text</r>"));
    ASSERT_TRUE(empty.ok());
    const xml::Node emptyRoot = empty->rootElement();
    // Text nodes are skipped, so an element holding nothing but text starts out at its end.
    EXPECT_TRUE(xml::ChildElementCursor(emptyRoot).atEnd());
}

constexpr std::string_view kAtom = R"(<?xml version="1.0"?>
<feed xmlns="http://www.w3.org/2005/Atom" xmlns:media="urn:kpl-test:media">
  <entry>
    <title>One</title>
    <media:group><media:player url="https://v/1"/><media:thumbnail url="http://t/1a"/><media:thumbnail url="http://t/1b"/></media:group>
  </entry>
  <entry><title>Two</title></entry>
</feed>)";

TEST(XMLDocument, QueriesWithANamespaceTable) {
    auto doc = xml::Document::fromData(bytes(kAtom));
    ASSERT_TRUE(doc.ok());
    // XPath 1.0 has no default namespace: an unprefixed name matches only elements in no
    // namespace. The Atom namespace is therefore bound to an ordinary prefix, which happens to be
    // spelled xmlns. The gd entry shows that a prefix the document does not use is accepted.
    const xml::NamespaceMap table{{"xmlns", "http://www.w3.org/2005/Atom"},
                                  {"media", "urn:kpl-test:media"},
                                  {"gd", "urn:kpl-test:data"}};
    auto entries = doc->nodesForXPath("/xmlns:feed/xmlns:entry", table);
    ASSERT_TRUE(entries.ok()) << entries.error().localizedDescription();
    ASSERT_EQ(entries->size(), 2u);

    // Without the table the default namespace hides the elements.
    auto unprefixed = doc->nodesForXPath("/feed/entry");
    ASSERT_TRUE(unprefixed.ok());
    EXPECT_TRUE(unprefixed->empty());

    const xml::Node& first = (*entries)[0];
    // The path has no leading slash, so it is evaluated from the entry and sees just that entry's
    // descendants. The second entry has no media:group, and the same path there succeeds with no
    // node.
    auto player = first.firstNodeForXPath("media:group/media:player/@url", table);
    ASSERT_TRUE(player.ok() && *player);
    EXPECT_EQ((*player)->stringValue(), "https://v/1");
    auto thumbs = first.nodesForXPath("media:group/media:thumbnail/@url", table);
    EXPECT_EQ(values(*thumbs), (std::vector<std::string>{"http://t/1a", "http://t/1b"}));
    auto missing = (*entries)[1].firstNodeForXPath("media:group/media:player/@url", table);
    ASSERT_TRUE(missing.ok());
    EXPECT_FALSE(*missing);

    EXPECT_EQ(values(first.elementsForName("title")), std::vector<std::string>{"One"});
    // Unlike XPath, elementsForName compares the name as written, prefix included, and needs no
    // table.
    auto group = first.elementsForName("media:group");
    ASSERT_EQ(group.size(), 1u);
    EXPECT_EQ(group[0].localName(), "group");
    EXPECT_EQ(group[0].prefix(), "media");
    EXPECT_EQ(group[0].URI(), "urn:kpl-test:media");
    EXPECT_EQ(first.elementsForName("title")[0].URI(), "http://www.w3.org/2005/Atom");
    // A default namespace gives an element a URI but no prefix, hence the empty optional.
    EXPECT_FALSE(first.elementsForName("title")[0].prefix());
}

TEST(XMLDocument, ReportsBadQueries) {
    auto doc = xml::Document::fromData(bytes(kAtom));
    ASSERT_TRUE(doc.ok());
    struct Case {
        std::string_view path;
        std::int64_t code;
    };
    // The last path needs its explicit length: 5 characters, a NUL and 2 more make 8. Built from
    // the bare literal it would stop at the NUL and become "/feed", a valid query with no matches.
    const Case cases[] = {
        {"/feed[", xml::kXMLDocumentErrorInvalidXPath},
        {"/media:feed", xml::kXMLDocumentErrorInvalidXPath},  // prefix not registered
        {"count(//*)", xml::kXMLDocumentErrorNotANodeSet},
        {"string(/)", xml::kXMLDocumentErrorNotANodeSet},
        {std::string_view("/feed\0/x", 8), xml::kXMLDocumentErrorInvalidXPath},
    };
    for (const auto& c : cases) {
        auto r = doc->nodesForXPath(c.path);
        ASSERT_FALSE(r.ok()) << c.path;
        EXPECT_EQ(r.error().code(), c.code) << c.path;
        // The same paths go through the first-node call on a node, where an error must stay an
        // error and not turn into "nothing found".
        auto first = doc->rootElement().firstNodeForXPath(c.path);
        EXPECT_FALSE(first.ok()) << c.path;
    }
    // Namespace nodes are left out rather than handed out as dangling handles.
    auto nsNodes = doc->nodesForXPath("/*/namespace::*");
    ASSERT_TRUE(nsNodes.ok());
    EXPECT_TRUE(nsNodes->empty());
}

TEST(XMLDocument, ExpandsTheDocumentsOwnEntities) {
    // The entities are nested: both expands to "&club; &amp; Milan" and then to "Inter & Milan".
    // The XPath comparison below checks that queries see the expanded text as well.
    auto doc = xml::Document::fromData(bytes(R"(<!DOCTYPE t [<!ENTITY club "Inter"><!ENTITY both "&club; &amp; Milan">]>
<t a="&club;!"><x>&both;</x></t>)"));
    ASSERT_TRUE(doc.ok()) << doc.error().localizedDescription();
    EXPECT_EQ(doc->rootElement().stringValue(), "Inter & Milan");
    EXPECT_EQ(doc->rootElement().attributeForName("a")->stringValue(), "Inter!");
    auto match = doc->nodesForXPath("//x[. = 'Inter & Milan']");
    ASSERT_TRUE(match.ok());
    EXPECT_EQ(match->size(), 1u);
}

// Each level refers ten times to the one before, so lol9 stands for 10^9 copies of "lol", about 3
// GB, from a very short document. It is used in an attribute as well as in text, since both places
// expand entities.
std::string billionLaughs() {
    std::string s = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n<!ENTITY lol \"lol\">\n";
    std::string prev = "lol";
    for (int i = 1; i <= 9; ++i) {
        std::string name = "lol" + std::to_string(i);
        s += "<!ENTITY " + name + " \"";
        for (int k = 0; k < 10; ++k) s += "&" + prev + ";";
        s += "\">\n";
        prev = name;
    }
    s += "]>\n<lolz a=\"&lol9;\">&lol9;</lolz>";
    return s;
}

// One 50 kB entity used 50,000 times: 2.5 GB once expanded.
std::string quadraticBlowup() {
    // The source itself is only about 200 kB, 50,000 characters of entity plus 50,000 references
    // of 3 characters. No entity refers to another, so a limit on nesting alone would not stop it.
    std::string s = "<!DOCTYPE r [<!ENTITY a \"" + std::string(50000, 'x') + "\">]><r>";
    for (int i = 0; i < 50000; ++i) s += "&a;";
    return s + "</r>";
}

TEST(XMLDocument, AnEntityBombEndsQuicklyAndBounded) {
    auto start = std::chrono::steady_clock::now();
    for (const std::string& bomb : {billionLaughs(), quadraticBlowup()}) {
        auto doc = xml::Document::fromData(bytes(bomb));
        // Refusing the bomb and returning a bounded tree are both acceptable. What must not happen
        // is text of 10 MiB or more, or a query that takes too long on the result.
        if (doc.ok()) {
            EXPECT_LT(doc->rootElement().stringValue().size(), 10u * 1024 * 1024);
            (void)doc->nodesForXPath("//*[contains(., 'y')]");
        } else {
            EXPECT_EQ(doc.error().domain(), xml::kXMLDocumentErrorDomain);
        }
        auto strict = xml::Document::fromString(bomb);
        if (strict.ok()) {
            EXPECT_LT(strict->rootElement().stringValue().size(), 10u * 1024 * 1024);
        }
    }
    // One limit covers both bombs in both readers, including the query. A steady clock is used so
    // that changes to the system time cannot affect it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(XMLDocument, NeverLoadsExternalEntitiesOrDTDs) {
    std::string secretPath = testing::TempDir() + "kpl_xml_secret.txt";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement.
    // The marker is thus really on disk before parsing, and its absence from the text shows that
    // the file was not read.
    std::ofstream(secretPath) << "SECRET";
    std::string dtdPath = testing::TempDir() + "kpl_xml_external.dtd";
    std::ofstream(dtdPath) << "<!ENTITY fromdtd \"DTDVALUE\">";
    std::string text = "<!DOCTYPE t SYSTEM \"file://" + dtdPath + "\" [<!ENTITY xxe SYSTEM \"file://" + secretPath +
                       "\">]><t>a&xxe;&fromdtd;b</t>";
    auto doc = xml::Document::fromData(bytes(text));
    // Either reader may refuse the document; the markers are looked for when a tree comes back.
    if (doc.ok()) {
        std::string value = doc->rootElement().stringValue();
        EXPECT_EQ(value.find("SECRET"), std::string::npos);
        EXPECT_EQ(value.find("DTDVALUE"), std::string::npos);
    }
    auto strict = xml::Document::fromString(text);
    if (strict.ok()) {
        EXPECT_EQ(strict->rootElement().stringValue().find("SECRET"), std::string::npos);
    }
}

TEST(XMLDocument, ReadsHTMLLeniently) {
    // Neither paragraph is closed, and the second image is written in capitals with single quotes.
    // Element and attribute names are lowercased, so //img/@src finds both, while the values keep
    // their case.
    auto doc = xml::Document::htmlFromString(
        "<p>Gol di Rossi&nbsp;!<br><img src=\"http://img/a.jpg\"><p><IMG SRC='HTTP://img/b.jpg'>");
    ASSERT_TRUE(doc.ok());
    EXPECT_TRUE(doc->isHTML());
    auto srcs = doc->nodesForXPath("//img/@src");
    ASSERT_TRUE(srcs.ok());
    EXPECT_EQ(values(*srcs), (std::vector<std::string>{"http://img/a.jpg", "HTTP://img/b.jpg"}));
    auto p = doc->firstNodeForXPath("//p");
    EXPECT_EQ((*p)->stringValue(), "Gol di Rossi\xc2\xa0!");
    // The second p start tag closes the first paragraph, so its HTML ends after the first image.
    // The br and img elements are written without closing tags, as HTML requires.
    EXPECT_EQ((*p)->HTMLString(), "<p>Gol di Rossi\xc2\xa0!<br><img src=\"http://img/a.jpg\"></p>");
    std::string whole = doc->HTMLString();
    EXPECT_NE(whole.find("<img src=\"HTTP://img/b.jpg\">"), std::string::npos) << whole;
    // The HTML read back gives the same addresses.
    auto again = xml::Document::htmlFromString(whole);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(values(*again->nodesForXPath("//img/@src")), values(*srcs));
}

TEST(XMLDocument, DetectsTheCharsetOfHTMLData) {
    auto doc = xml::Document::htmlFromData(
        bytes("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\"></head>"
              "<body><audio id=\"p\"><source src=\"http://s/\xe0\"></audio></body></html>"));
    ASSERT_TRUE(doc.ok());
    // No encoding is passed, so the meta element decides: the byte E0 in the address is read as
    // Latin-1 and comes back as C3 A0.
    auto src = doc->firstNodeForXPath("//audio[@id=\"p\"]/source/@src");
    ASSERT_TRUE(src.ok() && *src);
    EXPECT_EQ((*src)->stringValue(), "http://s/\xc3\xa0");
    EXPECT_FALSE(xml::Document::htmlFromData({}).ok());
}

TEST(XMLDocument, SerialisesXML) {
    auto doc = xml::Document::fromString("<a><b c=\"1 &amp; 2\">x &lt; y</b></a>");
    ASSERT_TRUE(doc.ok());
    EXPECT_EQ(doc->rootElement().XMLString(), "<a><b c=\"1 &amp; 2\">x &lt; y</b></a>");
    // Serialising the document adds a declaration and a final line break, neither of which was in
    // the input; serialising the root node adds neither. Characters that were escaped in the
    // source are escaped again.
    EXPECT_EQ(doc->XMLString(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a><b c=\"1 &amp; 2\">x &lt; y</b></a>\n");
}

}  // namespace
}  // namespace document_tests
