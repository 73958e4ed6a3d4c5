// The zarvok-pak program run as a child: a folder it packs opens through the archive file system,
// and wrong use fails with a message and without touching an existing archive.
#include "engine/resources/pak.hpp"

#include "test_support/temp_home.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>

// Each test lays out files under the temporary home, runs the packer as a separate process through
// RunTool and judges it first by its exit code. The success case then mounts the new archive in a
// PakInterface and reads members back with ReadMember, while the failure case compares the old
// archive's bytes on disk. Nothing is linked from the packer itself, so arguments and exit codes
// are the whole contract checked here.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Gives the child's exit code, or -1 when it cannot be started or waited for, or was ended by a
// signal, so a crash never passes for an expected 1 or 2.
int RunTool(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), ZARVOK_PAK_PROGRAM);
    std::vector<char*> argv;
    // The pointers are taken only after the program name is inserted, since inserting can move the
    // strings they point into.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child;
    if (posix_spawn(&child, ZARVOK_PAK_PROGRAM, nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

std::string ReadMember(PakInterface& pak, const std::string& name) {
    PakFile* file = pak.Open(name, "rb");
    // An open file without an archive entry counts as missing too, but still has to be closed.
    if (!file || !file->mEntry) {
        if (file) pak.Close(file);
        return "<not in the archive>";
    }
    std::string bytes(64, '\0');
    // Cuts the buffer to the count read: "ball" leaves 4 of the 64 bytes. A longer member would
    // come back as its first 64 bytes.
    bytes.resize(static_cast<std::size_t>(pak.Read(bytes.data(), 1, 64, file)));
    pak.Close(file);
    return bytes;
}

TEST(PakTool, APackedFolderOpensInAnyCaseWithEitherSeparator) {
    const fs::path root = test_support::current_home().tmp();
    test_support::write_file(root / "in" / "Data" / "Skin.xml", "<skin/>");
    fs::create_directories(root / "in" / "Data" / "Images");
    test_support::write_file(root / "in" / "Data" / "Images" / "Ball.png", "ball");
    const std::string archive = (root / "main.pak").string();
    ASSERT_EQ(RunTool({(root / "in").string(), archive}), 0);

    // The archive is added by a bare name in other case than main.pak on disk, so the working
    // directory has to be its folder.
    const fs::path saved = fs::current_path();
    fs::current_path(root);
    {
        PakInterface pak;
        ASSERT_TRUE(pak.AddArchive("MAIN.PAK"));
        EXPECT_EQ(ReadMember(pak, "data/skin.XML"), "<skin/>");
        EXPECT_EQ(ReadMember(pak, "DATA\\IMAGES\\BALL.PNG"), "ball");
        EXPECT_EQ(ReadMember(pak, "data\\images/ball.png"), "ball");
        EXPECT_EQ(ReadMember(pak, "data/images/none.png"), "<not in the archive>");
    }
    fs::current_path(saved);
}

TEST(PakTool, WrongUseFailsAndKeepsTheOldArchive) {
    const fs::path root = test_support::current_home().tmp();
    test_support::write_file(root / "old.pak", "old");
    // Exit code 2 stands for a wrong number of arguments, 1 for a folder that cannot be packed.
    EXPECT_EQ(RunTool({}), 2);
    EXPECT_EQ(RunTool({"only-one"}), 2);
    EXPECT_EQ(RunTool({(root / "no-such-folder").string(), (root / "old.pak").string()}), 1);
    EXPECT_EQ(test_support::read_file(root / "old.pak"), "old");
}

}  // namespace
