// What a save cut off by a kill leaves: the atomic writer's own temporaries of a process that is gone
// are removed from the player's folders; those of a process that runs, other names and files outside
// those folders stay.
#include "platform/save_leftovers.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/atomic_file.hpp"
#include "platform/paths.hpp"
#include "test_support/temp_home.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::current_home;
using test_support::write_file;

// A process number that no process has: a child that has ended and been waited for.
pid_t EndedProcess() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

std::string g_temporary_seen;

void SeeTheTemporary(const std::string& temporary, const std::string&) { g_temporary_seen = temporary; }

TEST(SaveLeftovers, TheAtomicWritersOwnTemporaryNamesItsProcess) {
    const fs::path target = current_home().root() / "registry.txt";
    platform::set_replace_hook_for_tests(&SeeTheTemporary);
    std::string error;
    const bool replaced = platform::replace_file(target.string(), "bytes", &error);
    platform::set_replace_hook_for_tests(nullptr);
    ASSERT_TRUE(replaced) << error;
    ASSERT_FALSE(g_temporary_seen.empty());
    EXPECT_EQ(platform::interrupted_save_process(fs::path(g_temporary_seen).filename().string()), getpid())
        << g_temporary_seen;
}

TEST(SaveLeftovers, OnlyTheWritersTemporariesOfEndedProcessesInThePlayersFoldersGo) {
    const std::string ended = std::to_string(EndedProcess());
    // Another process that runs now, as a screensaver beside the game writing a temporary it will
    // discard does.
    const pid_t running_child = fork();
    if (running_child == 0) {
        pause();
        _exit(0);
    }
    ASSERT_GT(running_child, 0);
    const std::string running = std::to_string(running_child);
    const std::string self = std::to_string(getpid());

    const fs::path config = platform::user_config_folder();
    const fs::path saves = fs::path(platform::all_users_folder()) / "saves";
    const fs::path cache = platform::cache_folder();
    const std::vector<fs::path> gone = {
        config / (".registry.txt.tmp-" + ended + "-0"),
        saves / (".results.bin.tmp-" + ended + "-12"),
        cache / ("sounds/.click.ogg.pcm.tmp-" + ended + "-3"),
    };
    const std::vector<fs::path> kept = {
        config / "registry.txt",
        config / (".registry.txt.tmp-" + running + "-0"),   // its process runs
        config / (".registry.txt.tmp-" + self + "-1"),      // this process runs
        config / (".registry.txt.tmp-" + ended),            // no counter
        config / ("registry.txt.tmp-" + ended + "-0"),      // no leading dot
        config / (".registry.txt.tmp-" + ended + "-0.bak"), // more after the counter
        config / (".tmp-" + ended + "-0"),                  // no file name
        saves / (".results.bin.tmp-0-0"),                   // no process has number 0
        current_home().root() / (".notes.txt.tmp-" + ended + "-0"),  // outside the player's folders
    };
    for (const fs::path& file : gone) write_file(file, "half a save");
    for (const fs::path& file : kept) write_file(file, "kept");
    // A folder and a link of the pattern's name are no temporary files of the writer.
    const fs::path folder_of_that_name = config / (".profiles.tmp-" + ended + "-0");
    fs::create_directories(folder_of_that_name);
    const fs::path link_of_that_name = config / (".link.tmp-" + ended + "-0");
    fs::create_symlink(config / "registry.txt", link_of_that_name);

    std::vector<std::string> removed = platform::remove_interrupted_saves(platform::player_folders());
    kill(running_child, SIGKILL);
    waitpid(running_child, nullptr, 0);

    for (const fs::path& file : gone) {
        EXPECT_FALSE(fs::exists(file)) << file << " was left";
        EXPECT_NE(std::find(removed.begin(), removed.end(), file.string()), removed.end()) << file << " not reported";
    }
    EXPECT_EQ(removed.size(), gone.size());
    for (const fs::path& file : kept) EXPECT_TRUE(fs::exists(file)) << file << " was removed";
    EXPECT_TRUE(fs::is_directory(folder_of_that_name));
    EXPECT_TRUE(fs::is_symlink(link_of_that_name));
}

}  // namespace
