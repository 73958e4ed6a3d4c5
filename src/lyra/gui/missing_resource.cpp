// The once-per-name report of missing skin resources.
#include "lyra/gui/missing_resource.hpp"

#include <mutex>
#include <set>

#include "base/logging/log.hpp"

namespace tolva::lyra {

void report_missing_resource(const char* what, const std::string& name, const std::string& node) {
    static std::mutex lock;
    static std::set<std::string> reported;
    {
        const std::lock_guard<std::mutex> guard(lock);
        // The node is not part of the key: once "Image:a.png" is in the set, another node asking
        // for it returns here unlogged.
        if (!reported.insert(std::string(what) + ":" + name).second) return;
    }
    // Runs after the lock is released, so writing the log holds up no other caller.
    log_error.write(std::string(what) + " not found: " + name + " (asked by " + node + ")").apply(log_endl);
}

}  // namespace tolva::lyra
