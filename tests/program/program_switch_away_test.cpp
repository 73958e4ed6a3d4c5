// The full-screen game switched away from with Alt+Tab under a window manager (openbox and icewm,
// on a 1024 x 768 screen) steps aside: the window switched to shows on the screen and
// takes the key typed next, at the main menu and in a stage, which pauses. Brought back by Alt+Tab,
// by a click on its task-bar entry or by a second start, the game shows its whole picture again,
// the stage still paused. Under a window manager that keeps windows from taking the focus from
// the one the player works in (metacity), a second start brings the game back with the keyboard,
// switched away from or minimised: the window manager names it the active window, and the key
// typed next reaches it and not the other window. The other window is another program's, one
// colour that nothing of the game shows, which records the keys it is sent.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framing_window_manager.hpp"
#include "other_window.hpp"
#include "platform/registry_store.hpp"
#include "started_program.hpp"

namespace {

using namespace program_test;
using std::chrono::seconds;

constexpr std::uint32_t kOtherColour = 0xFF00FF;
// What of the other window's place on the screen shows it when it is in front: all of it, but
// for the pointer drawn over it.
constexpr double kOtherShown = 0.98;
// What of the game's picture may still show the other window once the game is back: nothing but
// stray pixels; a window not painted again keeps what lay over it.
constexpr double kMostOtherLeft = 0.001;
// The share of the picture that may show black where it did not before: a stage's balls move on.
constexpr double kMostBlackened = 0.02;

// The part of a picture of the screen where the window's client area lies.
Picture PartOf(const Picture& screen, const WindowPlace& place) {
    Picture part;
    if (screen.empty()) return part;
    part.width = place.width;
    part.height = place.height;
    for (int y = place.top; y < place.top + place.height; ++y) {
        for (int x = place.left; x < place.left + place.width; ++x) {
            const bool inside = x >= 0 && y >= 0 && x < screen.width && y < screen.height;
            part.rgb.push_back(inside ? screen.at(x, y) : 0u);
        }
    }
    return part;
}

// Whether `holds` comes true within the limit, looked at every 50 ms.
template <typename Holds>
bool Within(seconds limit, Holds holds) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (holds()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return holds();
}

class SwitchedAwayFullScreen : public FirstStageTest, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        FirstStageTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        game_menu = Modal("in-game-menu", "game-break", data_dialog_picture("game-break"));
    }
    void TearDown() override {
        program.reset();
        other.reset();
        manager.reset();
    }

    // The full-screen game at the main menu under the window manager the row names, and the other
    // program's window beside it.
    void StartFullScreenBesideTheOtherWindow(const std::string& player) {
        manager = std::make_unique<FramingWindowManager>(x, GetParam());
        ASSERT_TRUE(manager->failure().empty()) << manager->failure();
        Start({.full_screen = true});
        ToTheMainMenu(road.main_menu, player);
        if (HasFatalFailure()) return;
        ASSERT_EQ(Window().width, 1024) << "the game runs full screen";
        OpenTheOtherWindow();
    }

    // How the game comes back to the front.
    enum class Return { alt_tab, task_bar, second_start };

    // The other program's window, shown beside the running game.
    void OpenTheOtherWindow() {
        other = std::make_unique<OtherWindow>(100, 100, 400, 300, kOtherColour);
        ASSERT_TRUE(other->failure().empty()) << other->failure();
        ASSERT_TRUE(Within(seconds(20), [&] { return OtherPlace().has_value(); })) << "the other window did not show";
    }
    // Its client area on the screen, inside the window manager's frame.
    std::optional<WindowPlace> OtherPlace() { return x.window_titled("Beside the game"); }
    double OtherShare() {
        const std::optional<WindowPlace> place = OtherPlace();
        return place ? ColourShare(PartOf(x.screen(), *place), kOtherColour) : 0.0;
    }

    // The game given the focus, as a click on it gives it: it covers the whole screen.
    void FocusTheGame() {
        const WindowPlace game = Window();
        x.activate(game);
        ASSERT_TRUE(Within(seconds(20), [&] { return x.keyboard_focus() == game.window && OtherShare() == 0.0; }))
            << "the game did not take the focus and the screen (focus on " << x.keyboard_focus() << ", the game's window "
            << game.window << ")";
    }

    // The other window has the keyboard and shows in front: it takes the key typed next.
    void TypeIntoTheOtherWindow(const std::string& name, const std::string& how) {
        ASSERT_TRUE(Within(seconds(20), [&] { return x.keyboard_focus() == other->id(); }))
            << name << ": " << how << " did not give the other window the focus";
        const bool shown = Within(seconds(20), [&] { return OtherShare() >= kOtherShown; });
        Keep(x.screen(), name + "-away");
        EXPECT_TRUE(shown) << name << ": the other window shows on " << OtherShare() * 100
                           << " % of its place, the game in front of it";
        const std::size_t typed = other->keys().size();
        x.key("space");
        std::vector<std::string> keys;
        EXPECT_TRUE(Within(seconds(20), [&] {
            keys = other->keys();
            return keys.size() > typed;
        })) << name << ": the key typed did not reach the other window";
        if (keys.size() > typed) {
            EXPECT_EQ(keys.back(), "space");
        }
    }

    // The game is back with the keyboard: the window manager names it the active window, and the
    // key typed now goes to it, none to the other window.
    void ExpectTheNextKeyInTheGameOnly(const std::string& name, const WindowPlace& game, const std::string& key) {
        EXPECT_EQ(x.active_window(), game.window) << name << ": the window manager names another window active";
        const std::size_t typed = other->keys().size();
        x.key(key);
        std::this_thread::sleep_for(seconds(1));
        EXPECT_EQ(other->keys().size(), typed) << name << ": the key typed at the game reached the other window";
        EXPECT_EQ(x.keyboard_focus(), game.window) << name << ": the game lost the keyboard";
    }

    // Alt+Tab from the game to the other window: that shows in front and takes the key typed next.
    // Then the game is brought back and expected to show `back` and its whole picture; where a key
    // is named, it is typed then and must reach the game only.
    void SwitchAwayAndBack(const std::string& name, const ScreenLook& back, Return way, const std::string& key = "") {
        FocusTheGame();
        if (HasFatalFailure()) return;
        const WindowPlace game = Window();
        const Picture before = Playfield();
        x.chord({"Alt_L", "Tab"});
        TypeIntoTheOtherWindow(name, "Alt+Tab");
        if (HasFatalFailure()) return;

        if (way == Return::alt_tab) {
            x.chord({"Alt_L", "Tab"});
        } else if (way == Return::task_bar) {
            x.activate(game);
        } else {
            StartASecondCopy();
            if (HasFatalFailure()) return;
        }
        ASSERT_TRUE(Within(seconds(20), [&] { return x.keyboard_focus() == game.window; }))
            << name << ": the game did not get the focus back";
        ASSERT_TRUE(WaitFor(back, seconds(30))) << name;
        ExpectTheWholePicture(name + "-back", before);
        if (!key.empty()) ExpectTheNextKeyInTheGameOnly(name, game, key);
    }

    // From the main menu, the game given the focus, into the first stage.
    void FromTheMainMenuIntoTheFirstStage() {
        FocusTheGame();
        if (HasFatalFailure()) return;
        IntoTheFirstStage(road);
    }

    // Switched away from a stage and brought back by a second start: paused, a click goes on, and
    // Escape typed then opens the in-game menu, and reaches nothing else.
    void BackToTheStageByASecondStart(const std::string& name) {
        SwitchAwayAndBack(name, pause, Return::second_start);
        if (HasFatalFailure()) return;
        const WindowPlace game = Window();
        x.click(game, game.width / 2, game.height / 2);
        ASSERT_TRUE(WaitFor(road.playfield, seconds(30))) << name << ": the click did not end the pause";
        ExpectTheNextKeyInTheGameOnly(name, game, "Escape");
        EXPECT_TRUE(WaitFor(game_menu, seconds(30))) << name << ": the key typed at the game did not reach it";
    }

    // Minimised by the player, who then clicks the other window and types there; a second start
    // brings the game back with its whole picture and the keyboard.
    void MinimiseAndStartAgain(const std::string& name, const ScreenLook& back, const std::string& key) {
        FocusTheGame();
        if (HasFatalFailure()) return;
        const WindowPlace game = Window();
        const Picture before = Playfield();
        x.minimise(game);
        ASSERT_TRUE(Within(seconds(20), [&] { return x.minimised(game); })) << name << ": not minimised";
        const std::optional<WindowPlace> place = OtherPlace();
        ASSERT_TRUE(place.has_value());
        x.click(*place, place->width / 2, place->height / 2);
        TypeIntoTheOtherWindow(name, "a click");
        if (HasFatalFailure()) return;
        StartASecondCopy();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Within(seconds(20), [&] { return x.keyboard_focus() == game.window; }))
            << name << ": the game came back without the keyboard (focus on " << x.keyboard_focus() << ")";
        ASSERT_TRUE(WaitFor(back, seconds(30))) << name;
        ExpectTheWholePicture(name + "-back", before);
        ExpectTheNextKeyInTheGameOnly(name, game, key);
        ExpectFullScreenInTheWindowManagersState(name, game);
    }

    // The window manager keeps the game full screen, as the game shows itself: a window manager
    // that takes it for an ordinary window puts its panels over it and stacks it with the others.
    void ExpectFullScreenInTheWindowManagersState(const std::string& name, const WindowPlace& game) {
        bool held = Within(seconds(10), [&] { return x.full_screen_state(game); });
        // A state dropped a moment after the restore counts as much.
        if (held) {
            std::this_thread::sleep_for(seconds(1));
            held = x.full_screen_state(game);
        }
        EXPECT_TRUE(held) << name << ": the window manager's state of the game does not name it full screen";
        EXPECT_EQ(Window().window, game.window) << name << ": the game left full screen for a window";
    }

    // A later start the window manager refuses the keys: at no look does the game show over the
    // other window, which keeps the keys; the game takes the start up (its window names the id)
    // and steps aside to its task-bar entry, which asks for the player's attention, and the next
    // key typed reaches the other window.
    void ExpectARefusedStartToLeaveTheOtherWindowInFront(const std::string& name, const WindowPlace& game,
                                                          const std::string& startup_id) {
        StartASecondCopy(startup_id);
        if (HasFatalFailure()) return;
        bool covered = false;
        Picture covering;
        const bool stepped_aside = Within(seconds(20), [&] {
            if (!covered && (x.keyboard_focus() != other->id() || OtherShare() < kOtherShown)) {
                covered = true;
                covering = x.screen();
            }
            return x.startup_id(game) == startup_id && x.minimised(game) && x.wants_attention(game);
        });
        if (covered) Keep(covering, name + "-covered");
        EXPECT_FALSE(covered) << name << ": the game showed over the other window, or took its keys";
        EXPECT_TRUE(stepped_aside) << name << ": the game did not take the start up and step aside to its task-bar "
                                   << "entry asking for attention (id named: \"" << x.startup_id(game)
                                   << "\", minimised: " << x.minimised(game)
                                   << ", asking for attention: " << x.wants_attention(game) << ")";
        TypeIntoTheOtherWindow(name + "-after", "the refused start");
    }

    // The game's window shows its picture again, nothing of the other window left in it and
    // nothing blackened, within a few seconds and still a second later.
    void ExpectTheWholePicture(const std::string& name, const Picture& before) {
        Picture after;
        double left_over = 1.0, blackened = 1.0;
        const auto measure = [&] {
            after = Playfield();
            left_over = ColourShare(after, kOtherColour);
            blackened = BlackenedShare(before, after);
            return left_over <= kMostOtherLeft && blackened <= kMostBlackened;
        };
        // A picture drawn too early, into a window not yet in front, is lost a moment later.
        if (Within(seconds(10), measure)) {
            std::this_thread::sleep_for(seconds(1));
            measure();
        }
        Keep(after, name);
        EXPECT_LE(left_over, kMostOtherLeft) << name << ": " << left_over * 100
                                             << " % of the game's picture still shows the other window";
        EXPECT_LE(blackened, kMostBlackened) << name << ": " << blackened * 100
                                             << " % of what showed before shows black after";
    }

    std::unique_ptr<FramingWindowManager> manager;
    std::unique_ptr<OtherWindow> other;
    ScreenLook game_menu;
};

