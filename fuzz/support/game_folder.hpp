// The level readers find their data through paths relative to the game's folder ("data/..."), so
// the targets that feed them make a folder the game's folder for one input, and then go back, so
// that libFuzzer's own relative paths (inputs, findings) keep meaning what they meant.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include "support/fuzz_support.hpp"

namespace zarvok_fuzz {

class InGameFolder {
public:
    explicit InGameFolder(const std::string& folder) : old_(std::filesystem::current_path()) {
        std::error_code error;
        std::filesystem::current_path(folder, error);
        if (error) fail("cannot enter " + folder + ": " + error.message());
    }
    ~InGameFolder() {
        std::error_code error;
        std::filesystem::current_path(old_, error);
        if (error) fail("cannot go back to " + old_.string() + ": " + error.message());
    }
    InGameFolder(const InGameFolder&) = delete;
    InGameFolder& operator=(const InGameFolder&) = delete;

private:
    std::filesystem::path old_;
};

}  // namespace zarvok_fuzz
