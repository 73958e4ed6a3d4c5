// A fresh folder for a benchmark's files, made once per process with the per-user folders
// (XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME) inside it, and removed at exit, so that no
// benchmark reads or writes a developer's own settings and profiles.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace bench_support {

struct BenchFolder {
    std::filesystem::path path;
    ~BenchFolder() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
};

// `name` tells the folders of different benchmarks apart in the temporary folder.
inline std::filesystem::path bench_folder(const std::string& name) {
    static const BenchFolder folder{[&] {
        std::string pattern = (std::filesystem::temp_directory_path() / ("zarvok-" + name + "-XXXXXX")).string();
        const char* made = mkdtemp(pattern.data());
        const std::filesystem::path f = made != nullptr ? made : "zarvok-" + name;
        for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            setenv(variable, (f / "home").c_str(), 1);
        return f;
    }()};
    return folder.path;
}

}  // namespace bench_support
