// Code-page conversion: windows-1251 and UTF-16LE against literal bytes, round trips, and the
// characters a code page cannot hold.
#include "platform/codepage.hpp"

#include <gtest/gtest.h>

namespace {

using platform::CodePage;

// "Привет, мир!" in windows-1251.
const std::string kGreeting1251 = "\xCF\xF0\xE8\xE2\xE5\xF2\x2C\x20\xEC\xE8\xF0\x21";
// Two bytes for each of the nine letters and one for each of the three other characters: 21 bytes
// against 12 in windows-1251.
const std::string kGreetingUtf8 = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBC\xD0\xB8\xD1\x80!";
// Written with escapes, so the expected text does not depend on how the compiler reads this source
// file.
const std::wstring kGreetingWide = L"\u041F\u0440\u0438\u0432\u0435\u0442, \u043C\u0438\u0440!";

TEST(CodePage, CyrillicRoundTripsBetweenWindows1251AndUtf8) {
    std::string utf8, back, error;
    ASSERT_TRUE(platform::recode(kGreeting1251, CodePage::Windows1251, CodePage::Utf8, utf8, &error)) << error;
    EXPECT_EQ(utf8, kGreetingUtf8);
    ASSERT_TRUE(platform::recode(utf8, CodePage::Utf8, CodePage::Windows1251, back, &error)) << error;
    EXPECT_EQ(back, kGreeting1251);
}

TEST(CodePage, DecodesEachCodePageToTheSameWideText) {
    // Twelve characters of two bytes each. The length is passed because the zero high bytes of the
    // comma, the spaces and the exclamation mark would otherwise end the string early.
    const std::string utf16 = std::string("\x1F\x04\x40\x04\x38\x04\x32\x04\x35\x04\x42\x04\x2C\x00\x20\x00"
                                          "\x3C\x04\x38\x04\x40\x04\x21\x00", 24);
    struct Case {
        CodePage page;
        std::string bytes;
    } cases[] = {{CodePage::Windows1251, kGreeting1251}, {CodePage::Utf8, kGreetingUtf8}, {CodePage::Utf16Le, utf16}};
    for (const Case& c : cases) {
        std::wstring wide;
        std::string bytes, error;
        // Decoding is held against the literal wide text before encoding it back, so two errors
        // that cancel out in a round trip still show.
        ASSERT_TRUE(platform::decode(c.bytes, c.page, wide, &error)) << platform::code_page_name(c.page) << error;
        EXPECT_EQ(wide, kGreetingWide) << platform::code_page_name(c.page);
        ASSERT_TRUE(platform::encode(wide, c.page, bytes, &error)) << error;
        EXPECT_EQ(bytes, c.bytes) << platform::code_page_name(c.page);
    }
}

TEST(CodePage, CharactersBeyondSixteenBitsAreOneElementAndTwoUtf16Units) {
    // Needs a wchar_t wide enough for the whole value, as on Linux, where it has 32 bits.
    const std::wstring wide(1, static_cast<wchar_t>(0x1F600));
    std::string utf16;
    ASSERT_TRUE(platform::encode(wide, CodePage::Utf16Le, utf16));
    // 0x1F600 - 0x10000 is 0xF600; its upper ten bits, 0x3D, give the unit 0xD83D and its lower
    // ten, 0x200, give 0xDE00, each stored low byte first. The zero byte again calls for an
    // explicit length.
    EXPECT_EQ(utf16, std::string("\x3D\xD8\x00\xDE", 4));
    std::wstring back;
    ASSERT_TRUE(platform::decode(utf16, CodePage::Utf16Le, back));
    EXPECT_EQ(back, wide);
}

TEST(CodePage, InvalidBytesAreReportedNotGuessed) {
    struct Case {
        CodePage page;
        std::string bytes;
    } cases[] = {
        {CodePage::Utf8, "ab\xC3"},                            // cut inside a character
        {CodePage::Utf8, "ab\xFF" "cd"},                       // never valid in UTF-8
        {CodePage::Utf16Le, std::string("\x00\xD8\x41\x00", 4)},  // a lone high surrogate
        {CodePage::Utf16Le, std::string("\x41", 1)},           // half a unit
        {CodePage::Windows1251, "\x98"},                       // the one unassigned byte
    };
    for (const Case& c : cases) {
        std::wstring wide;
        std::string error;
        EXPECT_FALSE(platform::decode(c.bytes, c.page, wide, &error)) << platform::code_page_name(c.page);
        // A refusal has to come with a message as well as the false result.
        EXPECT_FALSE(error.empty());
    }
}

TEST(CodePage, Windows1251NamesWhatItCannotHold) {
    struct Case {
        // 0x00E9 fits in a byte yet is not held: in windows-1251 the byte 0xE9 is a Cyrillic
        // letter. 0x0416 and 0x2116 are far above 255 and are held.
        char32_t character;
        bool holds;
    } cases[] = {{U'A', true}, {0x0416, true}, {0x2116, true}, {0x00E9, false}, {0x4E2D, false}, {0x1F600, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(platform::can_encode(c.character, CodePage::Windows1251), c.holds) << std::hex << static_cast<unsigned>(c.character);
        EXPECT_TRUE(platform::can_encode(c.character, CodePage::Utf8));
    }
    std::string out, error;
    EXPECT_FALSE(platform::encode(L"caf\u00E9", CodePage::Windows1251, out, &error));
    EXPECT_NE(error.find("U+00E9"), std::string::npos) << error;
    // The first three letters could have been encoded, but a failed call leaves no partial output
    // behind.
    EXPECT_TRUE(out.empty());
}

TEST(CodePage, ReplacementWritesWhatTheCodePageCannotHold) {
    std::string out;
    // Called with the character that does not fit; what it returns takes that character's place,
    // here a decimal reference such as 0x4E2D becoming 20013.
    const auto reference = [](char32_t c) { return "&#" + std::to_string(static_cast<unsigned>(c)) + ";"; };
    ASSERT_TRUE(platform::encode_with_replacement(L"\u00E9\u0416x\u4E2D", CodePage::Windows1251, reference, out));
    EXPECT_EQ(out, "&#233;\xC6x&#20013;");
}

TEST(CodePage, ValuesThatAreNoCharacterAreRefused) {
    // 0xD800 is half of a surrogate pair, and 0x110000 is one past the last Unicode code point.
    for (const wchar_t bad : {static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0x110000)}) {
        std::string out, error;
        EXPECT_FALSE(platform::encode(std::wstring(1, bad), CodePage::Utf8, out, &error));
        // UTF-16 is the telling page here: 0xD800 would fit into one unit, but it is still no
        // character.
        EXPECT_FALSE(platform::can_encode(static_cast<char32_t>(bad), CodePage::Utf16Le));
    }
}

TEST(CodePage, NamesAsFilesDeclareThem) {
    struct Case {
        const char* name;
        bool known;
        CodePage page;
    } cases[] = {{"windows-1251", true, CodePage::Windows1251}, {"CP1251", true, CodePage::Windows1251},
                 {"utf-8", true, CodePage::Utf8},                {"UTF-16LE", true, CodePage::Utf16Le},
                 {"latin1", false, CodePage::Utf8}};
    for (const Case& c : cases) {
        CodePage page = CodePage::Utf8;
        EXPECT_EQ(platform::code_page_from_name(c.name, page), c.known) << c.name;
        // For an unknown name only the false result counts; the page given in its row is not
        // compared.
        if (c.known) {
            EXPECT_EQ(page, c.page) << c.name;
        }
    }
}

TEST(CodePage, Utf8ShorthandsAgreeWithIconvAndMarkBadBytes) {
    EXPECT_EQ(platform::utf8_to_wide(kGreetingUtf8), kGreetingWide);
    EXPECT_EQ(platform::wide_to_utf8(kGreetingWide), kGreetingUtf8);
    // The literal is split before the b, which would otherwise be read as another hex digit of the
    // escape.
    const std::wstring marked = platform::utf8_to_wide("a\xC0\xAF" "b\xED\xA0\x80");  // overlong, surrogate
    // Each bad byte gets its own mark, two for the overlong pair and three for the encoded
    // surrogate, and the valid letters between them survive.
    EXPECT_EQ(marked, std::wstring(L"a\uFFFD\uFFFDb\uFFFD\uFFFD\uFFFD"));
}

}  // namespace
