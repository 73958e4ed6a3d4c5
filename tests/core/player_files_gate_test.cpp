// Every road that writes the player's files asks whether this copy owns them: a copy that runs
// beside the owner (the screensaver) leaves each file as it found it (bytes and inode, no file added
// or taken away), while the copy that owns them writes through the very same roads.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>

#include "base/files/file_system.hpp"
#include "base/streams/object_stream.hpp"
#include "core/progress_file.hpp"
#include "platform/atomic_file.hpp"
#include "platform/player_files.hpp"
#include "platform/registry_store.hpp"
#include "test_support/temp_home.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::write_file;

struct FileState {
    bool is_folder = false;
    ino_t inode = 0;
    std::string bytes;
    bool operator==(const FileState&) const = default;
};

void PrintTo(const FileState& state, std::ostream* out) {
    *out << (state.is_folder ? "folder" : "file") << " #" << state.inode << " \"" << state.bytes << "\"";
}

// Everything under the folder, by its path there: a file moved, added or put in place anew shows.
std::map<std::string, FileState> state_of(const fs::path& folder) {
    std::map<std::string, FileState> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        struct stat status {};
        if (::lstat(entry.path().c_str(), &status) != 0) continue;
        const bool is_folder = S_ISDIR(status.st_mode);
        found[fs::relative(entry.path(), folder).string()] = {
            is_folder, status.st_ino, is_folder ? std::string() : test_support::read_file(entry.path())};
    }
    return found;
}

// The gate as the application sets it, for one row.
class GateSays {
public:
    explicit GateSays(bool owned) { platform::set_owns_player_files(owned); }
    ~GateSays() { platform::set_owns_player_files(true); }
    GateSays(const GateSays&) = delete;
    GateSays& operator=(const GateSays&) = delete;
};

struct Road {
    const char* name;
    std::function<void(const fs::path& folder)> prepare;  // the player's files as the running copy left them
    std::function<void(const fs::path& folder)> write;
};

const Road kRoads[] = {
    {"replace a file (the atomic commit)",
     [](const fs::path& f) { write_file(f / "profiles.dat", "the players of the running copy"); },
     [](const fs::path& f) { platform::replace_file((f / "profiles.dat").string(), "older players"); }},
    {"delete a file", [](const fs::path& f) { write_file(f / "slot.sav", "a saved game"); },
     [](const fs::path& f) { tolva::delete_file((f / "slot.sav").c_str()); }},
    {"relocate a file", [](const fs::path& f) { write_file(f / "from.dat", "kept here"); },
     [](const fs::path& f) {
         tolva::relocate_file((f / "from.dat").c_str(), (f / "moved" / "to.dat").c_str());
     }},
    {"set a damaged progress file aside",
     [](const fs::path& f) { write_file(f / "results.dat", "damaged?"); },
     [](const fs::path& f) { tolva::orx::core::set_damaged_file_aside((f / "results.dat").string()); }},
    {"keep a damaged copy", [](const fs::path& f) { write_file(f / "statistics.dat", "no header at all"); },
     [](const fs::path& f) {
         tolva::orx::core::load_progress_file((f / "statistics.dat").string(), "statistics",
                                              [](tolva::io::IStream&) {});
     }},
    {"move a damaged settings store aside",
     [](const fs::path& f) { write_file(f / "registry.txt", std::string("\x00\x01\x02garbage", 10)); },
     [](const fs::path& f) {
         platform::RegistryStore store((f / "registry.txt").string(), [](const std::string&) {});
     }},
};

TEST(CopyBesideTheOwner, WritesNoneOfThePlayersFilesOnAnyRoadThatTheOwnerWritesOn) {
    for (const bool owned : {false, true}) {
        for (const Road& road : kRoads) {
            SCOPED_TRACE(std::string(road.name) +
                         (owned ? ", the copy that owns the files" : ", a copy beside it"));
            const fs::path folder = test_support::current_home().tmp() / (owned ? "owned" : "beside") /
                                    std::to_string(&road - kRoads);
            fs::create_directories(folder);
            road.prepare(folder);
            const auto before = state_of(folder);
            {
                const GateSays gate(owned);
                road.write(folder);
            }
            if (owned) {
                EXPECT_NE(state_of(folder), before) << "the road wrote nothing even for the owner";
            } else {
                EXPECT_EQ(state_of(folder), before) << "written by a copy that does not own the files";
            }
        }
    }
}

}  // namespace
