// Whole-file replacement: content, modes, failures reported, and the old file kept whole when the
// writer dies between writing and renaming.
#include "platform/atomic_file.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "test_support/temp_home.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::current_home;
using test_support::read_file;
using test_support::write_file;

// Counts direct entries only, a subfolder as one, so a temporary file left beside the target shows
// as a second entry. The folder must exist, since directory_iterator throws otherwise.
std::size_t files_in(const fs::path& folder) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++count;
    return count;
}

TEST(AtomicFile, ReplacesTheWholeFileAndLeavesNoTemporary) {
    const fs::path target = current_home().root() / "saves" / "profiles.dat";
    // Longer than the nine new bytes, so writing over the old file in place without cutting it
    // would leave a visible tail.
    write_file(target, "an older and much longer content");
    std::string error;
    // The explicit length carries the zero byte and what follows it; without it the string would
    // end after "new".
    ASSERT_TRUE(platform::replace_file(target.string(), std::string("new\0bytes", 9), &error)) << error;
    EXPECT_EQ(read_file(target), std::string("new\0bytes", 9));
    EXPECT_EQ(files_in(target.parent_path()), 1u);
}

TEST(AtomicFile, WritesInPiecesLargerThanItsBuffer) {
    const fs::path target = current_home().root() / "big.bin";
    std::string expected;
    platform::AtomicFile file(target.string());
    for (int i = 0; i < 300; ++i) {
        // The letter changes with each piece, so neighbouring pieces written in the wrong order
        // show up as well as lost ones. In all 300,000 bytes pass through the writer.
        const std::string piece(1000, static_cast<char>('a' + i % 26));
        expected += piece;
        ASSERT_TRUE(file.write(piece));
    }
    ASSERT_TRUE(file.commit()) << file.error();
    EXPECT_EQ(read_file(target), expected);
}

TEST(AtomicFile, AnUncommittedWriterChangesNothing) {
    const fs::path target = current_home().root() / "keep" / "keep.txt";
    write_file(target, "old");
    {
        // The inner block ends the writer's life before the checks, so they see what its
        // destructor leaves behind without a commit.
        platform::AtomicFile file(target.string());
        ASSERT_TRUE(file.write("new"));
    }
    EXPECT_EQ(read_file(target), "old");
    EXPECT_EQ(files_in(target.parent_path()), 1u);
}

TEST(AtomicFile, KeepsTheModeOfTheFileItReplaces) {
    const fs::path target = current_home().root() / "mode.txt";
    write_file(target, "old");
    // Mode 0640 is neither the 0644 a new file gets under the common umask 022 nor the 0600 of
    // mkstemp, so a mode that was not carried over would be noticed.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(platform::replace_file(target.string(), "new"));
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(AtomicFile, ResolvesTheTargetLikeAnyOtherPath) {
    const fs::path root = current_home().root();
    write_file(root / "Saves" / "Stats.dat", "old");
    // On a POSIX file system a backslash is an ordinary character and case matters, so without
    // resolving, this name would miss Saves/Stats.dat and its content would stay "old".
    ASSERT_TRUE(platform::replace_file((root / "saves\\stats.DAT").string(), "new"));
    EXPECT_EQ(read_file(root / "Saves" / "Stats.dat"), "new");
    EXPECT_EQ(files_in(root / "Saves"), 1u);
}

TEST(AtomicFile, ReportsAMissingFolderAsAFailure) {
    const fs::path target = current_home().root() / "no such folder" / "file.txt";
    std::string error;
    EXPECT_FALSE(platform::replace_file(target.string(), "x", &error));
    EXPECT_NE(error.find("file.txt"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(target));
}

TEST(AtomicFile, ReportsATargetThatCannotBeReplaced) {
    const fs::path folder = current_home().root() / "occupied";
    fs::create_directories(folder / "name");  // a folder where the file should go
    std::string error;
    // POSIX rename refuses to put a file over a folder, so the failure can come as late as the
    // last step, when a temporary file already exists.
    EXPECT_FALSE(platform::replace_file((folder / "name").string(), "x", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(fs::is_directory(folder / "name"));
    EXPECT_EQ(files_in(folder), 1u) << "the temporary file is removed";
}

// SIGKILL cannot be caught, so no destructor or handler gets to tidy up, as in a real sudden
// death.
void kill_self_before_rename(const std::string&, const std::string&) { ::kill(::getpid(), SIGKILL); }

TEST(AtomicFile, AWriterKilledBeforeTheRenameLeavesTheOldFileWhole) {
    const fs::path target = current_home().root() / "profiles.dat";
    const std::string old_content(100000, 'o');
    write_file(target, old_content);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Set after the fork, so only the child's copy of the hook changes and later tests in the
        // parent can still replace files.
        platform::set_replace_hook_for_tests(&kill_self_before_rename);
        platform::replace_file(target.string(), std::string(200000, 'n'));
        // If it were reached, _exit would keep the child from running the remaining tests, and the
        // normal exit would fail the parent's WIFSIGNALED check.
        _exit(0);  // not reached: the hook killed the process
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // WTERMSIG has a meaning only when this holds, hence an ASSERT here and an EXPECT below.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    // The folder's entries are not counted here, because a killed writer cannot remove its own
    // temporary file.
    EXPECT_EQ(read_file(target), old_content);
}

}  // namespace
