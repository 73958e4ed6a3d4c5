// The real program started on a fresh per-user folder with the user settings a test chooses, and
// walked to the first screen a new player meets: the logos clicked away, the loading passed, the
// new-player dialog over the main menu. What the window shows is read as the 800 x 600 playfield
// whether the window shows it as it is or scaled up to a larger full screen of the same shape.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/profile.hpp"
#include "core/profiles.hpp"
#include "lyra/key_value_file.hpp"
#include "platform/paths.hpp"
#include "program_process.hpp"
#include "screen_pictures.hpp"
#include "screen_watch.hpp"
#include "test_support/fake_window_manager.hpp"
#include "x_session.hpp"

namespace program_test {

constexpr int kPlayfieldWidth = 800;
constexpr int kPlayfieldHeight = 600;

// The user configuration's screen settings, written before the program starts.
struct ScreenSettings {
    bool full_screen = false;
    bool acceleration_3d = true;
    bool custom_cursors = false;
};

inline void WriteScreenSettings(const ScreenSettings& settings) {
    auto flag = [](bool on) { return on ? "true" : "false"; };
    test_support::write_file(platform::user_config_folder() + "Orbix_user.cfg.xml",
                             std::string("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<root>\r\n  <screen\r\n") +
                                 "    full_screen=\"" + flag(settings.full_screen) + "\"\r\n" +
                                 "    acceleration_3d=\"" + flag(settings.acceleration_3d) + "\"\r\n" +
                                 "    custom_cursors=\"" + flag(settings.custom_cursors) + "\"/>\r\n</root>\r\n");
}

// Full screen as the user configuration stores it; nothing when it holds no such value.
inline std::optional<bool> StoredFullScreen() {
    const tolva::lyra::KeyValueFile user(platform::user_config_folder() + "Orbix_user.cfg.xml");
    const tolva::lyra::ConfigAttribute* full_screen = user.find("screen/@full_screen");
    if (full_screen == nullptr) return std::nullopt;
    return full_screen->as_bool();
}

// The window's pixel that shows a playfield pixel: itself in an 800 x 600 window, else the middle
// of the span the scaled-up pixel covers.
inline int WindowPixel(int playfield, int playfield_side, int window_side) {
    return static_cast<int>((2LL * playfield + 1) * window_side / (2LL * playfield_side));
}

// The playfield as the window shows it; empty when the shot is empty.
inline Picture PlayfieldOf(const Picture& shot) {
    if (shot.empty() || (shot.width == kPlayfieldWidth && shot.height == kPlayfieldHeight)) return shot;
    Picture playfield;
    playfield.width = kPlayfieldWidth;
    playfield.height = kPlayfieldHeight;
    playfield.rgb.resize(static_cast<std::size_t>(kPlayfieldWidth) * kPlayfieldHeight);
    for (int y = 0; y < kPlayfieldHeight; ++y) {
        for (int x = 0; x < kPlayfieldWidth; ++x) {
            playfield.rgb[static_cast<std::size_t>(y) * kPlayfieldWidth + x] =
                shot.at(WindowPixel(x, kPlayfieldWidth, shot.width), WindowPixel(y, kPlayfieldHeight, shot.height));
        }
    }
    return playfield;
}

// The players in the players' file, in name order.
inline std::vector<std::string> PlayersInTheFile() {
    tolva::orx::core::Profiles profiles;
    profiles.set_file((platform::user_data_folder() + "saves/profiles.dat").c_str());
    std::vector<std::string> names;
    for (unsigned i = 0; i < profiles.size(); ++i) names.push_back(profiles.at(i)->name());
    std::sort(names.begin(), names.end());
    return names;
}

// The full screens a first player passes from the main menu into the first stage.
struct FirstStageRoad {
    ScreenLook main_menu{"main-menu", data_picture("menu/main/background")};
    ScreenLook campaign{"campaign-map", data_picture("menu/campaign/background")};
    ScreenLook help{"help", data_picture("menu/help/background")};
    // The first stage's playfield, drawn at the background shift.
    ScreenLook playfield{"playfield-1-1", data_picture_file("data/gui/backgrounds/level01_1.png"), 14, 10};

