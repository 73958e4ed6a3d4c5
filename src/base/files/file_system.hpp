// Files and folders around tolva::File: existence, deletion, moves, folder creation, the opener
// that falls back to other folders when the first cannot be written, the one-generation ".prev"
// backup of a replaced file and unique names for files that are in use.
#pragma once

#include <string>

#include "base/files/file.hpp"
#include "base/files/fixed_path.hpp"

namespace tolva {

bool file_exists(const char* path);  // also true for folders
bool delete_file(const char* path);
// Creates the missing folders of the destination, then renames; false when the move failed.
bool relocate_file(const char* from, const char* to);
bool move_file(const char* from, const char* to);
// Makes every missing folder on the way to the file the path names (the last component is the
// file's name and is never created).
bool create_directories(const char* path);

// The folders the special-folder numbers of the classic shell stand for. Only the per-user
// application data folder exists here: the XDG data folder, under which the game's own folder lies.
inline constexpr int kCsidlAppData = 0x1A;
FixedPath special_folder(int csidl);
FixedPath user_app_data_folder();

// Opens the file in the first folder that works: the path's own folder, or, for a bare name, the
// program's folder; when writing, then the game's per-user folder, the temporary folder and the
// current folder. Writing keeps one previous generation as name.prev.ext and gives way to
// name_1.ext, name_2.ext, ... (base 36) when the name is in use. Reading never falls back past the
// first folder. On success *opened_path (when given) receives the full path that was opened.
bool open_in_fallback_folders(AbstractFile& file, const char* path, int mode,
                              std::string* opened_path = nullptr);

}  // namespace tolva
