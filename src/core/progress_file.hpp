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

// The whole file; false with a reason when it cannot be read.
bool read_progress_file(const std::string& path, std::string& bytes, std::string& error);

// Parses `bytes` as an object stream (header checked, every failure raising) with `read_body`.
// True when the body was read to its end; false, with the reason, when it stopped early (what it
// read until then stays wherever `read_body` put it).
bool parse_progress_file(const std::string& bytes, const std::function<void(tolva::io::IStream&)>& read_body,
                         std::string& error);

// Writes the header and `write_body` into memory, creates the missing folders and replaces the
// file atomically. True only when the new file is in place; the old file is never lost.
bool write_progress_file(const std::string& path, const std::function<void(tolva::io::OStream&)>& write_body,
                         std::string& error);

// Keeps the damaged bytes as path + ".bak"; logs where they went or why they could not be kept.
void keep_damaged_copy(const std::string& path, const std::string& bytes);

// Writes one line to the game data's error log.
void log_progress_error(const std::string& text);

}  // namespace tolva::orx::core
