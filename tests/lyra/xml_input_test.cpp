// The framework's XML input as a table: file bytes in each encoding and the UTF-8 elements they
// give, then how the input ends; and that reading needs no temporary folder at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "lyra/config_store.hpp"
#include "lyra/key_value_file.hpp"
#include "lyra/xml_document.hpp"
#include "lyra/xml_input.hpp"
#include "test_support/temp_home.hpp"

namespace {
using tolva::lyra::xml::InputElement;
using tolva::lyra::xml::InputFile;

std::string path_of(const std::string& name) { return (test_support::current_home().root() / name).string(); }

// "S:name{key=value,...}@section", "E:name@section", "T:text@section", "I:target"; a partial
// start tag ends in "+".
std::string describe(const InputElement& e) {
    switch (e.type) {
        case InputElement::Type::StartTag: {
            std::string text = "S:" + e.value;
            for (std::size_t i = 0; i < e.attributes.size(); ++i) {
                // Attributes are joined in the order the reader gives them, so a changed order or
                // a repeated name fails the comparison. Two attributes would read "{x=1,y=2}".
                text += (i == 0 ? "{" : ",") + e.attributes[i].first + "=" + e.attributes[i].second;
            }
            if (!e.attributes.empty()) text += "}";
            // The section is the path of the enclosing elements, so a root's start tag ends in a
            // bare "@". The bad-byte case gives "S:a{x=1}@r+": x was complete before the fault in
            // y.
            return text + "@" + e.section + (e.partial ? "+" : "");
        }
        case InputElement::Type::EndTag: return "E:" + e.value + "@" + e.section;
        case InputElement::Type::Text: return "T:" + e.value + "@" + e.section;
        case InputElement::Type::Instruction: return "I:" + e.value;
        // An unexpected type becomes a visible mismatch instead of being dropped.
        default: return "?";
    }
}

std::vector<std::string> read_all(InputFile& input) {
    std::vector<std::string> out;
    InputElement element;
    // The guard caps the loop at 100 elements, so a reader that never ends fails the comparison
    // instead of hanging the run.
    for (int guard = 0; guard < 100 && input.next(element); ++guard) out.push_back(describe(element));
    return out;
}

TEST(XmlInput, EveryEncodingReachesTheCallerAsUtf8) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> elements;
        std::string error;  // empty: the input ended cleanly
    };
    // UTF-16 input holds zero bytes, so its length is passed explicitly: a 2-byte mark and nine
    // 2-byte units make 20. The pair D83D DE00 is code point 128512, the same character the
    // numeric reference case writes in decimal. An end tag's section includes the element itself,
    // hence "S:a@r" but "E:a@r/a".
    const Case cases[] = {
        {"windows-1251 by default", "<a v=\"\xCF\">\xE9</a>", {"S:a{v=\xD0\x9F}@", "T:\xD0\xB9@a", "E:a@a"}, ""},
        {"utf-8 mark, beyond 16 bits", "\xEF\xBB\xBF<a>\xF0\x9F\x98\x80</a>",
         {"S:a@", "T:\xF0\x9F\x98\x80@a", "E:a@a"}, ""},
        {"utf-16le surrogate pair", std::string("\xFF\xFE<\0a\0>\0\x3D\xD8\x00\xDE<\0/\0a\0>\0", 20),
         {"S:a@", "T:\xF0\x9F\x98\x80@a", "E:a@a"}, ""},
        {"utf-16be", std::string("\xFE\xFF\0<\0b\0/\0>", 10), {"S:b@", "E:b@b"}, ""},
        {"numeric references", "<a t=\"&#128512;&#60;\">&#x4E2D;</a>",
         {"S:a{t=\xF0\x9F\x98\x80<}@", "T:\xE4\xB8\xAD@a", "E:a@a"}, ""},
        {"bad byte inside a tag", "\xEF\xBB\xBF<r>\n<a x=\"1\" y=\"\xC3(\"/></r>", {"S:r@", "S:a{x=1}@r+"},
         "line 2: Illegal Character"},
        {"mismatched end", "<r>\n</s>", {"S:r@"}, "line 2: End 's' Doesn't Match Start 'r'"},
        {"cut between elements", "<r><a/>", {"S:r@", "S:a@r", "E:a@r/a"}, "line 1: Unexpected End of File"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = path_of("input.xml");
        test_support::write_file(path, c.bytes);
        InputFile input;
        // Opening succeeds even for the damaged inputs; their fault shows up only once reading
        // reaches it.
        ASSERT_TRUE(input.open(path)) << input.error();
        EXPECT_EQ(read_all(input), c.elements);
        EXPECT_EQ(input.failed(), !c.error.empty());
        EXPECT_EQ(input.error(), c.error);
        // The raw bytes stay exactly as in the file, encoding mark included, even when reading
        // failed.
        EXPECT_EQ(input.raw_bytes(), c.bytes);
    }
}

