// Linked into every test program that has the core library's log: the program log goes into a
// folder of this process's own. Processes of one test program run side by side (one per test),
// and beside the program they would take each other's log file, moving it to ".prev" as they open.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "base/files/file.hpp"
#include "base/logging/log.hpp"

namespace {

class ProgramLogInTemp {
public:
    ProgramLogInTemp() {
        std::error_code error;
        std::string pattern = (std::filesystem::temp_directory_path(error) / "zarvok-log-XXXXXX").string();
        if (error || mkdtemp(pattern.data()) == nullptr) return;  // the log stays beside the program
        folder_ = pattern;
        tolva::LogFileBuf* buffer = tolva::default_log_stream()->log_buffer();
        if (!buffer->opened_path().empty()) return;  // a static object logged first
        const std::string path = (folder_ / std::string(tolva::log_file_name().view())).string();
        buffer->set_path(path.c_str(), tolva::open_mode::out | tolva::open_mode::trunc);
    }
    ~ProgramLogInTemp() {
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }
    ProgramLogInTemp(const ProgramLogInTemp&) = delete;
    ProgramLogInTemp& operator=(const ProgramLogInTemp&) = delete;

private:
    std::filesystem::path folder_;
};

ProgramLogInTemp g_program_log_in_temp;

}  // namespace
