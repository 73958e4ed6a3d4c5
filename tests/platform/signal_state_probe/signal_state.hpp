// What the signal state probe wrote of the signals a started program begins with, for the tests
// of the programs the game starts: none blocked, and none ignored but the C library's two internal
// ones (32 and 33, below SIGRTMIN), which its process start leaves ignored in every child and which
// no program may use.
#pragma once

#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace signal_state {

// The probe's two lines, once its file is there; "" when it has not come within a minute (a loaded
// machine may take its time to start a detached program).
inline std::string read_when_written(const std::filesystem::path& file) {
    for (int i = 0; i < 60000 && !std::filesystem::exists(file); ++i) ::usleep(1000);
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// What is wrong in the probe's lines: "" when no signal is blocked and only the C library's own are
// ignored; else the lines themselves, to be shown.
inline std::string faults_in(const std::string& lines) {
    std::istringstream in(lines);
    std::string blocked, ignored;
    if (!std::getline(in, blocked) || !std::getline(in, ignored) || blocked != "blocked: none" ||
        ignored.rfind("ignored:", 0) != 0) {
        return "not as a program should start: \"" + lines + "\"";
    }
    std::istringstream numbers(ignored.substr(8));
    for (std::string word; numbers >> word;) {
        if (word == "none") continue;
        const int signal = std::stoi(word);
        if (signal < 32 || signal >= SIGRTMIN) return "signal " + word + " starts ignored: \"" + lines + "\"";
    }
    return {};
}

}  // namespace signal_state
