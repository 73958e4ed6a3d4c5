// XML documents: the writer's exact layout, load -> save -> load as the identity (with escaping,
// line breaks and text outside windows-1251), names that cannot be written back, path lookups and
// edits, and reading rules.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/logging/log.hpp"
#include "lyra/xml_document.hpp"
#include "test_support/temp_home.hpp"

namespace {
using namespace tolva::lyra::xml;
using namespace std::string_literals;
using test_support::read_file;
using test_support::write_file;

std::string path_of(const std::string& name) { return (test_support::current_home().root() / name).string(); }

NodePtr node(const std::string& name, std::map<std::string, std::wstring> attributes = {}, std::wstring text = L"",
             std::vector<NodePtr> children = {}) {
    auto n = std::make_shared<Node>();
    n->name = name;
    n->attributes = std::move(attributes);
    n->text = std::move(text);
    n->children = std::move(children);
    return n;
}

void expect_same_tree(const Node& a, const Node& b) {
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.text, b.text) << a.name;
    EXPECT_EQ(a.attributes, b.attributes) << a.name;
    ASSERT_EQ(a.children.size(), b.children.size()) << a.name;
    for (std::size_t i = 0; i < a.children.size(); ++i) expect_same_tree(*a.children[i], *b.children[i]);
}

void expect_same_document(const Document& a, const Document& b) {
    ASSERT_EQ(a.nodes.size(), b.nodes.size());
    for (std::size_t i = 0; i < a.nodes.size(); ++i) expect_same_tree(*a.nodes[i], *b.nodes[i]);
}

