// The real program started beside a window manager that loses map requests, as one that is still
// starting when the game starts may: the window whose first request was lost comes all the same
// and the game runs and ends as usual; a start whose window never comes ends on a logout's, a
// kill's or Ctrl+C's request, and its lock is free for the next start.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "started_program.hpp"
#include "test_support/map_request_window_manager.hpp"

namespace {

using namespace program_test;
using test_support::MapRequestWindowManager;

// Polls until the window manager has held `count` map requests; false after a minute.
bool WaitForMapRequests(const MapRequestWindowManager& manager, int count) {
    for (int i = 0; i < 600 && manager.map_requests_seen() < count; ++i) std::this_thread::sleep_for(100ms);
    return manager.map_requests_seen() >= count;
}

class StartBesideALosingWindowManager : public StartedProgramTest {};

TEST_F(StartBesideALosingWindowManager, AWindowWhoseFirstMapRequestWasLostComesAndTheGameRuns) {
    MapRequestWindowManager manager(1);
    ASSERT_TRUE(manager.running()) << "another window manager holds the display's requests";
    Start(ScreenSettings{});
    PassToTheNewPlayerDialog();
    if (HasFatalFailure()) return;
    // The program asked again: the first request was lost.
    EXPECT_GE(manager.map_requests_seen(), 2);
    ExpectASignalToEndItAsTheCloseDoes(*program, SIGTERM, terminal);
}

class StartWhoseWindowNeverComes : public StartedProgramTest, public ::testing::WithParamInterface<int> {};

TEST_P(StartWhoseWindowNeverComes, EndsOnATerminationSignalAndLeavesTheLockFree) {
    {
        MapRequestWindowManager manager(MapRequestWindowManager::kEveryRequest);
        ASSERT_TRUE(manager.running()) << "another window manager holds the display's requests";
        Start(ScreenSettings{});
        // The program waits for its window now.
        ASSERT_TRUE(WaitForMapRequests(manager, 1)) << ReadIfThere(terminal);
        std::this_thread::sleep_for(500ms);
        // Within a second or two; the helper's limit is for a loaded machine and a Debug build.
        ExpectASignalToEndItAsTheCloseDoes(*program, GetParam(), terminal);
        if (HasFatalFailure()) return;
        EXPECT_TRUE(IsLockFree());
    }
    // With the window manager gone, the next start runs: its window comes.
    Start(ScreenSettings{});
    PassToTheNewPlayerDialog();
    if (HasFatalFailure()) return;
    End();
}

INSTANTIATE_TEST_SUITE_P(Program, StartWhoseWindowNeverComes, ::testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGTERM  ? "Term"
                                                : info.param == SIGHUP ? "Hup"
                                                                       : "Int");
                         });

}  // namespace
