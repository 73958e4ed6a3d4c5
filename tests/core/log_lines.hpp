// What the program log gained while a piece of code ran, line by line, so a test can say which
// messages were written and that each stands on a line of its own.
#pragma once

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/logging/log.hpp"
#include "test_support/temp_home.hpp"

namespace tolva::orx::core::testing {

inline std::vector<std::string> logged_lines(const std::function<void()>& action) {
    // The log makes its file at its first entry; this test may be the first to write one.
    tolva::log_info.write("the logged lines of a test follow").apply(tolva::log_endl);
    const std::string log_path = tolva::log_file_path();
    const std::size_t before = test_support::read_file(log_path).size();
    action();
    std::istringstream text(test_support::read_file(log_path).substr(before));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
}

// The lines that start with `prefix`, without it.
inline std::vector<std::string> lines_starting_with(const std::vector<std::string>& lines, const std::string& prefix) {
    std::vector<std::string> found;
    for (const auto& line : lines)
        if (line.rfind(prefix, 0) == 0) found.push_back(line.substr(prefix.size()));
    return found;
}

}  // namespace tolva::orx::core::testing
