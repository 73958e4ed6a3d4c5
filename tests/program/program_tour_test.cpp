// The real program with its generated data on the virtual display, toured as a player walks it:
// every screen is recognised from what the X server shows of the window (the screen's own picture
// from the data), kept as a PNG screenshot in the test output folder (program-tour/), and reached
// by input injected through the X server. The run ends through the close confirmation, and the
// user configuration and profiles it wrote load again.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/profiles.hpp"
#include "lyra/key_value_file.hpp"
#include "platform/paths.hpp"
#include "program_process.hpp"
#include "screen_pictures.hpp"
#include "x_session.hpp"

namespace {

using namespace program_test;

// How a screen is recognised: its picture from the data where the window shows it. A full screen
// is also the likest of all full screens, since backgrounds of one skin look much alike.
struct ScreenLook {
    std::string name;
    Picture picture;
    int left = 0, top = 0;
    bool full = true;
};

constexpr int kPlayfieldWidth = 800;
constexpr int kPlayfieldHeight = 600;

class ProgramTour : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* reason = std::getenv("ZARVOK_NO_VIRTUAL_DISPLAY")) {
            GTEST_SKIP() << reason << ": the program needs a virtual X display";
        }
        ASSERT_TRUE(x.unusable_reason().empty()) << x.unusable_reason();
        logo = FullScreen("logo", data_picture_file("data/gui/logo/splash2.png"));
        loading = FullScreen("loading", data_picture("menu/loading/background"));
        confirm_close = Dialog("confirm-close", data_picture("menu/dialogs/small/background"));
        for (const ScreenLook* look : {&logo, &loading, &confirm_close}) {
            ASSERT_FALSE(look->picture.empty()) << "no picture of " << look->name << " in the data";
        }
        full_screens = {&logo, &loading};
        folder = output_folder() / "program-tour" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    static ScreenLook FullScreen(const std::string& name, Picture picture) { return {name, std::move(picture), 0, 0, true}; }
    // Dialogs are centred on the playfield.
    static ScreenLook Dialog(const std::string& name, Picture picture) {
        const int left = (kPlayfieldWidth - picture.width) / 2;
        const int top = (kPlayfieldHeight - picture.height) / 2;
        return {name, std::move(picture), left, top, false};
    }

    void Start() {
        program = std::make_unique<ProgramProcess>(std::vector<std::string>{}, terminal);
    }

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

    // Waits until the window shows the screen, keeps that screenshot as the next numbered PNG and
    // says whether it came; the likeness reached is in the failure message when it did not.
    bool WaitFor(const ScreenLook& look, std::chrono::seconds limit, double threshold = 0.8) {
        const auto end = std::chrono::steady_clock::now() + limit;
        double best = 0.0;
        Picture last;
        while (std::chrono::steady_clock::now() < end) {
            const std::optional<WindowPlace> place = x.window_of(program->Pid());
            if (place) {
                Picture shot = x.picture(*place);
                if (!shot.empty()) {
                    const double alike = likeness(shot, look.picture, look.left, look.top);
                    best = std::max(best, alike);
                    bool likest = true;
                    if (look.full) {
                        for (const ScreenLook* other : full_screens) {
                            if (other != &look && likeness(shot, other->picture, other->left, other->top) >= alike) {
                                likest = false;
                            }
                        }
                    }
                    if (alike >= threshold && likest) {
                        Keep(shot, look.name);
                        return true;
                    }
                    last = std::move(shot);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
        if (!last.empty()) Keep(last, look.name + "-not-reached");
        ADD_FAILURE() << look.name << " did not show within " << limit.count() << " s (likeness at best " << best
                      << ")\n"
                      << ReadIfThere(terminal);
        return false;
    }

    void Keep(const Picture& shot, const std::string& name) {
        char number[8];
        std::snprintf(number, sizeof number, "%02d-", ++shots);
        const std::filesystem::path path = folder / (number + name + ".png");
        EXPECT_TRUE(write_png(shot, path)) << path;
    }

    // The program ended by itself within the limit, with exit code 0.
    void ExpectEndedWithZero(std::chrono::seconds limit) {
        const std::optional<int> status = program->WaitForEnd(limit);
        ASSERT_TRUE(status.has_value()) << "still running\n" << ReadIfThere(terminal);
        ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status) << "\n" << ReadIfThere(terminal);
        EXPECT_EQ(WEXITSTATUS(*status), 0) << ReadIfThere(terminal);
    }

    // What the run wrote loads again: the user configuration with its screen, sound and music
    // values, and the profiles without damage (a damaged file would be kept aside as ".bak").
    void ExpectTheWrittenFilesLoadAgain(unsigned players) {
        const std::string config = platform::user_config_folder() + "Orbix_user.cfg.xml";
        const tolva::lyra::KeyValueFile user(config);
        ASSERT_TRUE(user.loaded()) << config << ": " << user.last_error();
        for (const char* key : {"screen/@full_screen", "screen/@acceleration_3d", "screen/@custom_cursors",
                                "sound/@volume", "music/@volume"}) {
            EXPECT_NE(user.find(key), nullptr) << key << " in " << ReadIfThere(config);
        }
        const std::string profiles_file = platform::user_data_folder() + "saves/profiles.dat";
        ASSERT_TRUE(std::filesystem::exists(profiles_file));
        tolva::orx::core::Profiles profiles;
        profiles.set_file(profiles_file.c_str());
        EXPECT_EQ(profiles.size(), players);
        EXPECT_FALSE(std::filesystem::exists(profiles_file + ".bak")) << "the profiles file was damaged";
    }

    XSession x;
    std::unique_ptr<ProgramProcess> program;
    fs::path terminal = test_support::current_home().root() / "terminal.txt";
    fs::path folder;
    int shots = 0;
    ScreenLook logo, loading, confirm_close;
    std::vector<const ScreenLook*> full_screens;
};

TEST_F(ProgramTour, FromTheLogoThroughLoading) {
    Start();
    ASSERT_TRUE(WaitFor(logo, std::chrono::seconds(120), 0.9));
    // A click ends the logos, as a player's does.
    const WindowPlace window = Window();
    EXPECT_EQ(window.width, kPlayfieldWidth) << "the picture fits the window the system really shows";
    EXPECT_EQ(window.height, kPlayfieldHeight);
    x.click(window, kPlayfieldWidth / 2, kPlayfieldHeight / 2);
    ASSERT_TRUE(WaitFor(loading, std::chrono::seconds(60)));
    // Nothing follows loading yet: the stack empties and the program ends by itself.
    ExpectEndedWithZero(std::chrono::seconds(120));
    ExpectTheWrittenFilesLoadAgain(0);
}

}  // namespace
