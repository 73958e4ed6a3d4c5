// Reading, parsing and atomically writing the progress files.
#include "core/progress_file.hpp"

#include <filesystem>
#include <sstream>

#include "base/logging/log.hpp"
#include "base/streams/object_stream.hpp"
#include "lyra/player_files.hpp"
#include "platform/atomic_file.hpp"
#include "platform/player_files.hpp"
#include "platform/paths.hpp"

namespace tolva::orx::core {
namespace {

constexpr int kEveryFailure = tolva::io::Stream::badbit | tolva::io::Stream::eofbit |
                              tolva::io::Stream::failbit | tolva::io::Stream::lossbit;

std::string parent_folder(const std::string& path) {
    std::string forward = platform::to_forward_slashes(path);
    auto slash = forward.find_last_of('/');
    return slash == std::string::npos ? std::string() : forward.substr(0, slash);
}

bool parse_body(const std::string& bytes, const std::function<void(tolva::io::IStream&)>& read_body,
                std::string& error) {
    std::stringbuf buffer(bytes, std::ios::in | std::ios::binary);
    try {
        tolva::io::IStream in(&buffer);
        in.exceptions(kEveryFailure);
        in.read_header();
        read_body(in);
        if (!in.ok()) {
            error = "the stream stopped early";
            return false;
        }
        // Our writers write nothing after the body: bytes left over mean a count or length was
        // damaged and data that was there has not been read.
        const std::int64_t left = in.bytes_left();
        if (left > 0) {
            error = std::to_string(left) + " bytes after the end of the data";
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

// Keeps the damaged bytes as path + ".bak"; logs where they went or why they could not be kept.
bool keep_damaged_copy(const std::string& path, const std::string& bytes) {
    // A played demo's bytes are the recording's: the player's own file is not the damaged one, and
    // the recorded run kept its copy already.
    if (lyra::demo_plays_back()) return true;
    const std::string backup = path + ".bak";
    std::string error;
    if (platform::replace_file(backup, bytes, &error)) {
        log_progress_error("The damaged file " + path + " is kept as " + backup);
        return true;
    }
    log_progress_error("The damaged file " + path + " could not be kept: " + error);
    return false;
}

}  // namespace

void log_progress_error(const std::string& text) { tolva::log_error.write(text).apply(tolva::log_endl); }

bool load_progress_file(const std::string& path, const std::string& what,
                        const std::function<void(tolva::io::IStream&)>& read_body, bool* kept_aside) {
    if (kept_aside != nullptr) *kept_aside = false;
    if (path.empty()) return false;
    // Whether the file is there at all is part of the answer a demo keeps, so nothing is asked of
    // the disk before the read.
    std::string bytes;
    if (!lyra::read_player_file(path, bytes)) {
        if (!lyra::demo_plays_back() && platform::path_exists(path)) {
            log_progress_error("Cannot load the " + what + ": cannot read " + path);
        }
        return false;
    }
    std::string error;
    if (parse_body(bytes, read_body, error)) return true;
    log_progress_error("The " + what + " file " + path + " could be read only in part: " + error);
    const bool kept = keep_damaged_copy(path, bytes);
    if (kept_aside != nullptr) *kept_aside = kept;
    return false;
}

bool set_damaged_file_aside(const std::string& path) {
    // In a playback the recorded run set the player's file aside already; this folder's is left be.
    if (lyra::demo_plays_back()) return true;
    // A copy that owns none of the player's files (the screensaver) leaves them where they are.
    if (!platform::owns_player_files()) return false;
    const std::string backup = path + ".bak";
    std::error_code error;
    std::filesystem::rename(platform::resolve_path(path), platform::resolve_path(backup), error);
    if (error) {
        log_progress_error("The damaged file " + path + " could not be kept: " + error.message());
        return false;
    }
    log_progress_error("The damaged file " + path + " is kept as " + backup);
    return true;
}

bool save_progress_file(const std::string& path, const std::string& what,
                        const std::function<void(tolva::io::OStream&)>& write_body) {
    if (lyra::demo_plays_back()) return true;
    std::stringbuf buffer(std::ios::out | std::ios::binary);
    std::string error;
    try {
        tolva::io::OStream out(&buffer);
        out.exceptions(kEveryFailure);
        out.write_header();
        write_body(out);
        if (!out.ok()) error = "the stream failed while writing " + path;
    } catch (const std::exception& e) {
        error = std::string(e.what()) + " while writing " + path;
    }
    if (error.empty()) {
        const std::string folder = parent_folder(path);
        if ((folder.empty() || platform::create_folders(folder, &error)) &&
            platform::replace_file(path, buffer.str(), &error))
            return true;
    }
    log_progress_error("Cannot save the " + what + ": " + error);
    return false;
}

}  // namespace tolva::orx::core
