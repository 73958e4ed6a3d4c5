// The archive file system: name lookup in any case and with either separator, member reads at
// their edges, registration rules, searches, and the publication the Pak* calls go through.
#include "pak_fixture.hpp"

#include "engine/support/paths.hpp"
#include "engine/resources/pak_writer.hpp"

#include <climits>
#include <cstring>

namespace {

using pak_test::InTempFolder;
using pak_test::RawArchive;
using pak_test::ReadAll;

// Each test starts with main.pak already registered in its own mPak. The stored names mix upper,
// lower and mixed case, and one uses a forward slash, so the lookups below meet each spelling.
class PakArchiveTest : public InTempFolder {
protected:
    void SetUp() override {
        // The base step has to come first: it sets mFolder, which Write builds its paths from, and
        // makes that folder current, which the relative name given to AddArchive depends on.
        InTempFolder::SetUp();
        // wide.bin passes its length, 7, because a string built from the bare literal would stop
        // at the first zero byte.
        Write("main.pak", RawArchive({{"DATA\\IMAGES\\A.PNG", "png-bytes"},
                                      {"Data\\Text.txt", "A\r\nB"},
                                      {"lines.txt", "lmnopq\n"},
                                      {"forward/slash.txt", "never"},
                                      {"wide.bin", std::string("a\0\r\0b\0c", 7)}}));
        ASSERT_TRUE(mPak.AddArchive("main.pak"));
    }

    std::string Contents(const std::string& name) {
        PakFile* file = mPak.Open(name, "rb");
        if (!file) return "<none>";
        std::string bytes = ReadAll(mPak, file);
        mPak.Close(file);
        return bytes;
    }

    PakInterface mPak;
};

// Requests are folded to one spelling before the lookup, so case, doubled separators and a folder
// cancelled by ".." make no difference, and x need not exist. The member stored with a forward
// slash stays out of reach even under its exact name, since folded requests carry backslashes. A
// full path into the current folder reaches the same members as a relative one.
TEST_F(PakArchiveTest, NamesResolveInAnyCaseAndWithEitherSeparator) {
    const struct {
        std::string request;
        std::string contents;
    } cases[] = {
        {"data/images/a.png", "png-bytes"},
        {"DATA\\IMAGES\\A.PNG", "png-bytes"},
        {"data\\\\images\\a.png", "png-bytes"},
        {"data//images///A.png", "png-bytes"},
        {"data\\x\\..\\images\\a.png", "png-bytes"},
        {"data/images/../text.TXT", "A\r\nB"},
        {"x\\..\\lines.txt", "lmnopq\n"},
        {"./lines.txt", "<none>"},  // "." components are kept, and no such real file exists
        {"forward/slash.txt", "<none>"},
        {"data/images/b.png", "<none>"},
        {Lyra::GetCurrentDir() + "/data/images/a.png", "png-bytes"},
        {Lyra::GetCurrentDir() + "\\DATA\\IMAGES\\A.PNG", "png-bytes"},
    };
    for (const auto& c : cases) EXPECT_EQ(Contents(c.request), c.contents) << c.request;
}

// Letters go to upper case, a run of separators becomes one backslash, and each ".." removes the
// component before it. In a/b/../../c the first ".." drops b and the second drops a, leaving C. A
// leading ".." has nothing to remove and stays, as does a "." component.
TEST_F(PakArchiveTest, NormalizePathFoldsSeparatorsAndParents) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"data/images/a.png", "DATA\\IMAGES\\A.PNG"}, {"a\\\\b", "A\\B"},
        {"data\\x\\..\\a.png", "DATA\\A.PNG"},        {"x\\..\\a.png", "A.PNG"},
        {"..\\a", "..\\A"},                           {"a\\.\\b", "A\\.\\B"},
        {"a/b/../../c", "C"},                         {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(NormalizePath(c.in), c.out) << c.in;
}