TEST(XmlDocument, WriterLayout) {
    struct Case {
        const char* name;
        std::vector<NodePtr> nodes;
        FileEncoding encoding;
        std::string bytes;
    };
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n\r\n";
    const Case cases[] = {
        {"empty document", {}, FileEncoding::Windows1251, declaration},
        {"attribute, child with text",
         {node("root", {{"a", L"1"}}, L"", {node("item", {}, L"x")})},
         FileEncoding::Windows1251,
         declaration + "<root\r\n  a=\"1\"\r\n>\r\n  <item>\r\n    x\r\n  </item>\r\n</root>"},
        {"attributes only", {node("n", {{"b", L"2"}, {"A", L"1"}})}, FileEncoding::Windows1251,
         declaration + "<n\r\n  A=\"1\"\r\n  b=\"2\"\r\n/>"},
        {"bare nodes side by side", {node("a"), node("b")}, FileEncoding::Windows1251, declaration + "<a/><b/>"},
        {"children before text", {node("p", {}, L"t", {node("c")})}, FileEncoding::Windows1251,
         declaration + "<p>\r\n  <c/>\r\n  t\r\n</p>"},
        {"nameless node is skipped", {node("", {{"a", L"1"}}), node("k")}, FileEncoding::Windows1251, declaration + "<k/>"},
        {"escaping", {node("e", {{"v", L"\"<&>'\n"}}, L"a&b")}, FileEncoding::Windows1251,
         declaration + "<e\r\n  v=\"&quot;&lt;&amp;&gt;&apos;&#10;\"\r\n>\r\n  a&amp;b\r\n</e>"},
        {"spaces the reader would fold", {node("s", {}, L" a  b ")}, FileEncoding::Windows1251,
         declaration + "<s>\r\n  &#32;a &#32;b&#32;\r\n</s>"},
        // No reference reaches element text as one of these: each reads back as a space.
        {"white space that only reads back as a space", {node("w", {}, L"\ta\tb\r\nc\v\fd\r")},
         FileEncoding::Windows1251, declaration + "<w>\r\n  &#32;a b &#10;c &#32;d&#32;\r\n</w>"},
        // Refused by the reader: NUL, noncharacters and surrogates anywhere, other controls in text.
        {"characters no file carries back", {node("u", {{"v", L"a\0b\uFFFE\x01"s}}, L"x\x01y\0z\uFFFF\xD800"s)},
         FileEncoding::Windows1251,
         declaration + "<u\r\n  v=\"a&#65533;b&#65533;\x01\"\r\n>\r\n  x&#65533;y&#65533;z&#65533;&#65533;\r\n</u>"},
        {"characters no file carries back, utf-8", {node("u", {{"v", L"a\0b"s}}, L"x\x02y"s)}, FileEncoding::Utf8,
         "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n\r\n<u\r\n  v=\"a\xEF\xBF\xBD" "b\"\r\n>\r\n"
         "  x\xEF\xBF\xBDy\r\n</u>"},
        {"windows-1251", {node("t", {}, L"\u041F\u00E9")}, FileEncoding::Windows1251,
         declaration + "<t>\r\n  \xCF&#233;\r\n</t>"},
        {"utf-8", {node("t", {}, L"\u041F\u00E9")}, FileEncoding::Utf8,
         "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n\r\n<t>\r\n  \xD0\x9F\xC3\xA9\r\n</t>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Document document;
        document.nodes = c.nodes;
        document.encoding = c.encoding;
        EXPECT_EQ(document.to_text(), c.bytes);
        const std::string path = path_of("layout.xml");
        ASSERT_TRUE(document.save(path)) << document.last_error();
        EXPECT_EQ(read_file(path), c.bytes);
        // Whatever was written loads, as a document that writes the same bytes.
        Document loaded;
        ASSERT_TRUE(loaded.load(path)) << loaded.last_error();
        EXPECT_EQ(loaded.to_text(), c.bytes);
    }
}

TEST(XmlDocument, LoadSaveLoadIsTheIdentity) {
    for (FileEncoding encoding : {FileEncoding::Windows1251, FileEncoding::Utf8}) {
        Document original;
        original.encoding = encoding;
        original.nodes = {
            node("texts", {{"lang", L"ru"}, {"Zeta", L"upper first"}}, L"",
                 {node("title", {{"value", L"\u041F\u0440\u0438\u0432\u0435\u0442 \"\u043C\u0438\u0440\" & <co>"}}),
                  node("multi", {{"v", L"line one\nline two\r\nend\ttab"}}, L"first\nsecond"),
                  node("far", {{"v", L"caf\u00E9 \u4E2D \U0001F600"}}, L"\u00E9&amp; 'quoted'"),
                  node("nested", {}, L"", {node("deeper", {}, L"", {node("leaf", {{"x", L"1"}})})}),
                  node("spaced", {}, L"  two  runs and ends ")}),
            node("second", {{"k", L""}}),
        };
        const std::string path = path_of("round.xml");
        ASSERT_TRUE(original.save(path)) << original.last_error();
        Document loaded;
        ASSERT_TRUE(loaded.load(path)) << loaded.last_error();
        EXPECT_EQ(loaded.encoding, encoding);
        expect_same_document(original, loaded);
        const std::string first_bytes = read_file(path);
        ASSERT_TRUE(loaded.save(path));
        EXPECT_EQ(read_file(path), first_bytes);
    }
}

TEST(XmlDocument, AFileLoadedSavedAndLoadedAgainIsTheSame) {
    // Files as people write them: any layout, entities, references, and spaces that only an
    // entity keeps (the reader folds plain runs of white space in element text).
    const std::string body =
        "<!-- language texts -->\r\n"
        "<texts Zeta=\"z\" lang=\"ru\">\r\n"
        "  <title value=\"@PRIVET@ &quot;&#1084;&#1080;&#1088;&quot; &amp; &lt;co&gt;\" />\r\n"
        "  <hint>Press&nbsp;&nbsp;Space&cr;to  start &#233; &#x4E2D;</hint>\r\n"
        "  <pad>&nbsp;centred&nbsp;</pad>\r\n"
        "  <tabbed v=\"a&#9;b&#13;&#10;c  d \"/>\r\n"
        "  <mixed>early<x/>late</mixed>\r\n"
        "</texts>\r\n"
        "<second k=\"\"/>";
    struct Case {
        const char* name;
        std::string prefix;
        std::string privet;  // the word in the file's encoding
        FileEncoding encoding;
    };
    const Case cases[] = {
        {"windows-1251", "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n", "\xCF\xF0\xE8\xE2\xE5\xF2",
         FileEncoding::Windows1251},
        {"utf-8", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n",
         "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", FileEncoding::Utf8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = c.prefix + body;
        text.replace(text.find("@PRIVET@"), 8, c.privet);
        write_file(path_of("source.xml"), text);
        Document first;
        ASSERT_TRUE(first.load(path_of("source.xml"))) << first.last_error();
        EXPECT_EQ(first.encoding, c.encoding);
        ASSERT_EQ(first.nodes.size(), 2u);
        std::wstring value;
        ASSERT_TRUE(get_attribute(first, "texts/title", "value", value));
        EXPECT_EQ(value, L"\u041F\u0440\u0438\u0432\u0435\u0442 \"\u043C\u0438\u0440\" & <co>");
        EXPECT_EQ(find_node(first, "texts/hint")->text, L"Press  Space\nto start \u00E9 \u4E2D");
        EXPECT_EQ(find_node(first, "texts/pad")->text, L" centred ");
        ASSERT_TRUE(get_attribute(first, "texts/tabbed", "v", value));
        EXPECT_EQ(value, L"a\tb\r\nc  d ");

        ASSERT_TRUE(first.save(path_of("saved.xml"))) << first.last_error();
        Document second;
        ASSERT_TRUE(second.load(path_of("saved.xml"))) << second.last_error();
        EXPECT_EQ(second.encoding, c.encoding);
        expect_same_document(first, second);
        ASSERT_TRUE(second.save(path_of("again.xml")));
        EXPECT_EQ(read_file(path_of("again.xml")), read_file(path_of("saved.xml")));
    }
}

TEST(XmlDocument, CharactersKeptBetweenQuotesInTextAreSavedAsTheyReadBack) {
    // Between quotes the reader keeps element text's white space as it stands, tabs and carriage
    // returns too, which no writer can put back: they are saved as the spaces they read back as,
    // and from then on the document saves the same bytes.
    // Other control characters, which the reader refuses in text elsewhere, are replaced.
    write_file(path_of("quoted.xml"), "<q>say \"a\t\tb\r\n\x01\0\"</q>"s);
    Document first;
    ASSERT_TRUE(first.load(path_of("quoted.xml"))) << first.last_error();
    ASSERT_EQ(first.nodes.size(), 1u);
    EXPECT_EQ(first.nodes[0]->text, L"say \"a\t\tb\r\n\x01\0\""s);
    ASSERT_TRUE(first.save(path_of("saved.xml"))) << first.last_error();
    Document second;
    ASSERT_TRUE(second.load(path_of("saved.xml"))) << second.last_error();
    ASSERT_EQ(second.nodes.size(), 1u);
    EXPECT_EQ(second.nodes[0]->text, L"say \"a  b \n\uFFFD\uFFFD\"");
    EXPECT_EQ(second.to_text(), read_file(path_of("saved.xml")));
}

TEST(XmlDocument, ReadingRules) {
    // Attribute order in the file does not matter; of several text runs the last one wins;
    // comments and the declaration are skipped; a UTF-16 file reads and is written as windows-1251.
    const std::string path = path_of("rules.xml");
    write_file(path,
               "<?xml version=\"1.0\"?>\n<!-- c -->\n<root b=\"2\" a=\"1\">early<x/>between<y/>late\n"
               "<z t=\"&lt;&#65;&cr;\"/></root>");
    Document document(path);
    ASSERT_EQ(document.nodes.size(), 1u);
    const Node& root = *document.nodes[0];
    EXPECT_EQ(root.text, L"late");
    EXPECT_EQ(root.children.size(), 3u);
    EXPECT_EQ(root.attributes.begin()->first, "a");
    std::wstring value;
    ASSERT_TRUE(get_attribute(document, "root/z", "t", value));
    EXPECT_EQ(value, L"<A\n");

    const std::string utf16 = path_of("utf16.xml");
    write_file(utf16, std::string("\xFF\xFE<\0a\0/\0>\0", 10));
    Document wide;
    ASSERT_TRUE(wide.load(utf16));
    EXPECT_EQ(wide.encoding, FileEncoding::Windows1251);
    ASSERT_EQ(wide.nodes.size(), 1u);
    EXPECT_EQ(wide.nodes[0]->name, "a");
}

TEST(XmlDocument, TheDeclaredEncodingIsHonoured) {
    struct Case {
        std::string bytes;
        std::wstring value;
    };
    const Case cases[] = {
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a v=\"Caf\xE9\"/>", L"Caf\u00E9"},
        {"<?xml version=\"1.0\" encoding='windows-1252'?><a v=\"\x80\"/>", L"\u20AC"},
        {"<?xml version=\"1.0\" encoding=\"windows-1251\"?><a v=\"\xE9\"/>", L"\u0439"},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a v=\"Caf\xC3\xA9\"/>", L"Caf\u00E9"},
        // No declaration, or a name iconv does not know (nor may be handed): the configured page.
        {"<a v=\"\xE9\"/>", L"\u0439"},
        {"<?xml version=\"1.0\" encoding=\"no-such-set\"?><a v=\"\xE9\"/>", L"\u0439"},
        {"<?xml version=\"1.0\" encoding=\"latin1//IGNORE\"?><a v=\"\xE9\"/>", L"\u0439"},
        // A two-byte set cannot be declared in single bytes without a byte-order mark.
        {"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a v=\"\xE9\"/>", L"\u0439"},
    };
    for (const Case& c : cases) {
        const std::string path = path_of("declared.xml");
        write_file(path, c.bytes);
        Document document;
        ASSERT_TRUE(document.load(path)) << c.bytes << ": " << document.last_error();
        std::wstring value;
        ASSERT_TRUE(get_attribute(document, "a", "v", value)) << c.bytes;
        EXPECT_EQ(value, c.value) << c.bytes;
    }
    // Bytes that are not valid in the declared set are a fault that keeps what came before.
    const std::string bad = path_of("bad_declared.xml");
    write_file(bad, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a v=\"x\"/><b v=\"\xFF\"/>");
    Document document;
    EXPECT_FALSE(document.load(bad));
}

