// The game's data folder: the configured folder normalised once at start-up, and the names of data
// files joined to it.
#pragma once

#include <string>

namespace tolva::orx {

// Normalises a folder path in place: a path starting with "." gets the current folder in front;
// the configured part is lowered, backslashes become slashes, one trailing slash is ensured and
// "component/.." pairs are folded. The current folder keeps its case, because on this system a
// lowered folder name names another folder.
void normalize_path(std::string& path);
// The same with the current folder given, for callers that know it.
void normalize_path(std::string& path, const std::string& current_folder);

void set_data_path(const std::string& path);
const std::string& data_path();
std::string data_path_join(const std::string& name);

}  // namespace tolva::orx
