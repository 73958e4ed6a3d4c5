// Running a piece of work on one chosen processor, for measurements that must not migrate between
// processors while they read per-processor counters.
#pragma once

#include <functional>

namespace platform {

// Runs `work` on a new thread bound to the processor (index modulo the number of processors
// the system can name) and waits for it. False, and `work` not run, when the binding fails.
bool run_on_processor(int processor, const std::function<void()>& work);

}  // namespace platform
