// The atomic writer's temporaries found by name and removed when their process is gone, over
// opendir(3), lstat(2) and kill(2).
#include "platform/save_leftovers.hpp"

#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths.hpp"

namespace platform {
namespace {

// Deep enough for the folders the game makes (saves/autosave/, the players' folders); a folder
// nested deeper is none of the game's.
constexpr int kMaxDepth = 4;

bool is_decimal(std::string_view text) {
    return !text.empty() && text.size() <= 10 && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Whether a process of that number may still write its temporary. Kept conservative: only a number
// no process has now ("no such process") counts as gone. A number in use by another process, which
// may be a later process that got the number again, keeps the file; so does one the system will not
// say anything about (another user's process). A leftover kept too long costs a few bytes; one taken
// from a save still running would lose that save.
bool has_ended(pid_t process) { return ::kill(process, 0) != 0 && errno == ESRCH; }

void remove_in(const std::string& folder, int depth, std::vector<std::string>& removed) {
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) return;
    std::vector<std::string> below;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = folder + (folder.empty() || folder.back() == '/' ? "" : "/") + name;
        struct stat found{};
        // lstat: a link is never followed, out of the player's folders or into a loop.
        if (::lstat(path.c_str(), &found) != 0) continue;
        if (S_ISDIR(found.st_mode)) {
            if (depth < kMaxDepth) below.push_back(path);
            continue;
        }
        if (!S_ISREG(found.st_mode)) continue;
        const std::optional<pid_t> process = interrupted_save_process(name);
        if (process && has_ended(*process) && ::unlink(path.c_str()) == 0) removed.push_back(path);
    }
    ::closedir(listing);
    for (const std::string& path : below) remove_in(path, depth + 1, removed);
}

}  // namespace

std::optional<pid_t> interrupted_save_process(std::string_view name) {
    // "." + file name + ".tmp-" + process + "-" + counter, as AtomicFile makes it.
    constexpr std::string_view kMark = ".tmp-";
    const std::size_t mark = name.rfind(kMark);
    if (name.size() < 2 || name.front() != '.' || mark == std::string_view::npos || mark < 2) return std::nullopt;
    const std::string_view numbers = name.substr(mark + kMark.size());
    const std::size_t dash = numbers.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    const std::string_view process = numbers.substr(0, dash);
    if (!is_decimal(process) || !is_decimal(numbers.substr(dash + 1))) return std::nullopt;
    unsigned long long number = 0;
    for (char c : process) number = number * 10 + static_cast<unsigned>(c - '0');
    if (number == 0 || number > static_cast<unsigned long long>(std::numeric_limits<pid_t>::max())) return std::nullopt;
    return static_cast<pid_t>(number);
}

std::vector<std::string> player_folders() { return {user_data_folder(), user_config_folder(), cache_folder()}; }

std::vector<std::string> remove_interrupted_saves(const std::vector<std::string>& folders) {
    std::vector<std::string> removed;
    for (const std::string& folder : folders) remove_in(folder, 0, removed);
    return removed;
}

}  // namespace platform
