// Crashes on purpose in a forked child and reads what the handler left: the "CallStack:" listing
// in the log and the dump file.
#include "base/errors/crash_dump.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/mman.h>
#include <sys/resource.h>
#include <thread>
#include <time.h>
#include <sys/wait.h>
#include <unistd.h>

#include "test_support/temp_home.hpp"

namespace {

namespace fs = std::filesystem;

// Makes a forked child install the crash handler and die in a chosen way, while the parent waits
// and then reads the log and the dump it left. Paths and the faulting page are set before the
// fork, so both processes agree on them. Hooks set in the child delay or hang the stack walk. The
// reader decodes the dump's fields in file order, so each must be taken or skipped before the
// next. The last two tests need no child.
struct Reader {
    const std::string& bytes;
    std::size_t at = 0;
    // Assembles size bytes, lowest first, and moves the cursor past them: 0B 00 00 00 gives 11.
    // The size must not exceed 8. On a truncated dump bytes.at throws instead of reading past the
    // end. The cast to unsigned char keeps a byte of 0x80 or more from spreading its sign over the
    // higher bits.
    std::uint64_t take(int size) {
        std::uint64_t value = 0;
        for (int i = 0; i < size; ++i) value |= std::uint64_t{static_cast<unsigned char>(bytes.at(at + i))} << (8 * i);
        at += static_cast<std::size_t>(size);
        return value;
    }
};

// Set before the fork, so the child inherits the mapping and the parent knows the address that the
// dump must name. After munmap it serves only as a number to compare.
void* g_fault_page = nullptr;

// Writing to a mapped page without access rights raises SIGSEGV with SEGV_ACCERR, the code the
// dump test expects; an unmapped address would give a different one. The volatile access keeps the
// store from being dropped.
[[gnu::noinline]] void touch_protected_page() { *static_cast<volatile int*>(g_fault_page) = 1; }

// Each level hands the next the address of one of its locals, so its frame must live on under
// the call: an optimiser may turn a plain "f(n - 1) + 1" into a loop, which leaves one frame.
[[gnu::noinline]] int recurse_then_crash(int depth, volatile int* caller_level) {
    volatile int level = depth;
    if (depth == 0) {
        touch_protected_page();
        return *caller_level;
    }
    return recurse_then_crash(depth - 1, &level) + 1;
}

// No level is the last one until the stack runs out (the bound is out of the compiler's sight).
volatile int g_levels_without_end = 1 << 30;

[[gnu::noinline]] int overflow_the_stack(int depth, volatile char* caller_frame) {
    // At least 512 bytes a level use up the child's 2 MiB limit within 4096 calls.
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    if (depth == g_levels_without_end) return caller_frame[0];
    // Reading frame after the call keeps this from becoming a tail call that reuses a single
    // frame.
    return overflow_the_stack(depth + 1, frame) + frame[0];
}

// pause returns once a signal handler has returned, so the loop is needed to keep the walk stuck
// until the time limit cuts it off.
void hang_forever() {
    for (;;) pause();
}

// The second thread spins on this, so it cannot crash before the first report has begun.
std::atomic<bool> g_second_may_crash{false};

// Runs inside the first thread's report: lets the second thread crash, and gives it a moment to.
void let_the_second_thread_crash() {
    g_second_may_crash = true;
    timespec moment{0, 200 * 1000 * 1000};
    nanosleep(&moment, nullptr);
}

// Abort, DeepStack and StackOverflow crash in their own branch of crash(); the others reach the
// page fault at its end, two of them after setting a hook.
enum class Crash { BadAccess, Abort, DeepStack, StackOverflow, HangingWalk, TwoThreads };

class CrashingChild : public ::testing::Test {
protected:
    // Runs a child that installs the handler and crashes; returns the signal that ended it.
    int crash(Crash kind) {
        g_fault_page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        const pid_t child = fork();
        if (child == 0) {
            // Only the child installs the handler, so the test runner keeps its own signal
            // handling.
            tolva::set_crash_report_paths(log.c_str(), dump.c_str());
            tolva::install_crash_handler();
            if (kind == Crash::Abort) std::abort();
            if (kind == Crash::DeepStack) {
                volatile int top = 0;
                recurse_then_crash(600, &top);
            }
            if (kind == Crash::StackOverflow) {
                // A small stack, so that it runs out soon whatever the shell's limit is.
                const rlimit stack{2 << 20, 2 << 20};
                // Linux checks this limit as the main stack grows, so lowering it works on the
                // running thread, and in the child alone.
                setrlimit(RLIMIT_STACK, &stack);
                volatile char top[1] = {0};
                overflow_the_stack(0, top);
            }
            if (kind == Crash::TwoThreads) {
                tolva::set_call_stack_hook_for_tests(&let_the_second_thread_crash);
                // Detached, because the main thread goes on to fault below and never joins it.
                std::thread([] {
                    while (!g_second_may_crash) std::this_thread::yield();
                    touch_protected_page();
                }).detach();
            }
            if (kind == Crash::HangingWalk) {
                // One second, which the expected log line gives as 1000 ms.
                tolva::set_call_stack_time_limit_for_tests(1);
                tolva::set_call_stack_hook_for_tests(&hang_forever);
            }
            touch_protected_page();
            // Reached only if nothing ended the child. _exit skips the exit handlers inherited
            // from the test runner, and crash() then returns 0, which is no signal's number.
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        munmap(g_fault_page, 4096);
        // A signal comes back as its positive number and an ordinary exit as the negated status,
        // so the two cannot be confused: exit status 3 would give -3.
        return WIFSIGNALED(status) ? WTERMSIG(status) : -WEXITSTATUS(status);
    }

    // Counts the listed frames by the ending of their lines, so a log with other lines in that
    // form would be miscounted.
    std::size_t frame_lines() const {
        const std::string text = test_support::read_file(log);
        std::size_t count = 0;
        for (std::size_t at = text.find("();\n"); at != std::string::npos; at = text.find("();\n", at + 1)) ++count;
        return count;
    }

    // Stands before log and dump because members are initialised in declaration order and both
    // paths are built from it.
    fs::path folder = test_support::current_home().root();
    std::string log = (folder / "game.log").string();
    std::string dump = (folder / "game.dmp").string();
};

TEST_F(CrashingChild, ABadAccessLeavesTheCallStackInTheLogAndStillEndsAsACrash) {
    test_support::write_file(log, "[] earlier entry\n");
    EXPECT_EQ(crash(Crash::BadAccess), SIGSEGV);
    const std::string text = test_support::read_file(log);
    // rfind from position 0 can match only at the start, which makes it a prefix test: the report
    // follows what the log already held.
    ASSERT_EQ(text.rfind("[] earlier entry\n\nCallStack:\n\n", 0), 0u) << text;
    EXPECT_GE(frame_lines(), 3u) << text;  // the faulting function, the test body, the runner...
    EXPECT_EQ(text.substr(text.size() - 5), "();\n\n") << "the last frame, then the closing line feed";
}

TEST_F(CrashingChild, AnAbortIsCaughtToo) {
    EXPECT_EQ(crash(Crash::Abort), SIGABRT);
    EXPECT_NE(test_support::read_file(log).find("CallStack:"), std::string::npos);
    EXPECT_TRUE(fs::exists(dump));
}

TEST_F(CrashingChild, AStackDeeperThan512FramesListsTheFirst512) {
    EXPECT_EQ(crash(Crash::DeepStack), SIGSEGV);
    // Depths 600 down to 0 make 601 recursion frames, enough to pass the cap on their own.
    EXPECT_EQ(frame_lines(), 512u) << test_support::read_file(log);
}

TEST_F(CrashingChild, AnOverflowedStackIsReportedFromTheAlternateStack) {
    EXPECT_EQ(crash(Crash::StackOverflow), SIGSEGV);
    const std::string text = test_support::read_file(log);
    EXPECT_EQ(text.rfind("\nCallStack:\n\n", 0), 0u) << text;
    EXPECT_EQ(frame_lines(), 512u) << text;
    EXPECT_TRUE(fs::exists(dump));
}

TEST_F(CrashingChild, AWalkThatHangsIsCutOffAndTheDumpIsStillWritten) {
    EXPECT_EQ(crash(Crash::HangingWalk), SIGSEGV);
    const std::string text = test_support::read_file(log);
    EXPECT_NE(text.find("\nCallStack - log timeout error ( 1000 ms )\n"), std::string::npos) << text;
    EXPECT_TRUE(fs::exists(dump));
}

TEST_F(CrashingChild, ASecondThreadCrashingMeanwhileWaitsForTheFirstReport) {
    EXPECT_EQ(crash(Crash::TwoThreads), SIGSEGV);
    const std::string text = test_support::read_file(log);
    // First and last match coincide when the heading appears once. They would also agree if it
    // were absent, which the frame count below rules out.
    EXPECT_EQ(text.find("CallStack:"), text.rfind("CallStack:")) << "one report: " << text;
    EXPECT_GE(frame_lines(), 3u) << text;
    EXPECT_TRUE(fs::exists(dump)) << "the first report was finished";
}

TEST_F(CrashingChild, TheDumpHoldsSignalRegistersStackAndModules) {
    test_support::write_file(dump, "the previous crash");
    ASSERT_EQ(crash(Crash::BadAccess), SIGSEGV);
    EXPECT_EQ(test_support::read_file(folder / "game.prev.dmp"), "the previous crash");
    const std::string bytes = test_support::read_file(dump);
    ASSERT_GT(bytes.size(), 64u);
    EXPECT_EQ(std::memcmp(bytes.data(), tolva::kCrashDumpMagic, 8), 0);
    Reader in{bytes, 8};
    EXPECT_EQ(in.take(4), tolva::kCrashDumpVersion);
    EXPECT_EQ(in.take(4), static_cast<std::uint64_t>(SIGSEGV));
    EXPECT_EQ(in.take(4), static_cast<std::uint64_t>(SEGV_ACCERR));
    EXPECT_EQ(in.take(8), reinterpret_cast<std::uint64_t>(g_fault_page));
    in.take(8);  // process and thread
    const std::uint64_t registers = in.take(4);
#if defined(__x86_64__)
    EXPECT_EQ(registers, 23u);
#endif
    // Registers take 8 bytes each. Their values are not checked, so the cursor jumps over them, as
    // it later does over the frames and the stack bytes.
    in.at += registers * 8;
    const std::uint64_t frames = in.take(4);
    EXPECT_GE(frames, 3u);
    in.at += frames * 8;
    EXPECT_NE(in.take(8), 0u) << "stack pointer";
    const std::uint64_t stack_bytes = in.take(4);
    EXPECT_GT(stack_bytes, 0u);
    in.at += stack_bytes;
    const std::uint64_t modules = in.take(4);
    EXPECT_GT(modules, 0u);
    bool saw_this_program = false;
    const std::string self = fs::canonical("/proc/self/exe").string();
    for (std::uint64_t i = 0; i < modules; ++i) {
        // Each initialiser is complete before the next begins, so start is read before end. As two
        // arguments of one call the order would be open.
        const std::uint64_t start = in.take(8), end = in.take(8);
        in.take(8);
        const std::size_t length = in.take(2);
        EXPECT_LT(start, end);
        // The path carries no terminator; the 2-byte length read before it says where it ends.
        saw_this_program |= bytes.substr(in.at, length) == self;
        in.at += length;
    }
    EXPECT_TRUE(saw_this_program);
    EXPECT_EQ(in.at, bytes.size()) << "nothing after the modules";
}

TEST(CrashDumpName, FollowsTheExecutableName) {
    struct Case {
        const char* path;
        const char* name;
    } cases[] = {
        {"/opt/zarvok/zarvok", "zarvok.dmp"},
        {"C:\\Games\\Zarvok\\Zarvok.exe", "Zarvok.dmp"},
        {"/opt/v1.2/game", "game.dmp"},  // a dot in a folder is no extension
        {"/opt/game.tar.gz", "game.tar.dmp"},
        {"", "minidump.dmp"},
    };
    // Slash and backslash both end a folder, and only the last dot of the file name starts the
    // extension, so game.tar.gz keeps game.tar. An empty path falls back to a fixed name.
    for (const Case& c : cases) EXPECT_EQ(tolva::crash_dump_name(c.path), c.name) << c.path;
}

TEST(CallStack, ListsTheCallingThreadWithoutACrash) {
    const std::string path = (test_support::current_home().root() / "stack.txt").string();
    const int fd = platform::create_for_writing(path.c_str());
    ASSERT_GE(fd, 0);
    int listed = 0;
    {
        platform::SignalSafeWriter out(fd);
        // The inner scope ends the writer while its descriptor is still open.
        listed = tolva::CallStack::write(out, nullptr);
    }
    platform::close_descriptor(fd);
    const std::string text = test_support::read_file(path);
    EXPECT_EQ(text.rfind("\nCallStack:\n\n", 0), 0u);
    EXPECT_GT(listed, 2);
}

}  // namespace
