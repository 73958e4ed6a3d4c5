// tolva::File's mode table, text-mode reading, seeking and sharing, and the folder functions and
// fall-back opener around it: ".prev" generations, unique names, folder creation and moves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/files/file.hpp"
#include "base/files/file_system.hpp"
#include "test_support/temp_home.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::write_file;
using tolva::File;
using namespace tolva::open_mode;

// Drives File through tables of modes, texts and seeks, then the fallback opener, which picks a
// usable name and keeps earlier generations, and last the free functions for folders and moves.
// Paths are built under the root of the current test home, and most results are checked by reading
// the disk with separate helpers rather than through the File under test. Whether a File is still
// open matters throughout: an open writer blocks other writers and makes the opener choose another
// name.
fs::path home() { return test_support::current_home().root(); }

// Collects the text until a read returns 0. The chunk must not exceed the 64 bytes of the buffer;
// small chunks let a test choose where one read ends and the next begins.
std::string read_all(File& file, std::uint32_t chunk = 64) {
    std::string text;
    char buffer[64];
    for (std::uint32_t count; (count = file.read(buffer, chunk)) != 0;) text.append(buffer, count);
    return text;
}

TEST(File, ModeTable) {
    struct Case {
        const char* label;
        int mode;
        const char* before;  // null: the file does not exist
        bool opens;
        int read_first;      // bytes read before writing
        const char* write;
        const char* after;   // null: the file must not exist
    };
    const Case cases[] = {
        {"in, missing", in, nullptr, false, 0, "", nullptr},
        {"in, existing", in | binary, "abc", true, 3, "", "abc"},
        {"out, missing", out, nullptr, true, 0, "xy", "xy"},
        {"out keeps the content", out, "abcdef", true, 0, "XY", "XYcdef"},
        {"out + app appends", out | app, "abc", true, 0, "Z", "abcZ"},
        {"in + out reads and writes", in | out | binary, "abc", true, 1, "Z", "aZc"},
        {"out + trunc empties", out | trunc, "abc", true, 0, "Q", "Q"},
        {"in + out + trunc empties", in | out | trunc, "abc", true, 0, "", ""},
        {"out + ate writes at the end", out | ate, "abc", true, 0, "Z", "abcZ"},
        {"app alone is refused", app, "abc", false, 0, "", "abc"},
        {"trunc alone is refused", trunc, "abc", false, 0, "", "abc"},
        {"in + trunc is refused", in | trunc, "abc", false, 0, "", "abc"},
        {"in + app is refused", in | app, nullptr, false, 0, "", nullptr},
    };
    // Numbers the files so that each row has its own and none sees the content left by another.
    int n = 0;
    for (const Case& c : cases) {
        const fs::path path = home() / ("mode" + std::to_string(++n) + ".bin");
        if (c.before) write_file(path, c.before);
        File file;
        // An unexpected result ends the test here, because the steps below would act on a file in
        // the wrong state.
        ASSERT_EQ(file.open(path.c_str(), c.mode), c.opens) << c.label;
        if (c.opens) {
            EXPECT_EQ(file.mode(), c.mode) << c.label;
            char buffer[8];
            if (c.read_first) {
                // Reading and writing share one position, and no seek is needed between them:
                // after 'a' is read, "Z" replaces 'b' and "abc" becomes "aZc".
                EXPECT_EQ(file.read(buffer, c.read_first), static_cast<std::uint32_t>(c.read_first)) << c.label;
            }
            const std::string text = c.write;
            // Rows with an empty text also check that writing nothing returns 0 and still counts
            // as success.
            EXPECT_EQ(file.write(text.data(), static_cast<std::uint32_t>(text.size())), text.size()) << c.label;
            EXPECT_TRUE(file.close()) << c.label;
            EXPECT_FALSE(file.is_open());
        }
        // Refused rows are checked too: a refused mode must neither change an existing file nor
        // create a missing one.
        if (c.after) {
            EXPECT_EQ(read_file(path), c.after) << c.label;
        } else {
            EXPECT_FALSE(fs::exists(path)) << c.label;
        }
    }
}