TEST(XmlDocument, LoadFailuresAreReported) {
    Document document;
    EXPECT_FALSE(document.load(""));
    EXPECT_FALSE(document.load(path_of("missing.xml")));
    EXPECT_NE(document.last_error().find("Unable to open file"), std::string::npos);

    const std::string bad = path_of("bad.xml");
    write_file(bad, "<root>\n  <good v=\"1\"/>\n  <broken>\n</root>");
    EXPECT_FALSE(document.load(bad));
    EXPECT_NE(document.last_error().find("line 4"), std::string::npos) << document.last_error();
    EXPECT_NE(find_node(document, "root/good"), nullptr);  // what came before the fault stays
}

TEST(XmlDocument, ANameTheWriterCouldNotWriteBackIsAFaultThatKeepsTheNodesBefore) {
    // The reader takes almost anything as a name, entities and references included, but no name
    // can be escaped in a file: such a name would be lost by the next save, or make it unreadable.
    struct Case {
        const char* what;
        std::string tag;  // on line 4, the first child of <root>
    };
    const Case cases[] = {
        {"a '/' inside an element name", "<t/\xFE>"},
        {"a '>' from an entity", "<i&gt;d/>"},
        {"a space from a reference", "<a&#32;b/>"},
        {"a line break from a reference", "<n&#10;/>"},
        {"a quote from an entity", "<q&quot;/>"},
        {"a '<' from an entity", "<l&lt;/>"},
        {"an '&' from an entity", "<p&amp;q/>"},
        {"an '='", "<k=v/>"},
        {"a leading '!'", "<!x/>"},
        {"no name at all", "<>"},
        {"an '&' in an attribute name", "<ok b&amp;c=\"1\"/>"},
        {"a '/' in an attribute name", "<ok x/y=\"1\"/>"},
        {"an apostrophe in an attribute name", "<ok x&apos;=\"1\"/>"},
        {"a bad attribute name after a good one", "<ok a=\"1\" z&gt;=\"2\"/>"},
    };
    const std::string path = path_of("names.xml");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(path, "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<kept v=\"1\"/>\r\n<root>\r\n  " +
                             c.tag + "\r\n  <after/>\r\n</root>\r\n<later/>");
        Document document;
        EXPECT_FALSE(document.load(path));
        EXPECT_NE(document.last_error().find("line 4: "), std::string::npos) << document.last_error();
        EXPECT_NE(document.last_error().find("cannot be stored"), std::string::npos) << document.last_error();
        // What came before stays; the element with the name and everything after it do not.
        ASSERT_EQ(document.nodes.size(), 2u);
        EXPECT_EQ(document.nodes[0]->attributes.at("v"), L"1");
        EXPECT_EQ(document.nodes[1]->name, "root");
        EXPECT_TRUE(document.nodes[1]->children.empty());
    }
}