TEST_P(SwitchedAwayFullScreen, ShowsTheOtherWindowAndComesBackWholeAtTheMainMenuAndInAStage) {
    StartFullScreenBesideTheOtherWindow("switcher");
    if (HasFatalFailure()) return;
    SwitchAwayAndBack("main-menu-alt-tab", road.main_menu, Return::alt_tab);
    if (HasFatalFailure()) return;
    SwitchAwayAndBack("main-menu-task-bar", road.main_menu, Return::task_bar);
    if (HasFatalFailure()) return;

    FromTheMainMenuIntoTheFirstStage();
    if (HasFatalFailure()) return;
    // The stage pauses as the game loses the focus, and stays paused when it comes back: the key
    // typed meanwhile went elsewhere.
    SwitchAwayAndBack("stage-alt-tab", pause, Return::alt_tab);
    if (HasFatalFailure()) return;
    BackToTheStageByASecondStart("stage-second-start");
    if (HasFatalFailure()) return;
    End();
}

INSTANTIATE_TEST_SUITE_P(Program, SwitchedAwayFullScreen, ::testing::Values("openbox", "icewm"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// A window manager that keeps windows from taking the focus grants the request the running copy
// makes by the time of the second start, later than the player's last input in the other window.
using SecondStartUnderFocusStealingPrevention = SwitchedAwayFullScreen;

TEST_P(SecondStartUnderFocusStealingPrevention, BringsTheGameBackWithTheKeysAtTheMainMenuAndInAStage) {
    StartFullScreenBesideTheOtherWindow("starter");
    if (HasFatalFailure()) return;
    // Shift does nothing at the main menu; what matters is where it goes.
    SwitchAwayAndBack("main-menu-second-start", road.main_menu, Return::second_start, "Shift_L");
    if (HasFatalFailure()) return;
    MinimiseAndStartAgain("main-menu-minimised-second-start", road.main_menu, "Shift_L");
    if (HasFatalFailure()) return;

    FromTheMainMenuIntoTheFirstStage();
    if (HasFatalFailure()) return;
    BackToTheStageByASecondStart("stage-second-start");
    if (HasFatalFailure()) return;
    End();
}

// A launcher that hands over a start-up id older than the player's typing in the other window: the
// window manager keeps the game from taking the keys, whether it was switched away from or minimised.
TEST_P(SecondStartUnderFocusStealingPrevention, AStaleStartLeavesTheOtherWindowInFrontWithTheKeys) {
    StartFullScreenBesideTheOtherWindow("stale");
    if (HasFatalFailure()) return;
    // Each launch its own id, with the time a launcher names in it, older than anything the player did.
    const auto stale = [](int launch) { return "launcher-zarvok-" + std::to_string(launch) + "_TIME1"; };
    FocusTheGame();
    if (HasFatalFailure()) return;
    const WindowPlace game = Window();
    x.chord({"Alt_L", "Tab"});
    TypeIntoTheOtherWindow("switched-away-stale-start", "Alt+Tab");
    if (HasFatalFailure()) return;
    ExpectARefusedStartToLeaveTheOtherWindowInFront("switched-away-stale-start", game, stale(1));
    if (HasFatalFailure()) return;

    // The player brings the game back from its task-bar entry, and minimises it again.
    x.activate(game);
    ASSERT_TRUE(Within(seconds(20), [&] { return x.keyboard_focus() == game.window && !x.minimised(game); }))
        << "the task-bar entry did not bring the game back";
    x.minimise(game);
    ASSERT_TRUE(Within(seconds(20), [&] { return x.minimised(game); })) << "not minimised";
    const std::optional<WindowPlace> place = OtherPlace();
    ASSERT_TRUE(place.has_value());
    x.click(*place, place->width / 2, place->height / 2);
    TypeIntoTheOtherWindow("minimised-stale-start", "a click");
    if (HasFatalFailure()) return;
    ExpectARefusedStartToLeaveTheOtherWindowInFront("minimised-stale-start", game, stale(2));
    if (HasFatalFailure()) return;
    // The task-bar entry that asks for attention brings the game back full screen with the keys.
    x.activate(game);
    ASSERT_TRUE(Within(seconds(20), [&] { return x.keyboard_focus() == game.window; }))
        << "the task-bar entry did not bring the game back with the keys";
    ExpectFullScreenInTheWindowManagersState("minimised-stale-start-task-bar", game);
    End();
}

// Full screen taken away from the game by the window manager, from its own menu or keys: the game
// follows as after Alt+Enter, and keeps the window as the player's choice for the next start.
using FullScreenTakenAway = SwitchedAwayFullScreen;

TEST_P(FullScreenTakenAway, TheGameFollowsIntoAWindowAndKeepsIt) {
    StartFullScreenBesideTheOtherWindow("leaver");
    if (HasFatalFailure()) return;
    FocusTheGame();
    if (HasFatalFailure()) return;
    x.leave_full_screen(Window());
    ASSERT_TRUE(Within(seconds(20), [&] {
        const std::optional<WindowPlace> place = x.window_of(program->Pid());
        return place && place->width == 800 && !x.full_screen_state(*place);
    })) << "the game did not go into a window";
    End();
    if (HasFatalFailure()) return;
    const platform::RegistryStore registry(platform::default_registry_path());
    // 1 full screen, 0 a window.
    EXPECT_EQ(registry.get_dword("SOFTWARE\\Tolvarin\\Zarvok", "ScreenMode"), 0u) << "the window was not kept";
}

INSTANTIATE_TEST_SUITE_P(Program, FullScreenTakenAway, ::testing::Values("kwin_x11", "xfwm4"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

INSTANTIATE_TEST_SUITE_P(Program, SecondStartUnderFocusStealingPrevention,
                         ::testing::Values("metacity", "kwin_x11", "xfwm4"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
