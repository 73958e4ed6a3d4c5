// The error and assertion boxes: modal message boxes that show a failure together with the last
// lines of the log file, so that what led to it is visible without opening the log. They go
// through the platform's message boxes (logged and scripted when there is no window).
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "base/errors/exception.hpp"

namespace tolva {

// Button sets of the error box.
inline constexpr int kErrorBoxCancel = 1;  // abort in the set 7
inline constexpr int kErrorBoxRetry = 2;
inline constexpr int kErrorBoxIgnore = 4;

// Results of the error box: 1 cancel or abort, 2 retry, 4 ignore, 0 anything else (OK, closed,
// or a box that could not be shown).
//
// Shows `message` (may be null), then the recent log entries when the log is in use, then `extra`
// (may be null). Only the sets 3 (retry, cancel) and 7 (abort, retry, ignore) show more than OK.
// `owner` is the window the box belongs to, or null. Never throws: its own failures are logged and
// answered with 1.
int report_error(const char* message, const char* caption, int buttons, const void* owner = nullptr,
                 const char* extra = nullptr);

// report_error with the exception's what() as the message under the caption given (the program's
// name: a player has no use for the exception's type, which the raise point logs).
int report_exception(const std::exception& exception, const char* caption, int buttons, const void* owner = nullptr,
                     const char* extra = nullptr);

// The assertion box: the raise point's location and the choice between stopping (answer 2),
// debugging (0) and continuing (1). One box at a time for all threads; the same thread asking
// again while its box is open is logged and continues.
int show_assertion_message(const RaisePoint& point, const char* message);

// The last lines of a log file as the error box shows them: at most nine, oldest first, each as
// it stands in the file; reading stops at a line longer than 258 characters, whose first 258
// characters come last. Empty when the file cannot be read.
std::string recent_log_lines(const std::string& path);

class LogStream;
// The error box's quote of a log: a header naming the stream's file, then its recent lines once
// the stream has opened it (none before). Empty without a stream.
std::string log_excerpt(LogStream* stream);

}  // namespace tolva
