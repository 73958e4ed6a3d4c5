// A connection to the X server that breaks under a call: a wait for an event, which Xlib would go on
// reading for ever, ends through the guard's way out; a call outside any guard simply fails; and
// nothing guarded is asked of the connection afterwards. Each case breaks a connection of its own
// (its socket shut down, as a server that ends does) in a death test's own process, since the loss
// is the process's for good. A question whose answer never comes is answered as none. The line the
// loss writes says whether the start fails or the program ends as on a logout.
// gtest before Xlib, whose macros (None, Bool) would reach gtest's own names.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>

#include "platform/sdl/x11_display_loss.hpp"
#include "platform/sdl/x11_window_check.hpp"

namespace {

using platform::sdl::unless_x_display_lost;
using platform::sdl::x_display_lost;

// A connection of the process's own to the test's virtual display, with the program's handlers of
// a broken connection, then broken.
::Display* broken_connection() {
    platform::sdl::install_x_display_loss_watch();
    ::Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "no display\n");
        std::exit(3);
    }
    platform::sdl::outlive_loss_of(display);
    shutdown(ConnectionNumber(display), SHUT_RDWR);
    return display;
}

Bool never_the_one(::Display*, XEvent*, XPointer) { return False; }

// Ends the death test's process: 0 when every check held, else the first that failed, named.
[[noreturn]] void end_with(const char* failed) {
    if (failed == nullptr) std::exit(0);
    std::fprintf(stderr, "failed: %s\n", failed);
    std::exit(1);
}

// A loop that never ends is the fault: the process is ended by the alarm then, which the death
// test sees as no exit with code 0.
constexpr unsigned kHangLimitS = 30;

enum class Where { inside_a_guard, outside_any_guard };

struct BreakCase {
    const char* name;
    Where where;
};
void PrintTo(const BreakCase& breaking, std::ostream* out) { *out << breaking.name; }

class BrokenConnectionDeathTest : public ::testing::TestWithParam<BreakCase> {
protected:
    void SetUp() override {
        if (const char* reason = std::getenv("ZARVOK_NO_VIRTUAL_DISPLAY")) GTEST_SKIP() << reason;
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
};

void break_and_go_on(Where where) {
    alarm(kHangLimitS);
    ::Display* display = broken_connection();
    if (where == Where::inside_a_guard) {
        XEvent event{};
        bool waited_to_the_end = false;
        // The same wait SDL makes for a window's unmap.
        const bool ran = unless_x_display_lost([&] {
            XIfEvent(display, &event, never_the_one, nullptr);
            waited_to_the_end = true;
        });
        if (ran) end_with("the guarded call was taken as done");
        if (waited_to_the_end) end_with("the wait ended as if an event had come");
    } else {
        // A round trip: it fails and returns, as it always did.
        XSync(display, False);
    }
    if (!x_display_lost()) end_with("the loss was not noted");
    bool asked_again = false;
    if (unless_x_display_lost([&] { asked_again = true; }) || asked_again) end_with("a later call was run");
    end_with(nullptr);
}

TEST_P(BrokenConnectionDeathTest, EndsTheCallAndAsksNothingMore) {
    EXPECT_EXIT(break_and_go_on(GetParam().where), ::testing::ExitedWithCode(0),
                "the connection to the X server was lost");
}

INSTANTIATE_TEST_SUITE_P(Where, BrokenConnectionDeathTest,
                         ::testing::Values(BreakCase{"WaitingForAnEventInsideAGuard", Where::inside_a_guard},
                                           BreakCase{"InARoundTripOutsideAnyGuard", Where::outside_any_guard}),
                         [](const ::testing::TestParamInfo<BreakCase>& info) { return std::string(info.param.name); });

// The line on the terminal says what follows the loss: before the game's window has shown, the
// start fails; from then on the program ends as on a logout.
struct MomentCase {
    const char* name;
    bool window_shown;
    const char* line;
};
void PrintTo(const MomentCase& moment, std::ostream* out) { *out << moment.name; }

class LossLineDeathTest : public ::testing::TestWithParam<MomentCase> {
protected:
    void SetUp() override {
        if (const char* reason = std::getenv("ZARVOK_NO_VIRTUAL_DISPLAY")) GTEST_SKIP() << reason;
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
};

TEST_P(LossLineDeathTest, SaysWhatFollows) {
    const MomentCase moment = GetParam();
    const auto lose = [&moment] {
        alarm(kHangLimitS);
        if (moment.window_shown) platform::sdl::note_game_window_shown();
        ::Display* display = broken_connection();
        XSync(display, False);
        end_with(x_display_lost() ? nullptr : "the loss was not noted");
    };
    EXPECT_EXIT(lose(), ::testing::ExitedWithCode(0),
                std::string("the connection to the X server was lost") + moment.line);
}

INSTANTIATE_TEST_SUITE_P(
    Moment, LossLineDeathTest,
    ::testing::Values(MomentCase{"BeforeTheWindowShowed", false,
                                 " before the program's window showed: the start fails, and nothing is saved"},
                      MomentCase{"OnceTheWindowShowed", true, ": the program ends as on a logout"}),
    [](const ::testing::TestParamInfo<MomentCase>& info) { return std::string(info.param.name); });

// The stack below the caller, filled with a byte that is no answer, so that an answer read from
// memory nobody wrote cannot pass by being zero.
[[gnu::noinline]] void paint_the_stack() {
    volatile unsigned char paint[16384];
    for (unsigned char& byte : const_cast<unsigned char(&)[16384]>(paint)) byte = 0x20;
}

// The input extension asked of a connection that breaks before the answer comes: whatever Xlib
// hands back, over a stack that holds no zero, the answer is 0, and the loss is noted.
TEST(BrokenConnectionQuestionDeathTest, TheInputExtensionAskedOfABrokenConnectionIsNone) {
    if (const char* reason = std::getenv("ZARVOK_NO_VIRTUAL_DISPLAY")) GTEST_SKIP() << reason;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto ask = [] {
        alarm(kHangLimitS);
        ::Display* display = broken_connection();
        paint_the_stack();
        const int opcode = platform::sdl::x11_input_extension_opcode_on(display);
        if (!x_display_lost()) end_with("the loss was not noted");
        if (opcode != 0) {
            std::fprintf(stderr, "opcode %d\n", opcode);
            end_with("an opcode came of no answer");
        }
        end_with(nullptr);
    };
    EXPECT_EXIT(ask(), ::testing::ExitedWithCode(0), "the connection to the X server was lost");
}

// Guarded calls nest: the innermost one is left, and the one round it sees the loss when its own
// call goes on.
TEST(BrokenConnectionNestingDeathTest, TheInnermostGuardIsLeftAndTheOuterOneSeesTheLoss) {
    if (const char* reason = std::getenv("ZARVOK_NO_VIRTUAL_DISPLAY")) GTEST_SKIP() << reason;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto nest = [] {
        alarm(kHangLimitS);
        ::Display* display = broken_connection();
        bool inner = true, after_inner = false;
        const bool outer = unless_x_display_lost([&] {
            inner = unless_x_display_lost([&] {
                XEvent event{};
                XIfEvent(display, &event, never_the_one, nullptr);
            });
            after_inner = true;
        });
        if (inner) end_with("the inner call was taken as done");
        if (!after_inner) end_with("the outer call was left too");
        if (outer) end_with("the outer call was taken as done");
        end_with(nullptr);
    };
    EXPECT_EXIT(nest(), ::testing::ExitedWithCode(0), "the connection to the X server was lost");
}

}  // namespace