// The handle shows where a file came from: mEntry is set for an archive member and null for a real
// file, whose stream is then in mFileHandle.
TEST_F(PakArchiveTest, OpenModesOtherThanReadingGoToRealFiles) {
    EXPECT_EQ(Contents("data/images/a.png"), "png-bytes");
    for (const char* mode : {"r", "RB", "rt"}) {
        PakFile* file = mPak.Open("data/images/a.png", mode);
        ASSERT_NE(file, nullptr) << mode;
        EXPECT_NE(file->mEntry, nullptr) << mode;
        mPak.Close(file);
    }
    // The name is also a member of main.pak, but a write mode passes the archive by and creates a
    // real file.
    PakFile* written = mPak.Open("lines.txt", "w");
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->mEntry, nullptr);
    std::fputs("on disk", written->mFileHandle);
    // Closing flushes the stream, so the text must be on disk before read_file looks at it.
    mPak.Close(written);
    EXPECT_EQ(test_support::read_file(mFolder / "lines.txt"), "on disk");
    EXPECT_EQ(Contents("lines.txt"), "lmnopq\n");  // the archive still serves reads
}

TEST_F(PakArchiveTest, SeekClampsToTheMember) {
    PakFile* file = mPak.Open("data/images/a.png", "rb");  // 9 bytes
    ASSERT_NE(file, nullptr);
    // The steps run on one handle, so each SEEK_CUR starts where the step before it ended: 4 + 3
    // gives 7, then 7 + 10 is cut to 9, the member's size. Origin 7 is none of the three known
    // ones, and the position stays at 0. The later return to 4 makes the LONG_MAX step start from
    // a nonzero position, where a plain sum would overflow a long.
    const struct {
        long offset;
        int origin;
        int position;
    } steps[] = {{-5, SEEK_SET, 0}, {4, SEEK_SET, 4},  {3, SEEK_CUR, 7}, {10, SEEK_CUR, 9},
                 {0, SEEK_END, 9},  {-2, SEEK_END, 7}, {-20, SEEK_CUR, 0}, {2, 7, 0},
                 // Offsets read from damaged data can be anything a long holds.
                 {LONG_MAX, SEEK_END, 9}, {LONG_MIN, SEEK_END, 0}, {4, SEEK_SET, 4},
                 {LONG_MAX, SEEK_CUR, 9}, {LONG_MIN, SEEK_CUR, 0}, {LONG_MAX, SEEK_SET, 9}};
    for (const auto& step : steps) {
        // A clamped seek still reports success, so a caller learns the real position only from
        // Tell.
        EXPECT_EQ(mPak.Seek(file, step.offset, step.origin), 0);
        EXPECT_EQ(mPak.Tell(file), step.position) << step.offset << "/" << step.origin;
    }
    mPak.Close(file);
}

TEST_F(PakArchiveTest, ReadCountsWholeElementsAndKeepsThePartialBytes) {
    PakFile* file = mPak.Open("data/images/a.png", "rb");
    mPak.Seek(file, 3, SEEK_SET);  // 6 bytes left
    char buffer[40];
    // The filler shows where the copy stops: the seventh byte must still be '#' after six are
    // read.
    std::memset(buffer, '#', sizeof buffer);
    // Six bytes hold one whole element of 4, so the count is 1, yet the two bytes left over are
    // copied as well and the position moves to the end.
    EXPECT_EQ(mPak.Read(buffer, 4, 10, file), 1);
    EXPECT_EQ(std::string(buffer, 7), "-bytes#");
    EXPECT_EQ(mPak.Tell(file), 9);
    EXPECT_TRUE(mPak.AtEnd(file));
    EXPECT_EQ(mPak.Read(buffer, 1, 1, file), 0);
    // An element size of 0 must give 0 and not end in a division by zero.
    EXPECT_EQ(mPak.Read(buffer, 0, 5, file), 0);
    mPak.Close(file);
}