    std::vector<const ScreenLook*> full_screens() const { return {&main_menu, &campaign, &help, &playfield}; }
};

class StartedProgramTest : public ScreenWatchTest {
protected:
    void SetUp() override {
        ScreenWatchTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(test->test_suite_name()) + "." + test->name();
        for (char& letter : name) {
            if (letter == '/') letter = '-';
        }
        folder = output_folder() / "program-shots" / name;
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    void Start(const ScreenSettings& settings) {
        WriteScreenSettings(settings);
        program = std::make_unique<ProgramProcess>(std::vector<std::string>{}, terminal);
    }

    // Where the pointer goes in the window for a playfield point: the first window pixel that the
    // system's mouse mapping (window pixels scaled down, rounded down) takes to that point.
    static std::pair<int, int> InWindow(const WindowPlace& window, int x, int y) {
        auto first = [](int playfield, int playfield_side, int window_side) {
            return static_cast<int>((static_cast<long long>(playfield) * window_side + playfield_side - 1) / playfield_side);
        };
        return {first(x, kPlayfieldWidth, window.width), first(y, kPlayfieldHeight, window.height)};
    }
    Picture Playfield() { return PlayfieldOf(x.picture(Window())); }

    // A click in the middle of a control of the screen on top, where the skin puts it.
    void Press(const std::string& screen, const std::string& control) {
        const PlayfieldRect place = skin_control(screen, control);
        ASSERT_GT(place.width, 0) << screen << "/" << control << " is not in the skin";
        const auto [px, py] = InWindow(Window(), place.centre_x(), place.centre_y());
        // The pointer rests on the control first, as a player's hand does before the click.
        x.move_pointer(Window(), px, py);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        x.click(Window(), px, py);
    }

    // The debug keys' video statistics, in a box of the engine's own over the game's window: the
    // box's place, or none when it did not come (the keys are tried again, as a loaded machine may
    // take a chord while the window has not the focus yet).
    std::optional<WindowPlace> OpenTheVideoStatsBox() {
        std::optional<WindowPlace> box;
        for (int i = 0; i < 10 && !box && !program->WaitForEnd(std::chrono::seconds(0)); ++i) {
            x.focus(Window());
            x.chord({"Control_L", "Alt_L", "d"});
            x.key("F8");
            for (int look = 0; look < 50 && !box; ++look) {
                box = x.window_titled("Video Stats");
                if (!box) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
        return box;
    }

    // The screens are recognised in the playfield, whatever the window's size.
    Picture Shot() override { return Playfield(); }

    // The first logo, recognised only once it has faded in.
    static ScreenLook FirstLogo() {
        ScreenLook logo{"logo", data_picture_file("data/gui/logo/splash2.png")};
        logo.threshold = 0.9;
        return logo;
    }

    // Whether the program came up within the limit: its first logo showed or, since the logos go
    // on by themselves and a loaded machine may show one between two looks, a screen after them.
    bool ComesUp(const std::vector<const ScreenLook*>& after, std::chrono::seconds limit) {
        const ScreenLook logo = FirstLogo();
        std::vector<const ScreenLook*> first{&logo};
        first.insert(first.end(), after.begin(), after.end());
        return WaitForAny(first, limit) != nullptr;
    }

    // The logos (a click ends one), the loading, then the new-player dialog of a first start.
    void PassToTheNewPlayerDialog() {
        using std::chrono::seconds;
        const ScreenLook new_player = Modal("new-player", "new-player", data_picture("menu/new-player/background"));
        ASSERT_NE(PassTheLogos(FirstLogo(), {&new_player}, seconds(120)), nullptr);
        const WindowPlace window = Window();
        ASSERT_EQ(window.width * kPlayfieldHeight, window.height * kPlayfieldWidth) << "the window has the playfield's shape";
    }

    // Past the logos and a first player's name to the main menu, which `main_menu` recognises.
    void ToTheMainMenu(const ScreenLook& main_menu, const std::string& player) {
        PassToTheNewPlayerDialog();
        if (HasFatalFailure()) return;
        x.type(player);
        x.key("Return");
        ASSERT_TRUE(WaitFor(main_menu, std::chrono::seconds(60)));
    }

    // From the main menu through the campaign map and a first start's help into the first stage.
    void IntoTheFirstStage(const FirstStageRoad& road) {
        Press("main", "play");
        ASSERT_TRUE(WaitFor(road.campaign, std::chrono::seconds(60)));
        Press("campaign", "start");
        ASSERT_TRUE(WaitFor(road.help, std::chrono::seconds(30)));
        Press("help", "ok");
        ASSERT_TRUE(WaitFor(road.playfield, std::chrono::seconds(60)));
    }

    // The program's window once it is as wide as asked (a switch of screen mode makes a new one);
    // the test fails when none is within a minute.
    WindowPlace WindowOfWidth(int width) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        std::optional<WindowPlace> place;
        while (std::chrono::steady_clock::now() < end) {
            place = x.window_of(program->Pid());
            if (place && place->width == width) return *place;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        Keep(Playfield(), "not-" + std::to_string(width) + "-wide");
        ADD_FAILURE() << "no window " << width << " pixels wide (" << (place ? place->width : 0) << " shown)\n"
                      << ReadIfThere(terminal);
        return {};
    }

    // A second start, which asks the running copy to bring its window to the front and ends; the
    // test fails when it still runs after two minutes.
    void StartASecondCopy(const std::string& startup_id = "") {
        const fs::path second_terminal = test_support::current_home().root() / "second-terminal.txt";
        // As a launcher hands its start-up id to the program it starts.
        if (!startup_id.empty()) setenv("DESKTOP_STARTUP_ID", startup_id.c_str(), 1);
        ProgramProcess second(std::vector<std::string>{}, second_terminal);
        unsetenv("DESKTOP_STARTUP_ID");
        const std::optional<int> status = second.WaitForEnd(std::chrono::seconds(120));
        ASSERT_TRUE(status.has_value()) << "the second start still runs\n" << ReadIfThere(second_terminal);
    }

    // Ends the program as a logout does, and expects it gone with exit code 0.
    void End() {
        if (program == nullptr) return;
        kill(program->Pid(), SIGTERM);
        const std::optional<int> status = program->WaitForEnd(std::chrono::seconds(60));
        ASSERT_TRUE(status.has_value()) << "still running\n" << ReadIfThere(terminal);
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << ReadIfThere(terminal);
    }
};

// A test that goes from the main menu into the first stage, and knows the stage's Pause box.
class FirstStageTest : public StartedProgramTest {
protected:
    void SetUp() override {
        StartedProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        pause = Modal("pause", "game-pause", data_dialog_picture("game-pause"));
        full_screens = road.full_screens();
        for (const ScreenLook* look : full_screens) {
            ASSERT_FALSE(look->picture.empty()) << "no picture of " << look->name << " in the data";
        }
        ASSERT_FALSE(pause.picture.empty());
    }

    const FirstStageRoad road;
    ScreenLook pause;
};

// The program started under a window manager that grants full screen, as a player's desktop has.
class StartedUnderAWindowManagerTest : public StartedProgramTest {
protected:
    void SetUp() override {
        if (std::getenv("ZARVOK_NO_VIRTUAL_DISPLAY") == nullptr) {
            manager = std::make_unique<test_support::FakeWindowManager>(test_support::FakeWindowManager::Answer::grant);
        }
        StartedProgramTest::SetUp();
    }
    void TearDown() override {
        program.reset();
        manager.reset();
    }

    std::unique_ptr<test_support::FakeWindowManager> manager;
};

}  // namespace program_test
