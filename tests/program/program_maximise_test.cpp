// The window's maximise box under a window manager that frames windows (openbox): offered only when the player's settings allow it ("AllowMaximize"), and then a maximise
// (the box, or a double click on the title bar) switches the game to full screen, which the next
// start keeps.
#include <string>

#include "framing_window_manager.hpp"
#include "platform/registry_store.hpp"
#include "started_program.hpp"

namespace {

using namespace program_test;
using std::chrono::seconds;

struct MaximiseCase {
    const char* name;
    std::optional<bool> allow_setting;  // nothing: the settings file does not name it
    bool offered;
};

class ProgramMaximise : public StartedProgramTest {
protected:
    // What the window manager offers the program's window once it has said, within a minute.
    std::optional<bool> OffersMaximise(const WindowPlace& window) {
        const auto end = std::chrono::steady_clock::now() + seconds(60);
        while (std::chrono::steady_clock::now() < end) {
            if (const std::optional<bool> offered = x.offers_maximise(window)) return offered;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return std::nullopt;
    }
    // Whether the program's window covers the screen in full screen within a minute; a window
    // maximised on its way there is as wide, but not full screen.
    bool ComesFullScreen() {
        const auto end = std::chrono::steady_clock::now() + seconds(60);
        while (std::chrono::steady_clock::now() < end) {
            const std::optional<WindowPlace> window = x.window_of(program->Pid());
            if (window && std::pair(window->width, window->height) == x.screen_size() && x.full_screen_state(*window)) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
};

TEST_F(ProgramMaximise, TheBoxIsOfferedOnlyWhenAllowedAndAMaximiseSwitchesToFullScreen) {
    const FramingWindowManager manager(x);
    ASSERT_TRUE(manager.failure().empty()) << manager.failure();
    const MaximiseCase cases[] = {
        {"by default", std::nullopt, false},
        {"switched off", false, false},
        {"switched on", true, true},
    };
    for (const MaximiseCase& row : cases) {
        SCOPED_TRACE(row.name);
        if (row.allow_setting) {
            platform::RegistryStore registry(platform::default_registry_path());
            ASSERT_TRUE(registry.set_dword("SOFTWARE\\Tolvarin\\Zarvok", "AllowMaximize", *row.allow_setting ? 1 : 0));
        }
        Start({.full_screen = false});
        ASSERT_TRUE(ComesUp({}, seconds(120)));
        const WindowPlace window = WindowOfWidth(kPlayfieldWidth);
        ASSERT_NE(window.window, 0u);
        EXPECT_EQ(x.asks_for_maximise(window), row.offered) << "the window's own hints to its frame";
        EXPECT_EQ(OffersMaximise(window), row.offered);
        if (row.offered) {
            x.maximise(window);
            EXPECT_TRUE(ComesFullScreen()) << "the maximise did not switch to full screen\n" << ReadIfThere(terminal);
        }
        End();
        if (HasFatalFailure()) return;
        EXPECT_EQ(StoredFullScreen(), row.offered) << "the mode the player switched to is kept";
    }
}

}  // namespace
