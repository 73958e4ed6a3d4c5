// Archives made by the writer: its exact bytes, a packed folder read back through the archive file
// system in any case and with either separator, and the member lists it refuses.
#include "pak_fixture.hpp"

#include "engine/resources/pak_writer.hpp"

#include <filesystem>

namespace {

using pak_test::InTempFolder;
using pak_test::RawArchive;
using pak_test::ReadAll;

// Pins the layout byte by byte: numbers are little-endian, so size 2 is stored as 02 00 00 00 and
// masked to F5 F7 F7 F7. The end flag 0x80 becomes 0x77, and 'h' (0x68) becomes 0x9F.
TEST_F(InTempFolder, WriterProducesTheExactArchiveBytes) {
    Write("hi.txt", "hi");
    ASSERT_TRUE(Lyra::WritePakArchive("one.pak", {{"A", "hi.txt", 0}}));
    // Signature, version, one entry "A" of 2 bytes with time 0, end flag, data; all XOR 0xF7.
    const unsigned char golden[] = {
        0x37, 0xBD, 0x37, 0x4D, 0xF7, 0xF7, 0xF7, 0xF7,              // C0 4A C0 BA, 0
        0xF7, 0xF6, 0xB6, 0xF5, 0xF7, 0xF7, 0xF7,                    // flag, length 1, 'A', size 2
        0xF7, 0xF7, 0xF7, 0xF7, 0xF7, 0xF7, 0xF7, 0xF7,              // FILETIME 0
        0x77, 0x9F, 0x9E,                                            // end flag, "hi"
    };
    // The array has no terminator, so its size must be passed; that also makes the comparison
    // cover the archive's length, 26 bytes.
    EXPECT_EQ(test_support::read_file(mFolder / "one.pak"),
              std::string(reinterpret_cast<const char*>(golden), sizeof golden));
}

TEST_F(InTempFolder, WriterMatchesTheFormatForManyMembers) {
    Write("a.bin", std::string(1000, '\x5A'));
    Write("b.bin", "");
    // The explicit length 4 keeps the leading NUL, which would otherwise end the string at once.
    // 0xF7 masks to zero, and CR LF would show any newline translation.
    Write("c.bin", std::string("\0\xF7\r\n", 4));
    // All eight bytes of the time differ, so a swapped or dropped byte cannot go unnoticed.
    const std::uint64_t time = 0x01D9A1B2C3D4E5F6ULL;
    ASSERT_TRUE(Lyra::WritePakArchive(
        "many.pak", {{"DIR\\A.BIN", "a.bin", time}, {"b.bin", "b.bin", time}, {"c", "c.bin", time}}));
    EXPECT_EQ(test_support::read_file(mFolder / "many.pak"),
              RawArchive({{"DIR\\A.BIN", std::string(1000, '\x5A')},
                          {"b.bin", ""},
                          {"c", std::string("\0\xF7\r\n", 4)}},
                         kPakSignature, kPakVersion, time));
}

TEST_F(InTempFolder, APackedFolderOpensInAnyCaseWithEitherSeparator) {
    Write("src/Data/Images/Ball.PNG", "ball");
    Write("src/Data/level.xml", "<level/>");
    Write("src/readme", "r");
    std::vector<Lyra::PakMember> members;
    // The folder was written as "src", so the collector has to find it whatever the case of the
    // request.
    ASSERT_TRUE(Lyra::CollectPakMembers("SRC", members));
    ASSERT_EQ(members.size(), 3u);
    // Collected names are relative to the folder, keep their case and use backslashes, which the
    // writer requires: it refuses '/'.
    EXPECT_EQ(members[0].mName, "Data\\Images\\Ball.PNG");
    EXPECT_NE(members[0].mFileTime, 0u);
    std::string error;
    ASSERT_TRUE(Lyra::WritePakArchive("game.pak", members, &error)) << error;
    std::filesystem::remove_all(mFolder / "src");  // only the archive can serve them now

    PakInterface pak;
    ASSERT_TRUE(pak.AddArchive("Game.pak"));
    const struct {
        const char* request;
        const char* contents;
    } cases[] = {{"data/images/ball.png", "ball"}, {"DATA\\IMAGES\\BALL.PNG", "ball"},
                 {"Data/Images\\ball.Png", "ball"}, {"data\\level.xml", "<level/>"},
                 {"README", "r"}};
    for (const auto& c : cases) {
        PakFile* file = pak.Open(c.request, "rb");
        ASSERT_NE(file, nullptr) << c.request;
        EXPECT_NE(file->mEntry, nullptr) << c.request;
        EXPECT_EQ(ReadAll(pak, file), c.contents) << c.request;
        pak.Close(file);
    }
}

TEST_F(InTempFolder, WriterRefusesBadMemberListsAndKeepsTheOldArchive) {
    Write("x.txt", "x");
    Write("keep.pak", "old archive");
    // The entry stores the name's length in one byte, so 255 is the longest name that fits and 256
    // is the first to be refused.
    const std::string longName(256, 'n');
    const struct {
        std::vector<Lyra::PakMember> members;
        // A fragment the error text must contain, not the whole message. A "." part is refused
        // with the same message as "..".
        const char* reason;
    } cases[] = {
        {{{"", "x.txt", 0}}, "empty member name"},
        {{{longName, "x.txt", 0}}, "longer than 255"},
        {{{"a\\..\\b", "x.txt", 0}}, "\"..\""},
        {{{".\\b", "x.txt", 0}}, "\"..\""},
        {{{"a\\\\b", "x.txt", 0}}, "empty"},
        {{{"\\a", "x.txt", 0}}, "empty"},
        {{{"a/b", "x.txt", 0}}, "'/'"},
        {{{"Same", "x.txt", 0}, {"SAME", "x.txt", 0}}, "letter case"},
        {{{"gone", "missing.txt", 0}}, "missing.txt"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(Lyra::WritePakArchive("keep.pak", c.members, &error)) << c.reason;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    // Checked after all the refusals, including the one found only on reading a source file: a
    // failed write must leave the existing archive untouched.
    EXPECT_EQ(test_support::read_file(mFolder / "keep.pak"), "old archive");
    // The longest allowed name is accepted, and this time the old file is replaced.
    EXPECT_TRUE(Lyra::WritePakArchive("keep.pak", {{std::string(255, 'n'), "x.txt", 0}}));
}

TEST_F(InTempFolder, CollectingAMissingFolderFailsWithAReason) {
    std::vector<Lyra::PakMember> members;
    std::string error;
    EXPECT_FALSE(Lyra::CollectPakMembers("no-such-folder", members, &error));
    EXPECT_NE(error.find("no-such-folder"), std::string::npos);
}

}  // namespace