// A root holding a chain of elements, depth levels in all, each with its level as "v".
std::string nested(int depth) {
    // Nothing is closed here: nested(3) gives root with v 0, then a with v 1 and a with v 2. A
    // caller wanting a well-formed file appends the end tags.
    std::string text = "<root v=\"0\">";
    for (int i = 1; i < depth; ++i) text += "<a v=\"" + std::to_string(i) + "\">";
    return text;
}

TEST(XmlInput, NestingBeyondAnyFileOfOursIsAFaultNotACrash) {
    // A damaged or hostile file of a few hundred kilobytes must not overflow the stack of the
    // tree reader or keep the program busy for minutes; the levels before the limit are read.
    const std::string path = path_of("deep.xml");
    test_support::write_file(path, nested(20000));
    InputFile input;
    ASSERT_TRUE(input.open(path));
    InputElement element;
    int start_tags = 0;
    while (input.next(element)) ++start_tags;
    // Levels 0 to 255 arrive and the next start tag is the fault. No end tag or text comes before
    // it, so counting every element counts start tags.
    EXPECT_EQ(start_tags, 256);
    EXPECT_TRUE(input.failed());
    EXPECT_EQ(input.error(), "line 1: Elements nested too deeply");

    tolva::lyra::xml::Document document;
    EXPECT_FALSE(document.load(path));
    EXPECT_NE(document.last_error().find("nested too deeply"), std::string::npos) << document.last_error();
    ASSERT_EQ(document.nodes.size(), 1u);
    tolva::lyra::KeyValueFile values;
    EXPECT_FALSE(values.load_key_values(path));
    // A failed load still keeps what was read before the fault, one "v" for each of the 256
    // levels.
    EXPECT_EQ(values.values().size(), 256u);
    tolva::lyra::ConfigStore store;
    // Unlike the two readers above, the store reports success for the damaged file, and a ".bad"
    // file of the same size is left beside it.
    EXPECT_TRUE(store.load(path));
    EXPECT_EQ(test_support::read_file(path + ".bad").size(), test_support::read_file(path).size());

    // The deepest nesting allowed reads whole.
    std::string deepest = nested(256);
    // Starts at 1 because the root has its own end tag, leaving 255 to close.
    for (int i = 1; i < 256; ++i) deepest += "</a>";
    test_support::write_file(path, deepest + "</root>");
    // The same document object is loaded again after its failure.
    ASSERT_TRUE(document.load(path)) << document.last_error();
    EXPECT_EQ(tolva::lyra::xml::find_node(document, "root/a/a")->attributes.at("v"), L"2");
}

TEST(XmlInput, ReadingNeedsNoTemporaryFolder) {
    const std::string path = path_of("plain.xml");
    test_support::write_file(path, "<a b=\"1\"/>");
    const char* saved = std::getenv("TMPDIR");
    // Copied before setenv, which may invalidate the pointer from getenv; afterwards that pointer
    // serves only as a was-it-set flag.
    const std::string saved_value = saved ? saved : "";
    ASSERT_EQ(setenv("TMPDIR", path_of("no/such/folder").c_str(), 1), 0);
    InputFile input;
    // Results are kept in variables and checked after TMPDIR is restored, because a failing ASSERT
    // returns at once and would leave the bad folder set for later tests.
    const bool opened = input.open(path);
    const std::vector<std::string> elements = opened ? read_all(input) : std::vector<std::string>{};
    if (saved) setenv("TMPDIR", saved_value.c_str(), 1);
    else unsetenv("TMPDIR");
    ASSERT_TRUE(opened) << input.error();
    EXPECT_EQ(elements, (std::vector<std::string>{"S:a{b=1}@", "E:a@a"}));
    EXPECT_FALSE(input.failed());
}

}  // namespace
