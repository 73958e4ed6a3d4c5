// Naming the calling thread (as debuggers and system monitors show it) and nudging its scheduling
// priority. Both are best effort: a name is cut to what the system keeps, and a priority the system
// does not allow is left as it was.
#pragma once

#include <string_view>

namespace platform {

enum class ThreadPriority { below_normal, normal, above_normal };

// The system keeps 15 bytes of a thread's name; a longer name is cut there, never inside a UTF-8
// character. True when the name was set.
bool set_current_thread_name(std::string_view name);

// Sets the calling thread's nice value relative to the process's at start: +5 below normal, -5 above
// normal. Raising a priority (a lower nice value) needs a privilege a player rarely has; then nothing
// changes and the answer is false.
bool set_current_thread_priority(ThreadPriority priority);

// The nice value the priorities are relative to.
int normal_thread_nice_value();

}  // namespace platform
