// A box of the SDL back end over the game's window on the bare virtual display, where no window
// manager hands the keyboard on: the box takes the keys while it stands, wherever the pointer is;
// keys that reached the game's window meanwhile are not the game's; and once the box goes the
// game's window has the keyboard again. A player plays in another thread, through the X test
// extension, while the test's thread waits in the box as the game's does.
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/message_box.hpp"
#include "platform/window_system.hpp"
#include "sdl_window_fixture.hpp"
#include "sdl_x_window.hpp"
#include "x_player_hands.hpp"

namespace {

using namespace sdl_test;
using namespace platform;

constexpr const char* kTitle = "Box keys test";

struct BoxCase {
    const char* name;
    // The player gives the game's window the keyboard and types at it before answering the box,
    // as a pointer that wandered over it would under a desktop whose keyboard follows the pointer.
    bool types_at_the_game_first;
};

bool has_key_down(const std::vector<Message>& messages, std::uintptr_t key) {
    return std::any_of(messages.begin(), messages.end(),
                       [&](const Message& m) { return m.msg == wm::kKeyDown && m.wparam == key; });
}

TEST_F(SdlWindowTest, ABoxTakesTheKeysWhileItStandsAndGivesThemBackToTheGame) {
    const BoxCase cases[] = {{"answered with the pointer elsewhere", false},
                             {"keys typed at the game's window meanwhile", true}};
    for (const BoxCase& row : cases) {
        SCOPED_TRACE(row.name);
        const WindowId window = open_main_window();
        const unsigned long game = x_window_of(windows->sdl_window(window));
        ASSERT_EQ(x_keyboard_focus(), game);
        const std::unique_ptr<MessageBoxBackend> boxes = make_sdl_message_boxes(windows.get());
        XPlayerHands hands;
        ASSERT_TRUE(hands.usable()) << "no X test extension";

        std::atomic<bool> is_answered_with_return{false};
        std::thread player([&] {
            const unsigned long box = hands.wait_for_window_titled(kTitle, 60000);
            if (box == 0) return;
            if (row.types_at_the_game_first) {
                hands.give_keyboard_to(game);
                hands.press_letter('q');
                hands.give_keyboard_to(box);
            }
            // The box may take a moment after it shows to listen to keys: Return again until it goes.
            for (int i = 0; i < 5 && hands.window_titled(kTitle) != 0; ++i) {
                hands.press_return();
                for (int look = 0; look < 20 && hands.window_titled(kTitle) != 0; ++look) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                }
            }
            is_answered_with_return = hands.window_titled(kTitle) == 0;
            // Given the keyboard, the box goes, so that the test goes on to what the game got.
            for (int i = 0; i < 100 && hands.window_titled(kTitle) != 0; ++i) {
                hands.give_keyboard_to(box);
                hands.press_return();
            }
        });
        const MessageAnswer answer = boxes->show({kTitle, "Return answers this box.", MessageButtons::Ok});
        player.join();
        EXPECT_TRUE(is_answered_with_return) << "the box took no Return";
        EXPECT_EQ(answer, MessageAnswer::Ok);

        const std::vector<Message> after_the_box = settle();
        EXPECT_FALSE(has_key_down(after_the_box, vk::kReturn)) << "the game got the Return typed at the box";
        EXPECT_FALSE(has_key_down(after_the_box, 'Q')) << "the game got the key typed while the box stood";
        EXPECT_EQ(x_keyboard_focus(), game) << "the keyboard did not come back to the game's window";
        hands.press_letter('w');
        EXPECT_TRUE(has_key_down(settle(), 'W')) << "the game's window takes no key after the box";
        windows->destroy_window(window);
        settle();
    }
}

}  // namespace
