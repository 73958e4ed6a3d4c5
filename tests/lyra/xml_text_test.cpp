// The text forms of the XML writers and readers: escaping, code-page conversion with character
// references, and the decoding that brings a file's bytes into UTF-8 before parsing.
#include <gtest/gtest.h>

#include "lyra/xml_prepare.hpp"
#include "lyra/xml_text.hpp"

namespace {
using namespace tolva::lyra::xml;

TEST(XmlText, EscapesMarkupAndLineBreaks) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"a & b", "a &amp; b"},
        {"<tag attr=\"v\">", "&lt;tag attr=&quot;v&quot;&gt;"},
        {"it's", "it&apos;s"},
        {"one\r\ntwo\tthree", "one&#13;&#10;two&#9;three"},
        {"&amp;", "&amp;amp;"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(escape_markup(c.in), c.out) << c.in;
}

TEST(XmlText, Windows1251KeepsCyrillicAsBytesAndReferencesTheRest) {
    struct Case {
        const char* utf8;
        FileEncoding encoding;
        std::string bytes;
    };
    const Case cases[] = {
        {"abc", FileEncoding::Windows1251, "abc"},
        {"\xD0\x9F\xD1\x80\xD0\xB8", FileEncoding::Windows1251, "\xCF\xF0\xE8"},  // "При"
        {"\xC3\xA9", FileEncoding::Windows1251, "&#233;"},                         // é is not in 1251
        {"\xE4\xB8\xAD", FileEncoding::Windows1251, "&#20013;"},                   // 中
        {"\xF0\x9F\x98\x80", FileEncoding::Windows1251, "&#128512;"},              // outside the BMP
        {"\xE2\x82\xAC", FileEncoding::Windows1251, "\x88"},                       // € is 0x88
        {"\xC3\xA9\xD0\x9F", FileEncoding::Utf8, "\xC3\xA9\xD0\x9F"},
    };
    for (const Case& c : cases) EXPECT_EQ(encode_for_file(c.utf8, c.encoding), c.bytes) << c.utf8;
}

TEST(XmlPrepare, ResolvesNumericReferences) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"&#233;", "\xC3\xA9"},
        {"&#x4E2D;&#X4e2d;", "\xE4\xB8\xAD\xE4\xB8\xAD"},
        {"&#128512;", "\xF0\x9F\x98\x80"},
        {"a&#10;b", "a&cr;b"},  // line feed as the entity the parser decodes
        {"&#32;a&#x20;", "&nbsp;a&nbsp;"},  // a space the parser must not fold
        {"&#60;&#62;&#38;&#34;&#39;", "&lt;&gt;&amp;&quot;&apos;"},
        {"&#13;&#9;", "\r\t"},
        {"&#0;", "&amp;#0;"},         // no character: kept as text
        {"&#xD800;", "&amp;#xD800;"},  // a lone surrogate is no character
        {"&#1114112;", "&amp;#1114112;"},
        {"&#12", "&amp;#12"},  // unterminated
        {"&#;", "&amp;#;"},
        {"&#x;", "&amp;#x;"},
        {"&#1a;", "&amp;#1a;"},
        {"&amp; &lt; &cr;", "&amp; &lt; &cr;"},  // named entities are the parser's
        {"a & b&", "a & b&"},                    // a lone '&', also as the last character
        {"&#", "&amp;#"},
        {"&#00000065;&#x0010FFFF;", "A\xF4\x8F\xBF\xBF"},  // eight digits, the most there may be
        {"&#000000065;", "&amp;#000000065;"},    // nine are no reference, even to a character
        {"&#x000000041;", "&amp;#x000000041;"},
        {"&#99999999;&#xFFFFFFFF;", "&amp;#99999999;&amp;#xFFFFFFFF;"},  // beyond the last code point
        {"&#65 and later;", "&amp;#65 and later;"},  // a ';' too far away ends no reference
        {"&#&#65;", "&amp;#A"},                  // a reference inside the window of a broken one
        {"&#&#&#;", "&amp;#&amp;#&amp;#;"},
    };
    for (const Case& c : cases) EXPECT_EQ(resolve_character_references(c.in), c.out) << c.in;
}

TEST(XmlPrepare, DecodesByMarkOrDeclaredEncoding) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string utf8;
        bool mark;
    };
    const Case cases[] = {
        {"windows-1251 declared", "<?xml version=\"1.0\" encoding=\"windows-1251\"?><a v=\"\xCF\"/>",
         "<?xml version=\"1.0\" encoding=\"windows-1251\"?><a v=\"\xD0\x9F\"/>", false},
        {"no declaration reads as windows-1251", "<a>\xE9</a>", "<a>\xD0\xB9</a>", false},
        {"utf-8 declared", "<?xml version='1.0' encoding='UTF-8'?><a>\xC3\xA9</a>",
         "<?xml version='1.0' encoding='UTF-8'?><a>\xC3\xA9</a>", false},
        {"utf-8 mark", "\xEF\xBB\xBF<a>\xC3\xA9</a>", "<a>\xC3\xA9</a>", true},
        {"utf-16le mark", std::string("\xFF\xFE<\0a\0>\0\x1F\x04", 10), "<a>\xD0\x9F", false},
        {"utf-16be mark", std::string("\xFE\xFF\0<\0a\0>\x04\x1F", 10), "<a>\xD0\x9F", false},
        {"utf-16 surrogate pair", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), "\xF0\x9F\x98\x80", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PreparedText t = prepare_xml_text(c.bytes);
        EXPECT_EQ(t.utf8, c.utf8);
        EXPECT_EQ(t.had_utf8_mark, c.mark);
        EXPECT_TRUE(t.fault.empty()) << t.fault;
    }
}

TEST(XmlPrepare, BadBytesStopTheTextWithAFaultAndItsLine) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string utf8;
        int line;
    };
    const Case cases[] = {
        {"stray continuation byte", "\xEF\xBB\xBF<a>\n<b>\x80</b>", "<a>\n<b>", 2},
        {"overlong form", "\xEF\xBB\xBFok\xC0\xAF", "ok", 1},
        {"encoded surrogate", "\xEF\xBB\xBF\n\n\xED\xA0\x80", "\n\n", 3},
        {"cut sequence", "\xEF\xBB\xBFx\xE4\xB8", "x", 1},
        {"lone utf-16 surrogate", std::string("\xFF\xFEx\0\x00\xD8y\0", 8), "x", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PreparedText t = prepare_xml_text(c.bytes);
        EXPECT_EQ(t.utf8, c.utf8);
        EXPECT_EQ(t.fault, "Illegal Character");
        EXPECT_EQ(t.fault_line, c.line);
    }
}

}  // namespace
