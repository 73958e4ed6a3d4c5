// The XML parser's behaviour as tables: each input and the elements it yields, then how the input
// ends (cleanly, or with which error text on which line). Every input is parsed twice, from a file
// and from a buffer in memory, and the two must agree in every element and error.
#include "pak_fixture.hpp"

#include "engine/support/strings.hpp"
#include "engine/resources/xml_parser.hpp"

#include <random>
#include <string>
#include <vector>

namespace {

using pak_test::InTempFolder;

// One element as a line: "S:name{key=value,...}@section", "E:name@section", "T:text@section",
// "I:target|rest".
std::wstring Describe(const Lyra::XMLElement& element) {
    using Type = Lyra::XMLElement::Type;
    switch (element.mType) {
    case Type::StartTag: {
        std::wstring text = L"S:" + element.mValue;
        if (!element.mAttributes.empty()) {
            text += L'{';
            bool first = true;
            for (const auto& [key, value] : element.mAttributes) {
                if (!first) text += L',';
                text += key + L'=' + value;
                first = false;
            }
            text += L'}';
        }
        return text + L'@' + element.mSection.GetText();
    }
    case Type::EndTag: return L"E:" + element.mValue + L'@' + element.mSection.GetText();
    case Type::Text: return L"T:" + element.mValue + L'@' + element.mSection.GetText();
    case Type::Instruction: return L"I:" + element.mValue + L'|' + element.mInstruction;
    default: return L"?";
    }
}

struct Outcome {
    std::vector<std::wstring> elements;
    std::wstring error;  // empty when the input ended without failure
    int line = 0;
};

Outcome ReadAll(Lyra::XMLParser& parser) {
    Outcome outcome;
    Lyra::XMLElement element;
    for (int guard = 0; guard < 100 && parser.NextElement(&element); ++guard) {
        outcome.elements.push_back(Describe(element));
    }
    if (parser.HasFailed()) outcome.error = parser.GetErrorText();
    outcome.line = parser.GetLineNumber();
    return outcome;
}

class XmlParserTest : public InTempFolder {
protected:
    // The file's outcome, once the same bytes from memory have given the same one.
    Outcome Parse(const std::string& bytes) {
        Write("doc.xml", bytes);
        Lyra::XMLParser fromFile;
        EXPECT_TRUE(fromFile.OpenFile("doc.xml"));
        const Outcome file = ReadAll(fromFile);
        Lyra::XMLParser fromBuffer;
        fromBuffer.OpenBuffer(bytes, "doc.xml");
        const Outcome buffer = ReadAll(fromBuffer);
        EXPECT_EQ(buffer.elements, file.elements) << "buffer and file differ: " << bytes;
        EXPECT_EQ(buffer.error, file.error) << "buffer and file differ: " << bytes;
        EXPECT_EQ(buffer.line, file.line) << "buffer and file differ: " << bytes;
        return file;
    }

    struct Case {
        std::string input;
        std::vector<std::wstring> elements;
        std::wstring error{};
        int line = 1;
    };

    void Check(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            const Outcome outcome = Parse(c.input);
            EXPECT_EQ(outcome.elements, c.elements) << c.input;
            EXPECT_EQ(outcome.error, c.error) << c.input;
            EXPECT_EQ(outcome.line, c.line) << c.input;
        }
    }
};

TEST_F(XmlParserTest, ElementsTextsAndSections) {
    Check({
        {"<a b=\"1\" c='2'>hi   there </a>", {L"S:a{b=1,c='2'}@", L"T:hi there@a", L"E:a@a"}},
        {"<r><s><t/></s>text</r>",
         {L"S:r@", L"S:s@r", L"S:t@r/s", L"E:t@r/s/t", L"E:s@r/s", L"T:text@r", L"E:r@r"}},
        {"  \n <a>\n  one\t two  \n</a>  \n", {L"S:a@", L"T:one two@a", L"E:a@a"}, L"", 5},
        {"<a>say \"x  <b> y\" ok</a>", {L"S:a@", L"T:say \"x  <b> y\" ok@a", L"E:a@a"}},
        {"<a><b>", {L"S:a@", L"S:b@a"}},  // elements left open at the end are no failure
        {"<a b=1 c=2 d>", {L"S:a{b=1,c=2,d=}@"}},
        {"<a b = \"1\"  c= 2 >", {L"S:a{b=1,c=2}@"}},
        {"<a x=\"1\" x=\"2\">", {L"S:a{x=2}@"}},
        {"<a b=\"two  words\">", {L"S:a{b=two  words}@"}},
        {"<a b=\"\" c>", {L"S:a{b=,c=}@"}},
        {"</ a >", {}, L"Unexpected End"},
    });
}

