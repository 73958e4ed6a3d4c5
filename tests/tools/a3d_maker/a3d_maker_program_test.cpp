// The zarvok-a3d-maker program run as a child: a description file becomes an ".a3d" file that
// loads with the maker's own animation; a bad description fails with its line and writes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>

#include "a3d/loader.hpp"
#include "a3d_maker.hpp"
#include "test_support/temp_home.hpp"

// Runs the real executable on files in the test home's temporary folder and judges it by its exit
// status and by what it leaves on disk. The success case repeats the conversion in process, so
// program and library must agree byte for byte before the file is loaded. The failure cases tell
// exit status 1 from 2.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Gives the child's exit code, or -1 if it could not be spawned or waited for, or was ended by a
// signal, so a crash never matches an expected status.
int run_tool(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), ZARVOK_A3D_MAKER_PROGRAM);
    std::vector<char*> argv;
    // These pointers reach into the strings of `arguments`, which must stay unchanged until the
    // spawn.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child;
    if (posix_spawn(&child, ZARVOK_A3D_MAKER_PROGRAM, nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(A3dMakerProgram, WritesTheAnimationItsDescriptionNames) {
    const fs::path root = test_support::current_home().tmp();
    test_support::write_file(root / "bg.txt", zarvok::a3d_maker::example_description());
    const fs::path out = root / "anims" / "bg.a3d";
    fs::create_directories(out.parent_path());
    ASSERT_EQ(run_tool({(root / "bg.txt").string(), out.string()}), 0);

    zarvok::a3d_maker::AnimationDescription d;
    std::string error;
    ASSERT_TRUE(zarvok::a3d_maker::parse_description(zarvok::a3d_maker::example_description(), d, error));
    EXPECT_EQ(test_support::read_file(out), zarvok::a3d_maker::animation_bytes(*zarvok::a3d_maker::build_animation(d)));
    const auto loaded = tolva::lyra::a3d::load_animation(out.string(), 2);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->meshes.size(), 3u);
}

TEST(A3dMakerProgram, ABadDescriptionWritesNothing) {
    const fs::path root = test_support::current_home().tmp();
    test_support::write_file(root / "bad.txt", "mesh\nrect 0 0\n");
    EXPECT_EQ(run_tool({(root / "bad.txt").string(), (root / "bad.a3d").string()}), 1);
    EXPECT_FALSE(fs::exists(root / "bad.a3d"));
    // With the output path left out the status is 2, while an unreadable or missing description
    // gives 1.
    EXPECT_EQ(run_tool({(root / "bad.txt").string()}), 2);
    EXPECT_EQ(run_tool({(root / "none.txt").string(), (root / "none.a3d").string()}), 1);
}

}  // namespace
