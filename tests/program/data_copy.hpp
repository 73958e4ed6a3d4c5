// The program's data as a test may change it: a folder of the test's own whose levels are a copy
// and whose other data are links to the program's, for a start sent there with -changedir; and the
// program itself in a folder of the test's own, for what lies beside it.
#pragma once

#include <filesystem>
#include <string>

#include "test_support/temp_home.hpp"

namespace program_test {

inline std::filesystem::path DataWithItsOwnLevels(const std::string& name) {
    namespace fs = std::filesystem;
    const fs::path data = fs::path(ZARVOK_PROGRAM).parent_path() / "data";
    const fs::path folder = test_support::current_home().root() / name;
    fs::remove_all(folder);
    fs::create_directories(folder / "data");
    for (const auto& entry : fs::directory_iterator(data)) {
        if (entry.path().filename() != "levels-xml") fs::create_symlink(entry.path(), folder / "data" / entry.path().filename());
    }
    fs::copy(data / "levels-xml", folder / "data" / "levels-xml", fs::copy_options::recursive);
    return folder;
}

// A copy of the program in a folder of the test's own, with the program's data linked and its
// configuration, which the game writes, copied; nothing else beside it. The program finds the files
// beside it by its own path, which a link would give as the original's. Its path.
inline std::filesystem::path ProgramInAFolderOfItsOwn(const std::string& name) {
    namespace fs = std::filesystem;
    const fs::path original = ZARVOK_PROGRAM;
    const fs::path folder = test_support::current_home().root() / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path program = folder / original.filename();
    fs::copy_file(original, program);
    fs::create_symlink(original.parent_path() / "data", folder / "data");
    fs::copy(original.parent_path() / "config", folder / "config", fs::copy_options::recursive);
    return program;
}

}  // namespace program_test