// The section is the names joined as text, and an end tag closes what follows the last "/" of it,
// however the names that made it held "/" or were empty.
TEST_F(XmlParserTest, NamesHoldingSlashesJoinTheSectionAsText) {
    Check({
        {"<a/b></b></a>", {L"S:a/b@", L"E:b@a/b", L"E:a@a"}},
        {"<a/b></a/b>", {L"S:a/b@"}, L"End 'a/b' Doesn't Match Start 'b'"},
        {"<r><></></r>", {L"S:r@", L"S:@r", L"E:@r/", L"E:r@r"}},
        {"<a/ ></></a>", {L"S:a/@", L"E:@a/", L"E:a@a"}},
        {"<\"/\"></><b></b>", {L"S:/@", L"E:@/", L"S:b@", L"E:b@b"}},  // what "/" leaves is empty
        {"<></>", {L"S:@"}, L"Unexpected End"},  // an empty name opens nothing at the top
    });
}

TEST_F(XmlParserTest, ASlashClosesATagOnlyUnquotedAndDirectlyBeforeTheBracket) {
    Check({
        {"<a/>", {L"S:a@", L"E:a@a"}},
        {"<a />", {L"S:a@", L"E:a@a"}},
        {"<a b=\"x\"/>", {L"S:a{b=x}@", L"E:a@a"}},
        {"<a b=\"x\" />", {L"S:a{b=x}@", L"E:a@a"}},
        {"<a b=x/>", {L"S:a{b=x}@", L"E:a@a"}},
        {"<a b/>", {L"S:a{b=}@", L"E:a@a"}},
        {"<a b=\"x/\"></a>", {L"S:a{b=x/}@", L"E:a@a"}},
        {"<a href=\"http://h/p/\">t</a>", {L"S:a{href=http://h/p/}@", L"T:t@a", L"E:a@a"}},
        {"<a b=\"x\"/ ></a>", {L"S:a{b=x/}@", L"E:a@a"}},
        {"<a b=c/d></a>", {L"S:a{b=c/d}@", L"E:a@a"}},
        {"<a b=\"/\"/>", {L"S:a{b=/}@", L"E:a@a"}},
        {"<a b=&amp;lt;/>", {L"S:a{b=&lt;}@", L"E:a@a"}},  // decoded once only
    });
}

TEST_F(XmlParserTest, EntitiesCommentsAndInstructions) {
    Check({
        {"<a t=\"&lt;b&gt;\">x &amp; y &foo; z &lt;q</a>",
         {L"S:a{t=<b>}@", L"T:x & y & z <q@a", L"E:a@a"}},
        {"<a>a &unknown and more; b</a>", {L"S:a@", L"T:a & b@a", L"E:a@a"}},
        {"<a>&quot;&apos;&nbsp;&cr;</a>", {L"S:a@", L"T:\"' \n@a", L"E:a@a"}},
        {"<!-- a <comment> -- here --><a/>", {L"S:a@", L"E:a@a"}},
        {"<r><!--\nline\n--><b/></r>", {L"S:r@", L"S:b@r", L"E:b@r/b", L"E:r@r"}, L"", 3},
        {"<!--c--><a/>", {L"S:!--c--@", L"S:a@!--c--", L"E:a@!--c--/a"}},
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?><r/>",
         {L"I:xml| version=\"1.0\" encoding=\"utf-8\"", L"S:r@", L"E:r@r"}},
        {"<?pi?>", {L"I:pi|"}},
        {"<?t a&amp;b ?>", {L"I:t| a&amp;b "}},
    });
}

TEST_F(XmlParserTest, ErrorsCarryTheirTextAndLine) {
    Check({
        {"<a>x > y</a>", {L"S:a@"}, L"Unexpected '>'"},
        {"> ", {}, L"Unexpected '>'"},
        {"</a>", {}, L"Unexpected End"},
        {"<a>\r\n\r\n</b>", {L"S:a@"}, L"End 'b' Doesn't Match Start 'a'", 3},
        {"<a><b></a>", {L"S:a@", L"S:b@a"}, L"End 'a' Doesn't Match Start 'b'"},
        {"<a <b>", {}, L"Unexpected '<'"},
        {"<a></a <b>", {L"S:a@"}, L"Unexpected '<'"},
        {"<a>text", {L"S:a@"}, L"Unexpected End of File"},
        {"<a\n b=\"1", {}, L"Unexpected End of File", 2},
        {"<!-- never closed", {}, L"Unexpected End of File"},
        {"<a>\x01</a>", {L"S:a@"}, L"Illegal Character"},
        {"<a\x7f>", {L"S:a\x7f@"}},  // DEL is above space: an ordinary character
        {"<a b=\"\x01\">", {L"S:a{b=\x01}@"}},  // control characters are kept inside quotes
        {std::string("<a>\0</a>", 8), {L"S:a@"}, L"Illegal Character"},
    });
}

