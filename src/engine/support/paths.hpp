// The engine's path and folder helpers. Paths are narrow strings in which '\' and '/' both separate
// folders; no function here changes the case of letters. The functions that touch the disk go
// through the platform layer, which finds data files whatever the letter case they are named in.
#pragma once

#include <cstdint>
#include <string>

namespace Lyra {

// The engine's Windows version questions, answered for this platform: it behaves like the newest
// family (application data folder in use), never like Windows 9x.
bool IsWindows9x();
bool IsWindowsVistaOrLater();

// The folder that prefixes the engine's relative output paths (screenshots, cached sounds, demos),
// stored with a trailing separator; empty until set.
void SetAppDataFolder(const std::string& path);
std::string GetAppDataFolder();
// Names the application's own folder under the per-user and all-users folders
// ("\Tolvarin\Zarvok\"); the folders below stay empty until it is set.
void SetDataFolder(const std::string& subFolder);
// The per-user and all-users folders of the application, with a trailing separator; empty when
// they cannot be found (callers then build paths relative to the current directory).
std::string GetUserAppDataFolder();
std::string GetCommonAppDataFolder();
std::string GetCurrentDir();

// The text after the last separator; withoutExtension also drops a last '.' and what follows.
std::string GetFileName(const std::string& path, bool withoutExtension);
// The text before the last separator (with it when withSlash); empty without a separator.
std::string GetFileDir(const std::string& path, bool withSlash);
std::string RemoveTrailingSlash(const std::string& path);
std::string AddTrailingSlash(const std::string& path, bool backslash);
// Resolves the leading ".", ".." and empty components of path against base; everything from the
// first ordinary component on is appended unchanged. A path with a drive is returned as it is.
std::string ResolvePath(const std::string& path, const std::string& base);
std::string GetFullPath(const std::string& path);

// Creates every folder along the path; failures (such as a folder that exists) are ignored.
void MakeDirectories(const std::string& path);
// Deletes the folder with everything in it; true only when every deletion succeeded. Links are
// removed, never followed.
bool DeleteTree(const std::string& path);
// Whether a file or folder exists; a pattern with '*' or '?' in its last part counts when anything
// matches.
bool FileExists(const std::string& path);
// Last-write time in whole seconds since 1970-01-01 UTC; 0 when nothing is found.
std::int64_t GetFileDate(const std::string& path);

}  // namespace Lyra