TEST(File, TextModeDropsCarriageReturnsBeforeLineFeedsAndStopsAtCtrlZ) {
    const fs::path path = home() / "text.txt";
    // The literal is split because 'c' is a hexadecimal digit and would otherwise be read as part
    // of \x1A. The length 6 counts the bytes as stored.
    write_file(path, std::string("a\r\nb\x1A" "c", 6));
    File file;
    ASSERT_TRUE(file.open(path.c_str(), in));
    char buffer[16];
    // Four bytes are consumed but only three returned, since the carriage return before the line
    // feed is dropped.
    EXPECT_EQ(file.read(buffer, sizeof buffer), 3u);
    EXPECT_EQ(std::string(buffer, 3), "a\nb");
    // Positions count stored bytes, not returned characters. Reading again stays on the Ctrl-Z, so
    // the end is reported each time without moving past it.
    EXPECT_EQ(file.seek(0, 1), 4u);  // on the Ctrl-Z
    EXPECT_EQ(file.read(buffer, sizeof buffer), 0u);
    EXPECT_EQ(file.seek(0, 1), 4u);
}

TEST(File, TextModeDecidesACarriageReturnAtTheChunkEndByTheNextByte) {
    struct Case {
        std::string bytes;
        std::uint32_t chunk;
        std::string text;
    };
    // With chunk 2, the first read of "a\r\nb" ends on the carriage return, so the next byte
    // decides: a line feed drops it, while 'b' or the end of the file keeps it. The last row shows
    // that of two carriage returns before a line feed only the second goes.
    const Case cases[] = {
        {"a\r\nb", 2, "a\nb"},
        {"a\rb", 2, "a\rb"},
        {"a\r", 2, "a\r"},
        {"a\rb\r\r\n", 64, "a\rb\r\n"},
    };
    for (const Case& c : cases) {
        const fs::path path = home() / "cr.txt";
        write_file(path, c.bytes);
        File file;
        ASSERT_TRUE(file.open(path.c_str(), in));
        // The label gives sizes, as the bytes themselves hold control characters that would garble
        // the message.
        EXPECT_EQ(read_all(file, c.chunk), c.text) << c.bytes.size() << " " << c.chunk;
    }
}

TEST(File, SeekRefusesPositionsBeforeTheStart) {
    const fs::path path = home() / "seek.bin";
    write_file(path, "abc");
    File file;
    ASSERT_TRUE(file.open(path.c_str(), in | binary));
    EXPECT_EQ(file.size(), 3u);
    // Starts away from 0, so a refused seek that reset the position would be noticed.
    EXPECT_EQ(file.seek(1, 0), 1u);
    struct Case {
        std::int32_t offset;
        int origin;
        std::uint32_t result;
    };
    // Origins are 0 for the start, 1 for the current position and 2 for the end; 3 is refused. In
    // a file of 3 bytes, -4 from the end would be -1 and fails, while -1 gives 2, and 1 further on
    // gives 3. Going past the end, as to 10, is allowed.
    const Case cases[] = {{-1, 0, tolva::kSeekFailed}, {-4, 2, tolva::kSeekFailed}, {0, 3, tolva::kSeekFailed},
                          {-5, 1, tolva::kSeekFailed}, {-1, 2, 2u},                   {1, 1, 3u},
                          {0, 0, 0u},                  {10, 0, 10u}};
    std::uint32_t position = 1;
    for (const Case& c : cases) {
        EXPECT_EQ(file.seek(c.offset, c.origin), c.result) << c.offset << " from " << c.origin;
        if (c.result != tolva::kSeekFailed) {
            position = c.result;
        }
        // A seek by zero from the current position reports where the file stands, which after a
        // refusal must be the last good position.
        EXPECT_EQ(file.seek(0, 1), position) << "position after " << c.offset << " from " << c.origin;
    }
}

TEST(File, AWriterLetsOthersOnlyRead) {
    const fs::path path = home() / "shared.log";
    File writer;
    ASSERT_TRUE(writer.open(path.c_str(), out | trunc));
    // Not closed or flushed, yet the read below already finds these bytes in the file.
    writer.write("kept", 4);
    File second_writer;
    // The refusal has to come before the truncation, or a failed open would destroy the first
    // writer's text.
    EXPECT_FALSE(second_writer.open(path.c_str(), out | trunc));
    EXPECT_EQ(read_file(path), "kept");  // the refused writer truncated nothing
    File reader;
    EXPECT_TRUE(reader.open(path.c_str(), in));
    EXPECT_TRUE(tolva::is_held_for_writing(path.c_str()));
    writer.close();
    EXPECT_FALSE(tolva::is_held_for_writing(path.c_str()));
    // The same object can be opened after an earlier refusal, once the first writer has let go.
    EXPECT_TRUE(second_writer.open(path.c_str(), out));
}

