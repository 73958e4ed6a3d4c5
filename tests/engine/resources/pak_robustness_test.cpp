// Damaged archives: every truncation, random byte changes and random tails must be refused or
// read within bounds (the sanitizers watch every access), never crash or allocate wildly.
#include "pak_fixture.hpp"

#include <random>

namespace {

using pak_test::InTempFolder;
using pak_test::RawArchive;

const pak_test::Members kMembers = {{"DATA\\ONE.TXT", "first member\r\nline two\n"},
                                    {"DATA\\SUB\\TWO.BIN", std::string(300, '\x7F')},
                                    {"THREE", ""},
                                    {"FOUR.XML", "<a b=\"1\"/>"}};

// Reads everything a registered archive offers by every read call, checking only that reads stay
// inside their members.
void ExerciseEveryMember(PakInterface& pak) {
    PakFindInfo info;
    PakFindData* search = pak.FindFirst("*", &info);
    if (search) {
        while (pak.FindNext(search, &info)) {
        }
        pak.FindClose(search);
    }
    for (const auto& member : kMembers) {
        PakFile* file = pak.Open(member.first, "rb");
        if (!file) continue;
        char buffer[64];
        int total = 0;
        int got;
        while ((got = pak.Read(buffer, 3, 5, file)) > 0) total += got * 3;
        EXPECT_LE(total, pak.Tell(file));
        pak.Seek(file, 0, SEEK_SET);
        while (pak.GetLine(buffer, sizeof buffer, file)) {
        }
        pak.Seek(file, -1000, SEEK_END);
        while (pak.GetChar(file) != EOF) {
        }
        pak.UngetChar('x', file);
        while (pak.GetWideChar(file) != 0xFFFF) {
        }
        EXPECT_TRUE(pak.AtEnd(file));
        pak.Close(file);
    }
}

TEST_F(InTempFolder, EveryTruncationOfAnArchiveIsRefused) {
    const std::string whole = RawArchive(kMembers);
    for (std::size_t length = 0; length < whole.size(); ++length) {
        Write("cut.pak", whole.substr(0, length));
        PakInterface pak;
        EXPECT_FALSE(pak.AddArchive("cut.pak")) << length;
        EXPECT_FALSE(pak.FileExists("data/one.txt")) << length;
    }
    Write("cut.pak", whole);
    PakInterface pak;
    EXPECT_TRUE(pak.AddArchive("cut.pak"));
}

TEST_F(InTempFolder, CorruptedArchivesAreRefusedOrReadWithinBounds) {
    const std::string whole = RawArchive(kMembers);
    std::mt19937 random(20261212);
    int registered = 0;
    for (int round = 0; round < 1500; ++round) {
        std::string damaged = whole;
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < changes; ++i) {
            // Mostly the header and directory, where a wrong byte does most harm.
            const std::size_t limit = (random() % 4 == 0) ? damaged.size() : 120;
            damaged[random() % limit] = static_cast<char>(random());
        }
        Write("bad.pak", damaged);
        PakInterface pak;
        if (pak.AddArchive("bad.pak")) {
            ++registered;
            ExerciseEveryMember(pak);
        }
    }
    EXPECT_GT(registered, 0);  // some damage leaves a readable archive, and that is read too
}

TEST_F(InTempFolder, RandomBytesAfterAValidHeaderAreHandled) {
    std::mt19937 random(7);
    const std::string header = RawArchive({}).substr(0, 8);
    for (int round = 0; round < 500; ++round) {
        std::string bytes = header;
        const std::size_t length = random() % 600;
        for (std::size_t i = 0; i < length; ++i) bytes += static_cast<char>(random());
        Write("noise.pak", bytes);
        PakInterface pak;
        if (pak.AddArchive("noise.pak")) ExerciseEveryMember(pak);
    }
    // A directory that announces a 255-byte name with only a few bytes behind it.
    std::string plain = "\xC0\x4A\xC0\xBA" + std::string(4, '\0') + std::string("\0\xFF" "abc", 5);
    for (char& c : plain) c = static_cast<char>(c ^ kPakScramble);
    Write("long-name.pak", plain);
    PakInterface pak;
    EXPECT_FALSE(pak.AddArchive("long-name.pak"));
}

}  // namespace
