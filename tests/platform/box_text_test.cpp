// A message box's text broken to a width: at spaces, then after path separators, then between
// characters, never inside one; and shortened in its middle to a number of lines.
#include "platform/box_text.hpp"

#include <gtest/gtest.h>

namespace {

// Ten pixels a character, however many bytes it takes.
int TenPerCharacter(std::string_view text) {
    int characters = 0;
    for (const char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return characters * 10;
}

struct Wrapping {
    const char* what;
    const char* text;
    int max_width;
    int max_lines;
    const char* wrapped;
};

const Wrapping kWrappings[] = {
    {"a line that fits stays", "Short.", 100, 0, "Short."},
    {"words break at spaces, which go", "one two  three four", 90, 0, "one two\nthree\nfour"},
    {"a space just past the room breaks there", "abcd efgh", 40, 0, "abcd\nefgh"},
    {"each given line is broken on its own", "aaa bbb\nccc\n\nd", 50, 0, "aaa\nbbb\nccc\n\nd"},
    {"a path breaks after its separators",
     "file \"data/levels-xml/ways/level01_1.way\" is damaged", 120, 0,
     "file\n\"data/\nlevels-xml/\nways/\nlevel01_1.wa\ny\" is\ndamaged"},
    {"backslashes separate too", "C:\\Games\\Zarvok\\saves", 100, 0, "C:\\Games\\\nZarvok\\\nsaves"},
    {"a word without a break point breaks between characters", "abcdefghij", 40, 0, "abcd\nefgh\nij"},
    {"a character is never split", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 30, 0,
     "\xC3\xA9\xC3\xA9\xC3\xA9\n\xC3\xA9\xC3\xA9"},
    {"a character wider than the room still shows", "abc", 5, 0, "a\nb\nc"},
    {"too many lines lose their middle", "1\n2\n3\n4\n5\n6", 100, 4, "1\n2\n...\n6"},
    {"the line limit counts the broken lines", "aa bb cc dd ee", 20, 3, "aa\n...\nee"},
};

TEST(BoxText, BreaksLinesToTheWidthAndShortensToTheLineLimit) {
    for (const Wrapping& c : kWrappings) {
        EXPECT_EQ(platform::wrap_box_text(c.text, c.max_width, TenPerCharacter, c.max_lines), c.wrapped) << c.what;
    }
}

}  // namespace
