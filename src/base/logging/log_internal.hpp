// What the log's own files share and nobody else needs: the guard that keeps the log from logging
// about itself while it opens or writes its file, and the executable's base name.
#pragma once

#include "base/files/fixed_path.hpp"

namespace tolva {

// The running executable's name without folder and extension, "_tolva" when it cannot be had.
FixedPath program_base_name();

namespace detail {

// True while this thread is inside the log's own file work; entries it requests then are refused
// (the file layer logs its openings and failures, which would otherwise re-enter the log).
bool in_log_io();

class LogIoGuard {
public:
    LogIoGuard();
    ~LogIoGuard();
    LogIoGuard(const LogIoGuard&) = delete;
    LogIoGuard& operator=(const LogIoGuard&) = delete;
};

}  // namespace detail
}  // namespace tolva
