// The start file check and the exit actions of the program entry.
#include "gui/support/exit_actions.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>

#include "base/logging/log.hpp"
#include "platform/open_url.hpp"
#include "platform/small_file.hpp"

namespace tolva::orx {
namespace {

// Room for the longest address the opener takes, with the shortcut's other lines; a shortcut is
// read whole, and a large file under that name is no shortcut.
constexpr std::size_t kMaxShortcutBytes = 16 * 1024;
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

std::string in_folder(const std::string& folder, const char* name) {
    std::string path = folder;
    if (!path.empty() && path.back() != '/') path += '/';
    return path + name;
}

std::string trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return std::string(text);
}

bool starts_with_no_case(std::string_view text, std::string_view head) {
    if (text.size() < head.size()) return false;
    for (std::size_t i = 0; i < head.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != head[i]) return false;
    }
    return true;
}

}  // namespace

const char* const kStartFileName = "play.url";
const char* const kLauncherFileName = "fscommand/qamex";

bool start_file_present(const std::string& program_folder) {
    std::error_code error;
    return std::filesystem::exists(in_folder(program_folder, kStartFileName), error);
}

std::string web_address_of_shortcut(std::string_view text) {
    // An editor that writes UTF-8 may start the file with a byte-order mark; it belongs to no line.
    std::size_t at = text.starts_with(kUtf8ByteOrderMark) ? kUtf8ByteOrderMark.size() : 0;
    while (at <= text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string line = trimmed(text.substr(at, end - at));
        const std::size_t equals = line.find('=');
        const std::string key = equals == std::string::npos ? std::string() : trimmed(line.substr(0, equals));
        if (key.size() == 3 && starts_with_no_case(key, "url")) {
            const std::string address = trimmed(std::string_view(line).substr(equals + 1));
            // Only web pages: any other scheme could hand the address to a local program.
            const bool web = starts_with_no_case(address, "http://") || starts_with_no_case(address, "https://");
            return web && platform::is_openable_url(address) ? address : std::string();
        }
        at = end + 1;
    }
    return {};
}

std::string shortcut_file_address(const std::string& shortcut_path) {
    const platform::SmallFile file = platform::read_small_regular_file(shortcut_path, kMaxShortcutBytes);
    // No shortcut is the usual case (none ships), and says nothing.
    if (file.outcome == platform::SmallFile::Outcome::missing) return {};
    if (file.outcome != platform::SmallFile::Outcome::read) {
        tolva::log_warning
            .write("The shortcut \"" + shortcut_path + "\" " + file.problem + "; it names no address")
            .apply(tolva::log_endl);
        return {};
    }
    return web_address_of_shortcut(file.bytes);
}

bool open_start_file_address(const std::string& program_folder) {
    const std::string address = shortcut_file_address(in_folder(program_folder, kStartFileName));
    return !address.empty() && platform::open_url(address);
}

std::string launcher_path(const std::string& program_folder) {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::canonical(program_folder, error);
    if (error) return {};
    const std::filesystem::path real = std::filesystem::canonical(folder / kLauncherFileName, error);
    if (error) return {};
    // The resolved file must still lie inside the program folder.
    const auto [folder_end, unused] = std::mismatch(folder.begin(), folder.end(), real.begin(), real.end());
    (void)unused;
    if (folder_end != folder.end()) return {};
    struct stat info {};
    if (::stat(real.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
    if (::access(real.c_str(), X_OK) != 0) return {};
    return real.string();
}

bool start_launcher(const std::string& program_folder) {
    const std::string path = launcher_path(program_folder);
    if (path.empty()) return false;
    // Started as the game starts every other program: no signal blocked, each at its default.
    int failed = 0;
    if (!platform::launch_detached({path}, &failed)) {
        tolva::log_error.write("The launcher " + path + " could not be started (error " + std::to_string(failed) + ")")
            .apply(tolva::log_endl);
        return false;
    }
    return true;
}

}  // namespace tolva::orx