TEST_F(PakArchiveTest, CharacterReadsSkipCarriageReturnsButBlockReadsDoNot) {
    PakFile* file = mPak.Open("data/text.txt", "r");
    EXPECT_EQ(mPak.GetChar(file), 'A');
    EXPECT_EQ(mPak.GetChar(file), '\n');
    EXPECT_FALSE(mPak.AtEnd(file));
    EXPECT_EQ(mPak.GetChar(file), 'B');
    EXPECT_TRUE(mPak.AtEnd(file));  // at once, before any further read
    EXPECT_EQ(mPak.GetChar(file), EOF);
    // Stepping back moves the position from 4 to 3 and stores nothing, which is why the next read
    // gives 'B' again.
    EXPECT_EQ(mPak.UngetChar('x', file), 'x');
    EXPECT_EQ(mPak.GetChar(file), 'B');  // the member's byte comes again, not the one given
    mPak.Close(file);
    EXPECT_EQ(Contents("data/text.txt"), "A\r\nB");
}

// A buffer of 4 takes three characters and the terminator, so the seven bytes of lmnopq and its
// line feed come out as three pieces. The line feed is kept in the text, and nullptr marks the
// end.
TEST_F(PakArchiveTest, GetLineSplitsAtItsLengthAndAtLineFeeds) {
    PakFile* file = mPak.Open("lines.txt", "r");
    char buffer[4];
    const char* expected[] = {"lmn", "opq", "\n"};
    for (const char* line : expected) {
        ASSERT_NE(mPak.GetLine(buffer, 4, file), nullptr);
        EXPECT_STREQ(buffer, line);
    }
    EXPECT_EQ(mPak.GetLine(buffer, 4, file), nullptr);
    EXPECT_EQ(mPak.GetLine(buffer, 0, file), nullptr);
    mPak.Close(file);
}

// The bytes pair up low byte first: 61 00 is 'a', 0D 00 is skipped, 62 00 is 'b', and 63 is left
// without a partner.
TEST_F(PakArchiveTest, GetWideCharReadsLittleEndianUnitsAndSkipsCarriageReturns) {
    PakFile* file = mPak.Open("wide.bin", "rb");
    EXPECT_EQ(mPak.GetWideChar(file), u'a');
    EXPECT_EQ(mPak.GetWideChar(file), u'b');  // 0x000D skipped
    EXPECT_EQ(mPak.GetWideChar(file), 0xFFFF);  // a lone last byte counts as the end
    mPak.Close(file);
}

TEST_F(PakArchiveTest, FileExistsLooksInArchivesAndOnDisk) {
    Write("Real/Thing.DAT", "x");
    EXPECT_TRUE(mPak.FileExists("data\\images\\A.png"));
    EXPECT_TRUE(mPak.FileExists("real/thing.dat"));
    EXPECT_FALSE(mPak.FileExists("data/images/none.png"));
}

// No archive is registered here, so the match in another letter case comes from the folders on
// disk, and mEntry stays null.
TEST_F(InTempFolder, RealFilesOpenInAnyLetterCaseWithEitherSeparator) {
    Write("Data/Levels/One.xml", "<a/>");
    PakInterface pak;
    PakFile* file = pak.Open("data\\levels\\ONE.XML", "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->mEntry, nullptr);
    EXPECT_EQ(ReadAll(pak, file), "<a/>");
    pak.Close(file);
    EXPECT_EQ(pak.Open("data/levels/two.xml", "rb"), nullptr);
}

// One instance takes all the attempts, so this also shows that four refusals leave it able to
// accept a good archive. That archive's own file name is matched in any case too.
TEST_F(InTempFolder, ArchivesWithAnotherSignatureOrVersionAreRefused) {
    const pak_test::Members members = {{"A.TXT", "a"}};
    Write("sig.pak", RawArchive(members, 0xBAC04AC1));
    Write("ver.pak", RawArchive(members, kPakSignature, 1));
    Write("good.pak", RawArchive(members));
    Write("empty.pak", "");
    PakInterface pak;
    EXPECT_FALSE(pak.AddArchive("sig.pak"));
    EXPECT_FALSE(pak.AddArchive("ver.pak"));
    EXPECT_FALSE(pak.AddArchive("empty.pak"));
    EXPECT_FALSE(pak.AddArchive("missing.pak"));
    EXPECT_FALSE(pak.FileExists("a.txt"));
    EXPECT_TRUE(pak.AddArchive("GOOD.PAK"));
    EXPECT_TRUE(pak.FileExists("a.txt"));
}

TEST_F(InTempFolder, AnEntryRunningPastTheFileRefusesTheWholeArchive) {
    std::string bytes = RawArchive({{"A.TXT", "aaaa"}, {"B.TXT", "bbbb"}});
    // Member bytes follow the directory in order, so dropping the last byte leaves B.TXT with 3 of
    // its 4 bytes while A.TXT is complete. A.TXT must still not appear, so entries may not be
    // published before the whole directory has been checked.
    Write("short.pak", bytes.substr(0, bytes.size() - 1));
    PakInterface pak;
    EXPECT_FALSE(pak.AddArchive("short.pak"));
    EXPECT_FALSE(pak.FileExists("a.txt"));  // nothing of it was registered
    PakFile* file = pak.Open("short.pak", "rb");  // only the real file, not an archive entry
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->mEntry, nullptr);
    pak.Close(file);
}