TEST(File, StoredTextSizeCountsLineEndsInTextMode) {
    const std::string text = "a\nb\n";
    File text_file;
    File binary_file;
    ASSERT_TRUE(text_file.open((home() / "t").c_str(), out));
    ASSERT_TRUE(binary_file.open((home() / "b").c_str(), out | binary));
    // Text mode counts each line feed as two bytes, so four characters with two line feeds make 6;
    // binary mode counts 4. Nothing is written to find this out.
    EXPECT_EQ(text_file.stored_text_size(text.data(), text.data() + text.size()), 6u);
    EXPECT_EQ(binary_file.stored_text_size(text.data(), text.data() + text.size()), 4u);
}

TEST(File, FailuresAreDescribed) {
    File file;
    EXPECT_FALSE(file.open((home() / "missing" / "x.txt").c_str(), in));
    char text[128];
    file.last_error()->format(text, sizeof text);
    EXPECT_STREQ(text, "No such file or directory");
    // Closing or flushing a file that never opened reports failure.
    EXPECT_FALSE(file.close());
    EXPECT_FALSE(file.flush());
}

TEST(FallbackOpen, WritingKeepsThePreviousGeneration) {
    const fs::path folder = home() / "logs";
    fs::create_directories(folder);
    write_file(folder / "x.log", "old run");
    write_file(folder / "x.prev.log", "older run");
    File file;
    std::string opened;
    // Opening with trunc moves the existing log to x.prev.log first, replacing the older
    // generation there, so only one earlier run is kept. The last argument receives the path
    // really used.
    ASSERT_TRUE(tolva::open_in_fallback_folders(file, (folder / "x.log").c_str(), out | trunc, &opened));
    EXPECT_EQ(opened, (folder / "x.log").string());
    file.write("new", 3);
    file.close();
    EXPECT_EQ(read_file(folder / "x.log"), "new");
    EXPECT_EQ(read_file(folder / "x.prev.log"), "old run");
}

// A file written on (a log continued by the next process) stays where it is, and so does the
// generation before it.
TEST(FallbackOpen, AppendingContinuesTheFileAndMovesNothingAside) {
    const fs::path folder = home() / "logs";
    fs::create_directories(folder);
    write_file(folder / "x.log", "old run");
    write_file(folder / "x.prev.log", "older run");
    File file;
    std::string opened;
    // Without trunc the old content is to be continued, so neither generation is moved.
    ASSERT_TRUE(tolva::open_in_fallback_folders(file, (folder / "x.log").c_str(), out | app | ate, &opened));
    EXPECT_EQ(opened, (folder / "x.log").string());
    file.write(", more", 6);
    file.close();
    EXPECT_EQ(read_file(folder / "x.log"), "old run, more");
    EXPECT_EQ(read_file(folder / "x.prev.log"), "older run");
}

TEST(FallbackOpen, ANameInUseGivesWayToUniqueNames) {
    const fs::path folder = home() / "busy";
    fs::create_directories(folder);
    File holders[10];
    File tenth;
    // Holds the wanted name open for the whole test, so every call below has to find another.
    ASSERT_TRUE(holders[0].open((folder / "x.log").c_str(), out | trunc));
    std::string opened;
    const char* expected[] = {"x_1.log", "x_2.log", "x_3.log", "x_4.log", "x_5.log",
                              "x_6.log", "x_7.log", "x_8.log", "x_9.log", "x_a.log"};
    for (int i = 0; i < 10; ++i) {
        // Each file stays open, which keeps its name in use and forces the next suffix. Slots 1 to
        // 9 serve the first nine turns, and the tenth turn, which gets the suffix "a" after "9",
        // uses the extra file.
        File& file = i < 9 ? holders[i + 1] : tenth;
        ASSERT_TRUE(tolva::open_in_fallback_folders(file, (folder / "x.log").c_str(), out | trunc, &opened));
        EXPECT_EQ(opened, (folder / expected[i]).string());
    }
    EXPECT_FALSE(fs::exists(folder / "x.prev.log"));  // a file in use is not moved aside
}