TEST(XmlDocument, NodesAndAttributesWithNamesThatCannotBeWrittenAreLeftOutOfTheSave) {
    const std::string unwritable[] = {
        "t/\xD1\x8E", "i>d", "a b", "q\"", "x'", "l<", "p&q", "k=v", "n\n", "c\x01", "!x", "?x", "",
        "\xFF",          // no UTF-8
        "\xEF\xBF\xBE",  // U+FFFE, which the reader refuses
        "\xED\xA0\x80",  // a surrogate
    };
    // The log makes its file at its first entry; this test may be the first to write one.
    tolva::log_info.write("names that cannot be written follow").apply(tolva::log_endl);
    ASSERT_FALSE(tolva::log_file_path().empty());
    const std::string path = path_of("left_out.xml");
    for (FileEncoding encoding : {FileEncoding::Windows1251, FileEncoding::Utf8}) {
        for (const std::string& bad : unwritable) {
            SCOPED_TRACE(testing::PrintToString(bad));
            Document document;
            document.encoding = encoding;
            document.nodes = {
                node("kept", {{"a", L"1"}, {bad, L"2"}}, L"",
                     {node(bad, {}, L"gone", {node("inner")}), node("child")}),
                node(bad, {{"a", L"3"}}),
                // Its only child left out, it is written as an empty node.
                node("holder", {}, L"", {node(bad)}),
            };
            Document expected;
            expected.encoding = encoding;
            expected.nodes = {node("kept", {{"a", L"1"}}, L"", {node("child")}), node("holder")};

            const std::size_t log_before = read_file(tolva::log_file_path()).size();
            ASSERT_TRUE(document.save(path)) << document.last_error();
            const std::string saved = read_file(path);
            EXPECT_EQ(saved, expected.to_text());
            EXPECT_NE(read_file(tolva::log_file_path()).find("cannot be written", log_before), std::string::npos);

            Document loaded;
            ASSERT_TRUE(loaded.load(path)) << loaded.last_error();
            expect_same_document(loaded, expected);
            EXPECT_EQ(loaded.to_text(), saved);
        }
    }
}

