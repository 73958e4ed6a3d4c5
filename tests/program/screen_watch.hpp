// Watching the real program's window on the virtual display: the display checked before a test
// starts the program, the window found, screens recognised from the data's pictures as they show,
// and the screenshots kept as numbered PNG files in a test output folder.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "program_process.hpp"
#include "screen_pictures.hpp"
#include "x_session.hpp"

namespace program_test {

// Skips the test where no virtual display is wanted, and fails it when the X server cannot serve
// the program. The caller returns when the test was skipped or failed here.
inline void RequireVirtualDisplay(const XSession& x) {
    if (const char* reason = std::getenv("ZARVOK_NO_VIRTUAL_DISPLAY")) {
        GTEST_SKIP() << reason << ": the program needs a virtual X display";
    }
    ASSERT_TRUE(x.unusable_reason().empty()) << x.unusable_reason();
}

// How a screen is recognised: its picture from the data where the window shows it. A full screen
// is also the likest of all full screens, since backgrounds of one skin look much alike.
struct ScreenLook {
    std::string name;
    Picture picture;
    int left = 0, top = 0;
    bool full = true;
    // The likeness that recognises it, where it must be higher than the wait's (a logo that fades).
    double threshold = 0.0;
};

// A screen over another is recognised by the frame of its picture, which its controls leave free.
constexpr int kDialogFrame = 10;

// A screen over another, where the skin places its node.
inline ScreenLook Modal(const std::string& name, const std::string& node, Picture picture) {
    const PlayfieldRect place = skin_screen(node);
    return {name, std::move(picture), place.left, place.top, false};
}

// A test of the started program, which it watches through its window.
class ScreenWatchTest : public ::testing::Test {
protected:
    void SetUp() override { RequireVirtualDisplay(x); }

    // The program's window as it is now; the test fails when it has none within the limit.
    WindowPlace Window(std::chrono::seconds limit = std::chrono::seconds(60)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (const std::optional<WindowPlace> place = x.window_of(program->Pid())) return *place;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ADD_FAILURE() << "the program shows no window\n" << ReadIfThere(terminal);
        return {};
    }

    // What the window shows now; empty while there is no window or no picture of it.
    virtual Picture Shot() {
        const std::optional<WindowPlace> place = x.window_of(program->Pid());
        return place ? x.picture(*place) : Picture{};
    }

    // Waits until the window shows the screen, keeps that screenshot as the next numbered PNG and
    // says whether it came; the likeness reached is in the failure message when it did not.
    bool WaitFor(const ScreenLook& look, std::chrono::seconds limit, double threshold = 0.6) {
        return WaitForAny({&look}, limit, threshold) != nullptr;
    }
    // The same for the first of several screens to show: that one, or null when none came.
    const ScreenLook* WaitForAny(const std::vector<const ScreenLook*>& looks, std::chrono::seconds limit,
                                 double threshold = 0.6) {
        const auto end = std::chrono::steady_clock::now() + limit;
        std::vector<double> best(looks.size(), 0.0);
        Picture last;
        while (std::chrono::steady_clock::now() < end) {
            Picture shot = Shot();
            if (!shot.empty()) {
                for (std::size_t i = 0; i < looks.size(); ++i) {
                    if (Shows(shot, *looks[i], std::max(threshold, looks[i]->threshold), best[i])) {
                        Keep(shot, looks[i]->name);
                        return looks[i];
                    }
                }
                last = std::move(shot);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
        std::ostringstream names, likeness_reached;
        for (std::size_t i = 0; i < looks.size(); ++i) {
            names << (i == 0 ? "" : " or ") << looks[i]->name;
            likeness_reached << (i == 0 ? "" : ", ") << best[i];
        }
        if (!last.empty()) Keep(last, looks.front()->name + "-not-reached");
        ADD_FAILURE() << names.str() << " did not show within " << limit.count() << " s (likeness at best "
                      << likeness_reached.str() << ")\n"
                      << ReadIfThere(terminal);
        return nullptr;
    }
    // Through the logos to the first of the screens after them, which it returns (null when none
    // came). A click ends a logo, as a player's does; on a loaded machine the logos may come and go
    // between two looks, so a screen after them showing first passes them too. The click waits
    // `pause` after the logo shows.
    const ScreenLook* PassTheLogos(const ScreenLook& logo, const std::vector<const ScreenLook*>& after,
                                   std::chrono::seconds limit, std::chrono::milliseconds pause = {}) {
        std::vector<const ScreenLook*> first{&logo};
        first.insert(first.end(), after.begin(), after.end());
        const ScreenLook* seen = WaitForAny(first, limit);
        if (seen != &logo) return seen;
        std::this_thread::sleep_for(pause);
        const WindowPlace window = Window();
        x.click(window, window.width / 2, window.height / 2);
        return WaitForAny(after, limit);
    }

    // Whether the shot shows the screen: alike enough and, for a full screen, likest of all full
    // screens. `best` keeps the highest likeness seen.
    bool Shows(const Picture& shot, const ScreenLook& look, double threshold, double& best) const {
        const double alike = likeness(shot, look.picture, look.left, look.top, look.full ? 0 : kDialogFrame);
        best = std::max(best, alike);
        if (alike < threshold) return false;
        if (!look.full) return true;
        for (const ScreenLook* other : full_screens) {
            if (other != &look && likeness(shot, other->picture, other->left, other->top) >= alike) return false;
        }
        return true;
    }

    // Keeps the shot as the next numbered PNG of the folder, after the prefix.
    void Keep(const Picture& shot, const std::string& name) {
        char number[16];
        std::snprintf(number, sizeof number, "%02d-", ++shots);
        const std::filesystem::path path = folder / (shot_prefix + number + name + ".png");
        EXPECT_TRUE(write_png(shot, path)) << path;
    }

    // The program ended by itself within the limit, with exit code 0.
    void ExpectEndedWithZero(std::chrono::seconds limit) {
        const std::optional<int> status = program->WaitForEnd(limit);
        ASSERT_TRUE(status.has_value()) << "still running\n" << ReadIfThere(terminal);
        ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status) << "\n"
                                        << ReadIfThere(terminal);
        EXPECT_EQ(WEXITSTATUS(*status), 0) << ReadIfThere(terminal);
    }

    XSession x;
    std::unique_ptr<ProgramProcess> program;
    fs::path terminal = test_support::current_home().root() / "terminal.txt";
    std::filesystem::path folder;
    std::string shot_prefix;
    int shots = 0;
    // The full screens a full screen's look must be likest of.
    std::vector<const ScreenLook*> full_screens;
};

}  // namespace program_test