TEST(FallbackOpen, ReadingABareNameLooksOnlyInTheProgramsFolder) {
    const fs::path saved = fs::current_path();
    // Makes the test home the current folder, so that a lookup there would find the file and fail
    // the test.
    fs::current_path(home());
    write_file(home() / "diag_settings_probe.ini", "x");
    File file;
    EXPECT_FALSE(tolva::open_in_fallback_folders(file, "diag_settings_probe.ini", in));
    // The current folder belongs to the whole process and must be put back for later tests.
    // Nothing above ends the test early, so this line is reached.
    fs::current_path(saved);
    File existing;
    EXPECT_TRUE(tolva::open_in_fallback_folders(existing, (home() / "diag_settings_probe.ini").c_str(), in));
    File already_open;
    ASSERT_TRUE(already_open.open((home() / "diag_settings_probe.ini").c_str(), in));
    // The path is good, so the refusal comes from the File being open already.
    EXPECT_FALSE(tolva::open_in_fallback_folders(already_open, (home() / "diag_settings_probe.ini").c_str(), in));
}

TEST(Folders, CreateDirectoriesMakesTheFoldersOfAFilePath) {
    struct Case {
        std::string path;
        std::vector<std::string> made;
        std::string not_made;
    };
    const std::string root = home().string();
    // The last part counts as a file name even without an extension: "/d/e/f" makes d and d/e but
    // not f. Backslashes separate folders too, and empty or "." parts are skipped, so "j//./k"
    // makes j/k.
    const Case cases[] = {
        {root + "/a/b/c.txt", {"a", "a/b"}, "a/b/c.txt"},
        {root + "/d/e/f", {"d", "d/e"}, "d/e/f"},
        {root + "\\g\\h\\i.txt", {"g", "g/h"}, "g/h/i.txt"},
        {root + "/j//./k/l.txt", {"j", "j/k"}, "j/k/l.txt"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(tolva::create_directories(c.path.c_str())) << c.path;
        for (const std::string& folder : c.made) EXPECT_TRUE(fs::is_directory(home() / folder)) << c.path;
        EXPECT_FALSE(fs::exists(home() / c.not_made)) << c.path;
    }
    write_file(home() / "plain", "x");
    // A plain file stands where a folder is needed, so nothing can be made below it.
    EXPECT_FALSE(tolva::create_directories((root + "/plain/sub/x.txt").c_str()));
    // With no folder to make there is nothing to do, which counts as success.
    EXPECT_TRUE(tolva::create_directories("no_folder_part.txt"));
}

TEST(Folders, DeleteAndMove) {
    const fs::path from = home() / "from.dat";
    write_file(from, "data");
    const fs::path to = home() / "new" / "deeper" / "to.dat";
    EXPECT_TRUE(tolva::file_exists(from.c_str()));
    // The folders "new" and "deeper" do not exist yet; relocate_file makes them before moving.
    EXPECT_TRUE(tolva::relocate_file(from.c_str(), to.c_str()));
    EXPECT_FALSE(tolva::file_exists(from.c_str()));
    EXPECT_EQ(read_file(to), "data");
    write_file(from, "other");
    EXPECT_FALSE(tolva::move_file(from.c_str(), to.c_str()));  // never replaces
    EXPECT_EQ(read_file(to), "data");
    // file_exists is true for folders as well, so it does not tell whether delete_file can
    // succeed.
    EXPECT_TRUE(tolva::file_exists(home().c_str()));
    EXPECT_FALSE(tolva::delete_file(home().c_str()));  // folders are not deleted
    EXPECT_TRUE(tolva::delete_file(from.c_str()));
    EXPECT_FALSE(tolva::delete_file(from.c_str()));
}

TEST(Folders, SpecialFolders) {
    // XDG_DATA_HOME must be set when the tests run, as a std::string cannot be made from a null
    // pointer.
    EXPECT_EQ(tolva::user_app_data_folder().view(), std::string(std::getenv("XDG_DATA_HOME")));
    // A number that leads to no folder gives an empty path instead of an error.
    EXPECT_TRUE(tolva::special_folder(0x23).empty());
}

}  // namespace