TEST(XmlDocument, NodesNestedDeeperThanTheReaderTakesAreLeftOutOfTheSave) {
    Document document;
    NodePtr parent = document.nodes.emplace_back(node("n", {{"depth", L"0"}}));
    for (int depth = 1; depth < 300; ++depth) {
        parent = add_child(parent, "n");
        parent->attributes.emplace("depth", std::to_wstring(depth));
    }
    const std::string path = path_of("deep.xml");
    ASSERT_TRUE(document.save(path)) << document.last_error();
    Document loaded;
    ASSERT_TRUE(loaded.load(path)) << loaded.last_error();
    int levels = 0;
    for (NodePtr n = loaded.nodes.at(0); n; n = n->children.empty() ? nullptr : n->children.at(0)) {
        EXPECT_EQ(n->attributes.at("depth"), std::to_wstring(levels));
        ++levels;
    }
    EXPECT_EQ(levels, 256);
    EXPECT_EQ(loaded.to_text(), read_file(path));
}

TEST(XmlDocument, UnusualNamesThatCanBeWrittenReadBack) {
    const std::string names[] = {
        "\xD1\x8E",              // outside ASCII, inside windows-1251
        "a-b.c_d:e",
        "\xC2\xA0x",              // a no-break space is no white space to the reader
        "\x7F",
        "\xE4\xB8\xAD\xF0\x9F\x98\x80",  // outside windows-1251: written as references there
        "x!?",
    };
    const std::string path = path_of("unusual.xml");
    for (FileEncoding encoding : {FileEncoding::Windows1251, FileEncoding::Utf8}) {
        for (const std::string& name : names) {
            SCOPED_TRACE(testing::PrintToString(name));
            Document document;
            document.encoding = encoding;
            document.nodes = {node(name, {{name, L"v"}}, L"t", {node(name)})};
            ASSERT_TRUE(document.save(path)) << document.last_error();
            Document loaded;
            ASSERT_TRUE(loaded.load(path)) << loaded.last_error();
            expect_same_document(loaded, document);
        }
    }
}

TEST(XmlDocument, SaveCreatesFoldersAndReplacesWhole) {
    Document document;
    document.nodes = {node("a")};
    const std::string path = path_of("new/folder/doc.xml");
    ASSERT_TRUE(document.save(path)) << document.last_error();
    // A second name for the old file keeps the old bytes: the save renamed a new file over it.
    std::filesystem::create_hard_link(path, path_of("new/folder/old.xml"));
    document.nodes = {node("b")};
    ASSERT_TRUE(document.save(path));
    EXPECT_EQ(read_file(path), "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n\r\n<b/>");
    EXPECT_EQ(read_file(path_of("new/folder/old.xml")), "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n\r\n<a/>");
    // A target that cannot be replaced is reported, not passed off as saved.
    EXPECT_FALSE(document.save(path_of("new/folder")));
    EXPECT_FALSE(document.last_error().empty());
    EXPECT_TRUE(std::filesystem::is_directory(path_of("new/folder")));
}

