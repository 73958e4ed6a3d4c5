// The fuzz targets' private home and scratch files.
#include "support/fuzz_support.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace zarvok_fuzz {

namespace {

std::filesystem::path make_home() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zarvok-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) fail("cannot make a private home under the temporary folder");
    const std::filesystem::path home = pattern;
    const char* const variables[] = {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "TMPDIR"};
    const char* const folders[] = {"data", "config", "cache", "tmp"};
    for (int i = 0; i < 4; ++i) {
        std::filesystem::create_directories(home / folders[i]);
        setenv(variables[i], (home / folders[i]).c_str(), 1);
    }
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(private_home(), ignored);
    });
    return home;
}

std::filesystem::path scratch_folder() { return std::filesystem::path(private_home()) / "scratch"; }

}  // namespace

const std::string& private_home() {
    // Never destroyed: the exit handler that removes the folder runs after static destructors would.
    static const std::string* const home = new std::string(make_home().string());
    return *home;
}

std::string write_scratch(const std::string& name, const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path path = scratch_folder() / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    if (!out) fail("cannot write the scratch file " + path.string());
    return path.string();
}

void clear_scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(scratch_folder(), ignored);
}

void fail(const std::string& what) {
    std::fprintf(stderr, "fuzz finding: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

}  // namespace zarvok_fuzz

// libFuzzer calls this once before the first input: the private home is in place before any reader
// asks where the per-user folders are.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zarvok_fuzz::private_home();
    return 0;
}