TEST_F(InTempFolder, TheLaterArchiveServesASharedName) {
    Write("one.pak", RawArchive({{"SHARED.TXT", "first"}, {"ONLY1.TXT", "1"}}));
    Write("two.pak", RawArchive({{"shared.txt", "second!"}}));
    PakInterface pak;
    ASSERT_TRUE(pak.AddArchive("one.pak"));
    // Opened before two.pak is added and read only afterwards, to show that the later archive
    // takes over the existing entry instead of adding a second one beside it.
    PakFile* early = pak.Open("shared.txt", "rb");
    ASSERT_TRUE(pak.AddArchive("two.pak"));
    PakFile* late = pak.Open("shared.txt", "rb");
    EXPECT_EQ(ReadAll(pak, late), "second!");
    EXPECT_EQ(ReadAll(pak, early), "second!");  // a handle follows its entry
    pak.Close(early);
    pak.Close(late);
    PakFile* only = pak.Open("only1.txt", "rb");
    EXPECT_EQ(ReadAll(pak, only), "1");
    pak.Close(only);
}

TEST_F(InTempFolder, SearchesReportArchiveMembersFoldersOnceThenDiskFiles) {
    Write("search.pak", RawArchive({{"DATA\\A.PNG", "a"},
                                    {"DATA\\SUB\\B.PNG", "bb"},
                                    {"DATA\\SUB\\C.PNG", "ccc"},
                                    {"DATA\\Z.PNG.BAK", "z"}}));
    Write("data/disk.png", "dd");
    PakInterface pak;
    ASSERT_TRUE(pak.AddArchive("search.pak"));

    // Lists the names in the order the search reports them, with "/" after a folder. FindFirst
    // already fills info with the first hit, hence the do loop; when nothing matches it returns
    // null and there is no handle to close.
    const auto search = [&pak](const std::string& pattern) {
        std::vector<std::string> names;
        PakFindInfo info;
        PakFindData* handle = pak.FindFirst(pattern, &info);
        if (!handle) return names;
        do {
            names.push_back(info.mFileName +
                            ((info.mAttributes & PakFindInfo::kAttributeDirectory) ? "/" : ""));
        } while (pak.FindNext(handle, &info));
        EXPECT_TRUE(pak.FindClose(handle));
        return names;
    };
    // Z.PNG.BAK matches as well, because an archive name only has to contain the extension, not
    // end with it.
    EXPECT_EQ(search("data\\*.png"), (std::vector<std::string>{"A.PNG", "Z.PNG.BAK", "disk.png"}));
    // Two members lie under SUB, yet the folder is listed once.
    EXPECT_EQ(search("data/*"), (std::vector<std::string>{"A.PNG", "SUB/", "Z.PNG.BAK", "disk.png"}));
    EXPECT_EQ(search("data/*.ogg"), std::vector<std::string>{});
    EXPECT_EQ(search("data/sub/*.*"), (std::vector<std::string>{"B.PNG", "C.PNG"}));

    PakFindInfo info;
    PakFindData* handle = pak.FindFirst("data/sub/*", &info);
    ASSERT_NE(handle, nullptr);
    // The first hit is B.PNG, whose content "bb" is 2 bytes long.
    EXPECT_EQ(info.mFileSizeLow, 2u);
    pak.FindClose(handle);
}