TEST(XmlDocument, FindNodeByPath) {
    Document document;
    document.nodes = {node("a", {}, L"", {node("b", {{"n", L"first"}}), node("b", {{"n", L"second"}}, L"", {node("c")})}),
                      node("a", {}, L"", {node("d")})};
    struct Case {
        const char* path;
        const char* want_name;  // null: nothing found
    };
    const Case cases[] = {
        {"a", "a"}, {"a/b", "b"}, {"a\\b", "b"}, {"a/d", nullptr}, {"a/b/c", nullptr},
        {"", nullptr}, {"/a", nullptr}, {"a//b", nullptr}, {"A", nullptr}, {"x", nullptr},
    };
    for (const Case& c : cases) {
        const NodePtr found = find_node(document, c.path);
        if (c.want_name) {
            ASSERT_NE(found, nullptr) << c.path;
            EXPECT_EQ(found->name, c.want_name);
        } else {
            EXPECT_EQ(found, nullptr) << c.path;
        }
    }
    std::wstring value = L"untouched";
    EXPECT_TRUE(get_attribute(document, "a/b", "n", value));
    EXPECT_EQ(value, L"first");
    value = L"untouched";
    EXPECT_FALSE(get_attribute(document, "a/b", "missing", value));
    EXPECT_FALSE(get_attribute(document, "a/q", "n", value));
    EXPECT_EQ(value, L"untouched");
}

TEST(XmlDocument, EditsByPath) {
    Document document;
    const NodePtr c1 = create_node(document, "a/b/c");
    const NodePtr c2 = create_node(document, "a/b/c");  // the last segment is always new
    EXPECT_NE(c1, c2);
    ASSERT_EQ(document.nodes.size(), 1u);
    EXPECT_EQ(find_node(document, "a/b")->children.size(), 2u);
    EXPECT_EQ(create_node(document, "a/b/"), find_node(document, "a/b"));  // trailing "/": reused
    EXPECT_EQ(create_node(document, "//x\\\\y")->name, "y");
    EXPECT_EQ(create_node(document, ""), nullptr);

    const NodePtr p = add_attribute(document, "new/node", "k", L"one");
    EXPECT_EQ(add_attribute(document, "new/node", "k", L"two"), p);  // found, not created again
    EXPECT_EQ(p->attributes.at("k"), L"one");                         // existing value kept
    EXPECT_EQ(find_node(document, "new")->children.size(), 1u);
    remove_attribute(document, "new/node", "k");
    EXPECT_EQ(p->find_attribute("k"), nullptr);
    remove_attribute(document, "no/such", "k");

    const NodePtr child = add_child(p, "kid");
    EXPECT_EQ(find_node(document, "new/node/kid"), child);
    document.clear();
    EXPECT_EQ(child->name, "kid");  // a held node outlives the document's tree
}

TEST(XmlDocument, AttributeValuesAsNumbersAndFlags) {
    struct Case {
        const wchar_t* text;
        int as_int;
        float as_float;
        bool as_bool;
    };
    const Case cases[] = {
        {L"42", 42, 42.0f, false},      {L"  -7xyz", -7, -7.0f, false}, {L"+3", 3, 3.0f, false},
        {L"2.5e1", 2, 25.0f, false},    {L"abc", 0, 0.0f, false},        {L"", 0, 0.0f, false},
        {L"true", 0, 0.0f, true},       {L"True", 0, 0.0f, false},       {L"1", 1, 1.0f, false},
        {L"99999999999", 2147483647, 99999999999.0f, false},
        // Only decimal numbers: hexadecimal, infinity and NaN texts are no number here.
        {L"0x10", 0, 0.0f, false},      {L"inf", 0, 0.0f, false},        {L"-nan", 0, 0.0f, false},
        {L"infinity", 0, 0.0f, false},  {L" 1.5e", 1, 1.5f, false},      {L"-.25x", 0, -0.25f, false},
        {L"7.", 7, 7.0f, false},        {L".", 0, 0.0f, false},          {L"1e99", 1, 0.0f, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(value_as_int(c.text), c.as_int) << c.text;
        EXPECT_EQ(value_as_float(c.text), c.as_float) << c.text;
        EXPECT_EQ(value_as_bool(c.text), c.as_bool) << c.text;
    }
}

}  // namespace