TEST_F(XmlParserTest, TheByteOrderMarkChoosesTheCharacterReader) {
    Check({
        // No mark: one character per byte, whatever the bytes.
        {"<a t=\"\xE9\xC3\xA9\"/>", {L"S:a{t=\u00E9\u00C3\u00A9}@", L"E:a@a"}},
        // UTF-8 with its mark, which is not part of the text.
        {"\xEF\xBB\xBF<a t=\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\"/>",
         {L"S:a{t=\u00E9\u20AC\U0001F600}@", L"E:a@a"}},
        // Sequences beyond the last code point are kept as one replacement character each.
        {"\xEF\xBB\xBF<a>\xF4\x90\x80\x80\xF8\x88\x80\x80\x80</a>",
         {L"S:a@", L"T:\uFFFD\uFFFD@a", L"E:a@a"}},
        // UTF-16 in both byte orders, with a surrogate pair.
        {std::string("\xFF\xFE<\0a\0>\0\x3D\xD8\x00\xDE<\0/\0a\0>\0", 20),
         {L"S:a@", L"T:\U0001F600@a", L"E:a@a"}},
        {std::string("\xFE\xFF\0<\0b\0/\0>", 10), {L"S:b@", L"E:b@b"}},
        // Malformed UTF-8 between elements, and inside one.
        {"\xEF\xBB\xBF<a/>\xFF", {L"S:a@", L"E:a@a"}, L"Illegal Character"},
        {"\xEF\xBB\xBF<a>x\xC3(</a>", {L"S:a@"}, L"Unexpected End of File"},
        {"\xEF\xBB\xBF<a>y\xC0\xAF</a>", {L"S:a@"}, L"Unexpected End of File"},  // overlong
        {"\xEF\xBB\xBF<a>y\xED\xA0\x80</a>", {L"S:a@"}, L"Unexpected End of File"},  // surrogate
        {"\xEF\xBB\xBF<a>\xC0\xAF</a>", {L"S:a@"}, L"Illegal Character"},  // before any text
        // A broken UTF-16 pair ends the input as if the file ended there.
        {std::string("\xFF\xFE<\0a\0>\0y\0\x3D\xD8x\0", 12), {L"S:a@"}, L"Unexpected End of File"},
        {std::string("\xFF\xFE<\0a\0>\0\x3D\xD8x\0", 10), {L"S:a@"}},
        // A last odd byte of UTF-16 is no unit: the input ends before it.
        {std::string("\xFF\xFE<\0a\0/\0>\0x", 11), {L"S:a@", L"E:a@a"}},
        {std::string("\xFF\xFE<\0a\0>\0y\0x", 11), {L"S:a@"}, L"Unexpected End of File"},
    });
}

TEST_F(XmlParserTest, AFileThatCannotBeOpenedFailsWithItsName) {
    Lyra::XMLParser parser;
    EXPECT_FALSE(parser.OpenFile("missing/none.xml"));
    EXPECT_TRUE(parser.HasFailed());
    EXPECT_EQ(parser.GetErrorText(), L"Unable to open file missing/none.xml");
    EXPECT_EQ(parser.GetLineNumber(), 0);
    EXPECT_EQ(parser.GetFilePath(), "");
    Lyra::XMLElement element;
    EXPECT_FALSE(parser.NextElement(&element));
}

TEST_F(XmlParserTest, FilesAreReadThroughTheArchiveInAnyCase) {
    Write("x.pak", pak_test::RawArchive({{"DATA\\SKIN.XML", "<skin name=\"s\"/>"}}));
    PakInterface pak;
    ASSERT_TRUE(pak.AddArchive("x.pak"));
    Lyra::XMLParser parser;
    ASSERT_TRUE(parser.OpenFile("Data/Skin.xml"));
    EXPECT_EQ(parser.GetFilePath(), "Data/Skin.xml");
    Lyra::XMLElement element;
    ASSERT_TRUE(parser.NextElement(&element));
    EXPECT_EQ(Describe(element), L"S:skin{name=s}@");
}

