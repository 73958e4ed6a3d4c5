// Thread names as the system keeps them, cut to 15 bytes without splitting a character, and
// priorities as nice values of the calling thread only.
#include "platform/thread.hpp"

#include <gtest/gtest.h>

#include <pthread.h>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

std::string current_thread_name() {
    char name[64] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

int current_nice_value() { return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())); }

TEST(ThreadName, IsSetForTheCallingThreadAndCutWhereTheSystemCutsIt) {
    struct Case {
        std::string name, kept;
    } cases[] = {
        {"loader", "loader"},
        {"exactly-15-byte", "exactly-15-byte"},
        {"zarvok-sound-mixer", "zarvok-sound-mi"},
        {"aзвук-микшер", "aзвук-ми"},  // 2-byte letters: 15 bytes would end inside one
    };
    for (const Case& c : cases) {
        std::string seen;
        bool is_set = false;
        std::thread([&] {
            is_set = platform::set_current_thread_name(c.name);
            seen = current_thread_name();
        }).join();
        EXPECT_TRUE(is_set) << c.name;
        EXPECT_EQ(seen, c.kept);
    }
}

TEST(ThreadPriority, ChangesOnlyTheCallingThreadsNiceValue) {
    const int normal = platform::normal_thread_nice_value();
    const int mine_before = current_nice_value();
    int below = 0, above = 0;
    bool is_above_set = false;
    std::thread([&] {
        EXPECT_TRUE(platform::set_current_thread_priority(platform::ThreadPriority::below_normal));
        below = current_nice_value();
    }).join();
    std::thread([&] {
        is_above_set = platform::set_current_thread_priority(platform::ThreadPriority::above_normal);
        above = current_nice_value();
    }).join();
    EXPECT_EQ(below, std::min(normal + 5, 19));
    // Raising needs a privilege: either it worked, or the thread kept its nice value.
    EXPECT_EQ(above, is_above_set ? normal - 5 : mine_before);
    EXPECT_EQ(current_nice_value(), mine_before) << "other threads keep theirs";
}

}  // namespace
