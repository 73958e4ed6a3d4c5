// Folder resolution over the platform layer's program and XDG folders, and the language-folder
// mapping of data paths.
#include "lyra/app_paths.hpp"

#include <cctype>

#include "base/logging/log.hpp"
#include "platform/paths.hpp"

namespace tolva::lyra {
namespace {

// Resolves the program, user and product folders into one process-wide state and builds paths from
// them. Each folder accessor calls init_paths() first, so no caller has to initialise anything,
// and a non-empty program folder is what marks the state as resolved. A postfix must therefore be
// stored before the first successful resolution to shape the product folder. resource_local_path()
// only rewrites text and does not look at the disk.
struct PathState {
    FixedPath program;
    FixedPath user;
    FixedPath product;
    std::string postfix;
};

PathState& state() {
    // Built on first use, so globals in other files can ask for paths during their own
    // construction.
    static PathState paths;
    return paths;
}

const LogChannel& path_log() {
    static const LogChannel channel("LyraWrapper.PathManager", kLogInfoBit, 0);
    return channel;
}

// The per-user root that the platform's game folder lies in ($XDG_DATA_HOME/).
std::string user_root() {
    std::string folder = platform::user_data_folder();
    const std::string_view vendor = platform::kVendorFolder;
    // Strips the vendor folder only as an exact suffix: with vendor "v/", "/r/v/" becomes "/r/".
    // Any other folder is returned whole.
    if (folder.size() >= vendor.size() && folder.compare(folder.size() - vendor.size(), vendor.size(), vendor) == 0) {
        folder.erase(folder.size() - vendor.size());
    }
    return folder;
}

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        // std::tolower needs a value in the unsigned char range; a negative char from a non-ASCII
        // path would be undefined behaviour.
        const auto a = static_cast<unsigned char>(text[i]), b = static_cast<unsigned char>(prefix[i]);
        if (std::tolower(a) != std::tolower(b) && !(is_separator(text[i]) && is_separator(prefix[i]))) return false;
    }
    return true;
}

}  // namespace

void init_paths() {
    PathState& s = state();
    if (!s.program.empty()) return;
    // Left empty when the executable's path is unknown, so the next call tries again.
    s.program.assign(platform::program_folder());
    s.user.assign(user_root());
    // Stays empty without a postfix, which user_file_path() takes as the sign to use the
    // configuration folder.
    s.product.clear();
    if (!s.postfix.empty()) {
        s.product.assign(s.user.view());
        s.product.append(s.postfix);
        // Keeps one separator at the end, since file names are appended directly: "/r/" with
        // postfix "game" gives "/r/game/", and "game/" gives the same.
        if (s.product.view().back() != '/') s.product.append('/');
        platform::create_folders(s.product.view());
    }
    path_log().write("Postfix: " + s.postfix).apply(log_endl);
    path_log().write("Process path: " + s.program.str()).apply(log_endl);
    path_log().write("System's user path: " + s.user.str()).apply(log_endl);
    path_log().write("System's product path: " + s.product.str()).apply(log_endl);
}

void set_path_postfix(const std::string& postfix) {
    state().postfix = postfix;
    init_paths();
}

const FixedPath& program_folder() {
    init_paths();
    return state().program;
}

const FixedPath& user_folder() {
    init_paths();
    return state().user;
}

const FixedPath& product_folder() {
    init_paths();
    return state().product;
}

std::string user_file_path(std::string_view relative) {
    init_paths();
    const PathState& s = state();
    std::string base = s.product.empty() ? platform::user_config_folder() : s.product.str();
    return base + std::string(relative);
}

std::string resource_local_path(std::string_view path, std::string_view language) {
    std::string prefix;
    std::string_view rest = path;
    const std::string_view program = program_folder().view();
    if (!program.empty() && starts_with_ignoring_case(path, program)) {
        // The prefix is cut from the caller's path, not from the program folder, so its spelling
        // survives. With program folder "/app/" and language "en", "/APP/Data/a.png" gives
        // "/APP/data/en/a.png", and a bare "data" gives "data/en".
        prefix.assign(path.substr(0, program.size()));
        rest.remove_prefix(program.size());
    }
    // Only a whole leading component counts: "database/x" or "my_data/x" are not data paths.
    if (!starts_with_ignoring_case(rest, "data") || (rest.size() > 4 && !is_separator(rest[4]))) return {};
    return prefix + "data/" + std::string(language) + std::string(rest.substr(4));
}

void reset_paths_for_tests() {
    PathState& s = state();
    // Clearing this one is what lets init_paths() run again.
    s.program.clear();
    s.user.clear();
    s.product.clear();
    s.postfix.clear();
}

}  // namespace tolva::lyra
