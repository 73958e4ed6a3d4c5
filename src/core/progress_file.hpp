// The shared plumbing of the three progress files (profiles, best results, statistics): a file
// is read whole before it is parsed, written whole into memory and then put in place by atomic
// replacement, and a file that could be read only in part is kept beside itself as ".bak" before
// anything can overwrite it.
#pragma once

#include <functional>
#include <string>

namespace tolva::io {
class IStream;
class OStream;
}  // namespace tolva::io

namespace tolva::orx::core {

// Reads the file at `path` as an object stream (header checked, every failure raising) with
// `read_body`, its bytes passing through the demo (lyra/player_files.hpp). A missing file is no
// error: false, nothing logged. A file that cannot be read, or whose body stops early, is logged
// as "<what>" and, when it was read in part, kept as ".bak" (not in a playback, whose bytes are
// the recording's); what `read_body` stored until then stays where it put it. True when the body
// was read whole. `kept_aside`, when given, tells whether a damaged file was kept as ".bak".
bool load_progress_file(const std::string& path, const std::string& what,
                        const std::function<void(tolva::io::IStream&)>& read_body, bool* kept_aside = nullptr);

// Moves a file that cannot be read out of the way, to path + ".bak" (replacing an older one), in
// one step. True when it was moved (or, in a playback, when the recorded run moved it); the outcome
// is logged either way.
bool set_damaged_file_aside(const std::string& path);

// Writes the header and `write_body` into memory, creates the missing folders and replaces the
// file atomically. True only when the new file is in place; otherwise the reason is logged as
// "<what>" and the old file stays whole. While a demo plays back nothing is written and the
// answer is true: the replayed save was made when the demo was recorded.
bool save_progress_file(const std::string& path, const std::string& what,
                        const std::function<void(tolva::io::OStream&)>& write_body);

// Writes one line to the game data's error log.
void log_progress_error(const std::string& text);

}  // namespace tolva::orx::core
