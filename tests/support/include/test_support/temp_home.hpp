// A temporary home for one test: XDG data, configuration and cache folders and TMPDIR all point
// into a fresh folder that is removed again, so no test sees another's files or the user's.
#pragma once

#include <filesystem>
#include <string>

namespace test_support {

class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path data() const { return root_ / "data"; }
    std::filesystem::path config() const { return root_ / "config"; }
    std::filesystem::path cache() const { return root_ / "cache"; }
    std::filesystem::path tmp() const { return root_ / "tmp"; }

private:
    std::filesystem::path root_;
    std::string saved_[4];
    bool had_[4] = {};
};

// The home the test main made for the running test.
const TempHome& current_home();

// Whole-file helpers for fixtures.
void write_file(const std::filesystem::path& path, const std::string& bytes);
std::string read_file(const std::filesystem::path& path);

}  // namespace test_support
