// The full-screen game switched away from with Alt+Tab under a window manager (openbox and icewm,
// on a 1024 x 768 screen) steps aside: the window switched to shows on the screen and
// takes the key typed next, at the main menu and in a stage, which pauses. Brought back by Alt+Tab,
// by a click on its task-bar entry or by a second start, the game shows its whole picture again,
// the stage still paused. The other window is another program's, one colour that nothing of the
// game shows, which records the keys it is sent.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framing_window_manager.hpp"
#include "other_window.hpp"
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
    void TearDown() override {
        program.reset();
        other.reset();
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

    // Alt+Tab from the game to the other window: that shows in front and takes the key typed next.
    // Then the game is brought back and expected to show `back` and its whole picture.
    void SwitchAwayAndBack(const std::string& name, const ScreenLook& back, Return way) {
        FocusTheGame();
        if (HasFatalFailure()) return;
        const WindowPlace game = Window();
        const Picture before = Playfield();
        x.chord({"Alt_L", "Tab"});
        ASSERT_TRUE(Within(seconds(20), [&] { return x.keyboard_focus() == other->id(); }))
            << name << ": Alt+Tab did not give the other window the focus";
        const bool shown = Within(seconds(20), [&] { return OtherShare() >= kOtherShown; });
        Keep(x.screen(), name + "-away");
        EXPECT_TRUE(shown) << name << ": the window switched to shows on " << OtherShare() * 100
                           << " % of its place, the game in front of it";
        const std::size_t typed = other->keys().size();
        x.key("space");
        std::vector<std::string> keys;
        EXPECT_TRUE(Within(seconds(20), [&] {
            keys = other->keys();
            return keys.size() > typed;
        })) << name << ": the key typed did not reach the window switched to";
        if (keys.size() > typed) {
            EXPECT_EQ(keys.back(), "space");
        }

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

    std::unique_ptr<OtherWindow> other;
};

TEST_P(SwitchedAwayFullScreen, ShowsTheOtherWindowAndComesBackWholeAtTheMainMenuAndInAStage) {
    const FramingWindowManager manager(x, GetParam());
    ASSERT_TRUE(manager.failure().empty()) << manager.failure();
    Start({.full_screen = true});
    ToTheMainMenu(road.main_menu, "switcher");
    if (HasFatalFailure()) return;
    ASSERT_EQ(Window().width, 1024) << "the game runs full screen";
    OpenTheOtherWindow();
    if (HasFatalFailure()) return;
    SwitchAwayAndBack("main-menu-alt-tab", road.main_menu, Return::alt_tab);
    if (HasFatalFailure()) return;
    SwitchAwayAndBack("main-menu-task-bar", road.main_menu, Return::task_bar);
    if (HasFatalFailure()) return;

    FocusTheGame();
    if (HasFatalFailure()) return;
    IntoTheFirstStage(road);
    if (HasFatalFailure()) return;
    // The stage pauses as the game loses the focus, and stays paused when it comes back: the key
    // typed meanwhile went elsewhere.
    SwitchAwayAndBack("stage-alt-tab", pause, Return::alt_tab);
    if (HasFatalFailure()) return;
    SwitchAwayAndBack("stage-second-start", pause, Return::second_start);
    if (HasFatalFailure()) return;
    End();
}

INSTANTIATE_TEST_SUITE_P(Program, SwitchedAwayFullScreen, ::testing::Values("openbox", "icewm"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