// Reports which reader was chosen, as a derived reader may ask.
class ReaderProbe : public Lyra::XMLParser {
public:
    const char* Reader() const {
        switch (GetCharReader()) {
        case CharReader::Byte: return "byte";
        case CharReader::Utf8: return "utf8";
        case CharReader::Utf16: return "utf16";
        }
        return "?";
    }
};

TEST_F(XmlParserTest, DerivedParsersCanAskWhichReaderWasChosen) {
    const struct {
        std::string bytes;
        const char* reader;
    } cases[] = {{"<a/>", "byte"}, {"\xEF\xBB\xBF<a/>", "utf8"}, {"\xFF\xFE", "utf16"},
                 {"\xFE\xFF<", "utf16"}, {"\xEF\xBB", "byte"}, {"", "byte"}};
    for (const auto& c : cases) {
        Write("probe.xml", c.bytes);
        ReaderProbe fromFile;
        ASSERT_TRUE(fromFile.OpenFile("probe.xml"));
        EXPECT_STREQ(fromFile.Reader(), c.reader) << c.bytes;
        ReaderProbe fromBuffer;
        fromBuffer.OpenBuffer(c.bytes, "probe");
        EXPECT_STREQ(fromBuffer.Reader(), c.reader) << c.bytes;
    }
}

TEST_F(XmlParserTest, ABufferIsNamedByItsCallerAndHoldsAnyByte) {
    Lyra::XMLParser parser;
    parser.OpenBuffer(std::string("<a>\n<b c=\"\0\"/>", 14), "settings (memory)");
    EXPECT_EQ(parser.GetFilePath(), "settings (memory)");
    EXPECT_FALSE(parser.HasFailed());
    const Outcome outcome = ReadAll(parser);
    EXPECT_EQ(outcome.elements,
              (std::vector<std::wstring>{L"S:a@", L"S:b{c=" + std::wstring(1, L'\0') + L"}@a", L"E:b@a/b"}));
    EXPECT_EQ(outcome.line, 2);
    EXPECT_EQ(outcome.error, L"");  // left open at the end, as a file may be
}

TEST_F(XmlParserTest, EachOpenReplacesThePreviousInputAndItsState) {
    Write("c.xml", "<c/>");
    Lyra::XMLParser parser;
    Lyra::XMLElement element;

    // Stopped inside an element, on a second line, with a self-closing tag's end still pending.
    parser.OpenBuffer("<a>\n<b/>", "first");
    ASSERT_TRUE(parser.NextElement(&element));
    ASSERT_TRUE(parser.NextElement(&element));
    EXPECT_EQ(Describe(element), L"S:b@a");

    ASSERT_TRUE(parser.OpenFile("c.xml"));
    EXPECT_EQ(parser.GetFilePath(), "c.xml");
    EXPECT_EQ(parser.GetLineNumber(), 1);
    EXPECT_EQ(ReadAll(parser).elements, (std::vector<std::wstring>{L"S:c@", L"E:c@c"}));

    parser.OpenBuffer("<d>", "second");
    EXPECT_EQ(parser.GetFilePath(), "second");
    EXPECT_EQ(ReadAll(parser).elements, (std::vector<std::wstring>{L"S:d@"}));

    // A failed open leaves nothing of the input before it to read.
    parser.OpenBuffer("<e/>", "third");
    ASSERT_TRUE(parser.NextElement(&element));
    EXPECT_FALSE(parser.OpenFile("missing.xml"));
    EXPECT_FALSE(parser.NextElement(&element));
    EXPECT_EQ(parser.GetErrorText(), L"Unable to open file missing.xml");
}

}  // namespace

