// Which threads of a process a signal can reach, from the masks the kernel lists for each.
#pragma once

#include <sys/types.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace test_support {

// The threads of `process` ("self" for this one) whose mask lets SIGTERM, SIGINT and SIGHUP in.
inline std::vector<pid_t> threads_termination_signals_reach(const std::string& process) {
    constexpr unsigned long long kTermination =
        (1ull << (SIGTERM - 1)) | (1ull << (SIGINT - 1)) | (1ull << (SIGHUP - 1));
    std::vector<pid_t> reached;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + process + "/task", error)) {
        std::ifstream status(task.path() / "status");
        for (std::string key, value; status >> key >> value;) {
            if (key == "SigBlk:" && (std::stoull(value, nullptr, 16) & kTermination) == 0) {
                reached.push_back(static_cast<pid_t>(std::stol(task.path().filename().string())));
            }
        }
    }
    return reached;
}

}  // namespace test_support