// A second instance neither takes the place of the first nor clears it when destroyed. The opening
// check also requires that no earlier test left an instance alive.
TEST(PakPublication, TheFirstInstanceIsPublishedUntilItIsDestroyed) {
    EXPECT_EQ(GetPakInterface(), nullptr);
    {
        PakInterface first;
        EXPECT_EQ(GetPakInterface(), &first);
        {
            PakInterface second;
            EXPECT_EQ(GetPakInterface(), &first);
        }
        EXPECT_EQ(GetPakInterface(), &first);
    }
    EXPECT_EQ(GetPakInterface(), nullptr);
}

TEST_F(InTempFolder, PakCallsUseTheArchiveWhenPublishedAndRealFilesOtherwise) {
    Write("plain.txt", "x\r\ny\n");
    Write("pub.pak", RawArchive({{"PACKED.TXT", "in the archive"}}));
    {
        PakFile* file = PakOpen("PLAIN.txt", "r");  // nothing published: the C runtime
        ASSERT_NE(file, nullptr);
        char line[16];
        ASSERT_NE(PakGetLine(line, sizeof line, file), nullptr);
        // The carriage return is dropped from the line but still counts in the position: after 'y'
        // the handle has passed x, CR, LF and y, which makes 4. The block read further down
        // returns all 5 bytes.
        EXPECT_STREQ(line, "x\n");
        EXPECT_EQ(PakGetChar(file), 'y');
        EXPECT_EQ(PakTell(file), 4);
        EXPECT_EQ(PakSeek(file, 0, SEEK_SET), 0);
        char bytes[8] = {};
        EXPECT_EQ(PakRead(bytes, 1, 8, file), 5);
        EXPECT_TRUE(PakAtEnd(file));
        EXPECT_EQ(PakClose(file), 0);
        EXPECT_FALSE(PakFileExists("packed.txt"));
    }
    PakInterface pak;
    ASSERT_TRUE(pak.AddArchive("pub.pak"));
    EXPECT_TRUE(PakFileExists("packed.txt"));
    PakFile* file = PakOpen("Packed.Txt", "rb");
    ASSERT_NE(file, nullptr);
    char bytes[32] = {};
    EXPECT_EQ(PakRead(bytes, 1, sizeof bytes, file), 14);
    EXPECT_STREQ(bytes, "in the archive");
    // Stepping back from 14 to 13 leaves a single byte, too few for a two-byte unit, so the wide
    // read reports the end.
    EXPECT_EQ(PakUngetChar('e', file), 'e');
    EXPECT_EQ(PakGetWideChar(file), 0xFFFF);
    EXPECT_EQ(PakClose(file), 0);
}

}  // namespace

namespace {

// Every call on a missing or empty handle answers "nothing there", with or without an instance.
void ExpectEmptyAnswers(PakFile* file) {
    char buffer[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(PakRead(buffer, 1, 4, file), 0);
    EXPECT_EQ(PakGetChar(file), EOF);
    EXPECT_EQ(PakGetWideChar(file), 0xFFFF);
    EXPECT_EQ(PakGetLine(buffer, 4, file), nullptr);
    EXPECT_EQ(PakUngetChar('a', file), EOF);
    EXPECT_EQ(PakSeek(file, 0, SEEK_SET), -1);
    EXPECT_EQ(PakTell(file), -1);
    EXPECT_TRUE(PakAtEnd(file));
}

TEST(PakHandles, MissingAndEmptyHandlesAreHarmless) {
    // A default PakFile has neither an archive entry nor an open stream, and must answer just as a
    // null handle does.
    PakFile empty;
    ExpectEmptyAnswers(nullptr);
    ExpectEmptyAnswers(&empty);
    EXPECT_EQ(PakClose(nullptr), EOF);
    // Constructing pak publishes it, so the same checks now run through an instance instead of the
    // path taken without one.
    PakInterface pak;
    ExpectEmptyAnswers(nullptr);
    ExpectEmptyAnswers(&empty);
    EXPECT_EQ(PakClose(nullptr), EOF);
    EXPECT_EQ(PakOpen("", "rb"), nullptr);
}

}  // namespace