namespace {

// Random markup in every reader: the parser must always come to an end, within its input, and a
// buffer of the same bytes must yield the same elements and end the same way.
TEST_F(XmlParserTest, RandomInputAlwaysEnds) {
    const std::string alphabet = "<>/?!-=\"' \n\r\tab&;lt\x01\xC3\xA9\xFF\xFE\xEF\xBB\xBF\xD8";
    std::mt19937 random(1212);
    for (int round = 0; round < 400; ++round) {
        std::string bytes;
        const std::size_t length = random() % 200;
        for (std::size_t i = 0; i < length; ++i) bytes += alphabet[random() % alphabet.size()];
        Write("random.xml", bytes);
        Lyra::XMLParser parser;
        ASSERT_TRUE(parser.OpenFile("random.xml"));
        Lyra::XMLParser fromBuffer;
        fromBuffer.OpenBuffer(bytes, "random");
        Lyra::XMLElement element;
        Lyra::XMLElement bufferElement;
        std::size_t elements = 0;
        while (parser.NextElement(&element)) {
            ++elements;
            ASSERT_LE(elements, 2 * bytes.size() + 1);  // every element consumes input
            ASSERT_TRUE(fromBuffer.NextElement(&bufferElement)) << "buffer ended early: " << bytes;
            ASSERT_EQ(Describe(bufferElement), Describe(element)) << bytes;
        }
        EXPECT_FALSE(fromBuffer.NextElement(&bufferElement)) << "buffer ran on: " << bytes;
        EXPECT_EQ(fromBuffer.GetErrorText(), parser.GetErrorText()) << bytes;
        EXPECT_EQ(fromBuffer.GetLineNumber(), parser.GetLineNumber()) << bytes;
    }
}

// Random nesting of names with and without "/" against the section kept as one text, joined at
// each start tag and cut at its last "/" at each end tag: every element's section must read the
// same, and an end tag must be accepted exactly when it names what follows that last "/".
TEST_F(XmlParserTest, SectionsReadAsTheJoinedNamesOnRandomNesting) {
    const char* const names[] = {"a", "b", "", "a/b", "/", "a/", "/b", "b//a"};
    const auto join = [](std::string& text, const std::string& name) {
        if (!text.empty()) text += '/';
        text += name;
    };
    const auto cut = [](auto& text) {
        const std::size_t slash = text.rfind('/');
        text.erase(slash == std::string::npos ? 0 : slash);
    };
    std::mt19937 random(5150);
    int endTags = 0;
    for (int round = 0; round < 1000; ++round) {
        // The input, made with its own copy of the section so that most end tags match.
        std::string bytes;
        std::string open;
        bool matches = true;
        for (int t = static_cast<int>(random() % 24); t > 0 && matches; --t) {
            if (random() % 2 == 0) {
                const std::string name = names[random() % 8];
                bytes += "<\"" + name + "\">";  // quoted, so that a name may begin with "/"
                join(open, name);
            } else if (random() % 4 == 0) {
                bytes += "t";
            } else {
                const std::string innermost = open.substr(open.rfind('/') + 1);
                const std::string name = random() % 4 == 0 ? names[random() % 3] : innermost;
                bytes += "</" + name + ">";
                matches = !open.empty() && name == innermost;
                cut(open);
            }
        }
        Lyra::XMLParser parser;
        parser.OpenBuffer(bytes, "random");
        Lyra::XMLElement element;
        std::wstring section;
        while (parser.NextElement(&element)) {
            ASSERT_EQ(element.mSection.GetText(), section) << bytes;
            ASSERT_EQ(element.mSection.IsEmpty(), section.empty()) << bytes;
            if (element.mType == Lyra::XMLElement::Type::StartTag) {
                if (!section.empty()) section += L'/';
                section += element.mValue;
            } else if (element.mType == Lyra::XMLElement::Type::EndTag) {
                cut(section);
                ++endTags;
            }
        }
        const bool endsInText = !bytes.empty() && bytes.back() == 't';  // a text ends only at a '<'
        EXPECT_EQ(parser.HasFailed(), !matches || endsInText) << bytes;
    }
    EXPECT_GT(endTags, 1000);  // enough end tags were read for the cuts to have been tried
}

// Every element carries its section at any depth, and one kept after its parser is gone still
// reads whole. Releasing the levels must not recurse once per level, or this would overflow the
// stack.
TEST_F(XmlParserTest, DeepNestingKeepsEverySectionWhole) {
    constexpr int kDepth = 200000;
    std::string bytes;
    for (int i = 0; i < kDepth; ++i) bytes += "<e>";
    bytes += "x";
    for (int i = 0; i < kDepth; ++i) bytes += "</e>";
    Lyra::XMLElement deepest;
    {
        Lyra::XMLParser parser;
        parser.OpenBuffer(bytes, "deep");
        Lyra::XMLElement element;
        int elements = 0;
        while (parser.NextElement(&element)) {
            ++elements;
            if (element.mType == Lyra::XMLElement::Type::Text) deepest = element;
        }
        EXPECT_FALSE(parser.HasFailed()) << Lyra::ToString(parser.GetErrorText());
        EXPECT_EQ(elements, 2 * kDepth + 1);
    }
    std::wstring expected = L"e";
    for (int i = 1; i < kDepth; ++i) expected += L"/e";
    EXPECT_EQ(deepest.mValue, L"x");
    EXPECT_TRUE(deepest.mSection.GetText() == expected);  // not printed on failure: it is huge
    EXPECT_EQ(deepest.mSection.GetInnermost(), L"e");
}

}  // namespace
