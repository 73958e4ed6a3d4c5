// The folders the framework resolves once per process (the program's, the per-user data root and
// the product folder below it), where per-user files go, and the language-specific form of a
// path inside the data folder.
#pragma once

#include <string>
#include <string_view>

#include "base/files/fixed_path.hpp"

namespace tolva::lyra {

// Paths are held in the core library's path buffer, which grows instead of cutting a long path.
using FixedPath = tolva::FixedPath;

// Resolves the folders unless the program folder is already known, and logs them once.
void init_paths();
// Sets the product folder's name below the per-user root; only effective before the first
// resolution (the game sets none).
void set_path_postfix(const std::string& postfix);

// The executable's folder with its trailing "/" (empty when it cannot be learned).
const FixedPath& program_folder();
// The per-user data root with a trailing "/".
const FixedPath& user_folder();
// The user folder, the postfix and "/"; empty when no postfix is set.
const FixedPath& product_folder();

// A per-user file: below the product folder when one is set, otherwise below the user
// configuration folder. Never beside the program, whose folder may be read-only.
std::string user_file_path(std::string_view relative);

// The language folder's form of a data path: "data" as the path's leading component (after the
// program folder, when the path starts with it) is followed by "/" and the language, so
// data/images/menu.png becomes data/en/images/menu.png and Data\Images\a.png becomes
// data/en\Images\a.png. Empty when the path does not lead with "data": it has no such form.
std::string resource_local_path(std::string_view path, std::string_view language);

// Forgets the resolved folders and the postfix, so tests can resolve again.
void reset_paths_for_tests();

}  // namespace tolva::lyra
