// Copies of this process that a library forks to work for it during one call: the X message box
// is drawn by such a copy, which shares the program's lock, socket and display connection. Within
// a ForkedHelperScope such a copy ends with the program, however the program ends, and at once on
// a termination request, so that a box neither holds up a signal nor outlives the program.
#pragma once

namespace platform {

// Marks the calling thread's call into the library. Scopes are not nested across threads: the
// message boxes, the only user, are shown one at a time.
class ForkedHelperScope {
public:
    ForkedHelperScope();
    ~ForkedHelperScope();
    ForkedHelperScope(const ForkedHelperScope&) = delete;
    ForkedHelperScope& operator=(const ForkedHelperScope&) = delete;
};

// Whether this process is a helper copy forked within a scope.
bool is_forked_helper();

// Ends the helper copy of the scope that stands now, and one about to be forked in it.
// Async-signal-safe: the termination handlers call it.
void end_forked_helper();

}  // namespace platform
