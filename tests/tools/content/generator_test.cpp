// The generator's output is the same, byte for byte, on every run: a second run into a fresh
// folder writes exactly the files the build put beside the game.
#include <spawn.h>
#include <sys/wait.h>

#include <map>

#include "content_fixture.hpp"

extern char** environ;

namespace content_test {
namespace {

std::map<std::string, std::string> files_under(const std::filesystem::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        const std::string relative = std::filesystem::relative(entry.path(), root).string();
        // The game itself fills in the configuration's missing keys when it runs, so config/ is
        // compared by the configuration test instead.
        if (relative.rfind("data/", 0) == 0 || relative == "play.url")
            files[relative] = file_bytes(entry.path());
    }
    return files;
}

TEST(GeneratorTest, ASecondRunWritesTheSameBytes) {
    const std::filesystem::path fresh = std::filesystem::temp_directory_path() / ("zarvok-content-" + std::to_string(getpid()));
    std::filesystem::remove_all(fresh);
    std::filesystem::create_directories(fresh);
    const std::string folder = fresh.string();
    const char* argv[] = {ZARVOK_CONTENT_PROGRAM, folder.c_str(), nullptr};
    pid_t pid = 0;
    int status = 0;
    ASSERT_EQ(posix_spawn(&pid, ZARVOK_CONTENT_PROGRAM, nullptr, nullptr, const_cast<char* const*>(argv), environ), 0);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const auto again = files_under(fresh);
    const auto built = files_under(content_dir());
    std::filesystem::remove_all(fresh);
    ASSERT_GT(built.size(), 300u);
    ASSERT_EQ(again.size(), built.size());
    for (const auto& [name, bytes] : built) {
        const auto found = again.find(name);
        ASSERT_NE(found, again.end()) << name;
        EXPECT_TRUE(found->second == bytes) << name << " differs";
    }
}

}  // namespace
}  // namespace content_test
