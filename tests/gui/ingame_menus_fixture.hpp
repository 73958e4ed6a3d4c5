// The game application started from the small test data folder, with a skin that also lays out
// the in-game dialogs, the statistics page and the best-results table; it waits until loading has
// left the stack and puts a plain opener screen on top, over which the tests push their screens.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game_app_fixture.hpp"
#include "gui/app/loading_screen.hpp"
#include "gui/flow/screen_system.hpp"
#include "gui/flow/session_controller.hpp"
#include "lyra/gui/control.hpp"
#include "lyra/gui/image_text_push_button.hpp"
#include "platform/messages.hpp"

namespace game_test {

inline const char* const kInGameSkin =
    "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<menu window_name=\"Zarvok\">\r\n"
    "    <dialogs><small dimensions=\"400,240\"><title x=\"0\" y=\"12\"><font id=\"font_dialog\"/></title>"
    "<text><font id=\"font_dialog\"/></text></small></dialogs>\r\n"
    "    <buttons><small dimensions=\"100,30\"><font id=\"font_dialog\"/></small></buttons>\r\n"
    "    <confirm-close-game type=\"small\"><text x=\"20\" y=\"60\"/></confirm-close-game>\r\n"
    "    <lose-life type=\"small\"><text x=\"20\" y=\"60\"/><continue position=\"150,160\" type=\"small\"/></lose-life>\r\n"
    "    <mission-failed type=\"small\"><restart position=\"40,160\" type=\"small\"/>"
    "<quit position=\"240,160\" type=\"small\"/></mission-failed>\r\n"
    "    <game-break type=\"small\"><continue position=\"20,160\" type=\"small\"/>"
    "<options position=\"150,160\" type=\"small\"/><exit position=\"280,160\" type=\"small\"/></game-break>\r\n"
    "    <game-pause type=\"small\"/>\r\n"
    "    <confirm-remove-results type=\"small\"><ok position=\"40,160\" type=\"small\"/>"
    "<cancel position=\"240,160\" type=\"small\"/></confirm-remove-results>\r\n"
    "    <best-results><name position=\"100,100\" offset=\"0,30\" color=\"255,255,255\"><font id=\"font_dialog\"/></name>"
    "<score position=\"500,100\" offset=\"0,30\"><font id=\"font_dialog\"/></score>"
    "<game-stage position=\"380,100\" offset=\"0,30\"/>"
    "<cancel position=\"560,520\" type=\"small\"/><clear position=\"90,520\" type=\"small\"/>"
    "<default><player1 score=\"900\"/><player2 score=\"700\"/></default></best-results>\r\n"
    "    <mission-complete><game-stage position=\"0,100\"><font id=\"font_dialog\"/></game-stage>"
    "<titles position=\"130,165\"><font id=\"font_dialog\"/></titles>"
    "<table position=\"130,200\" string_height=\"22\" column1=\"300\" column2=\"460\" tooltip_width=\"200\">"
    "<font id=\"font_dialog\"/></table><tooltip/><ok position=\"290,510\" type=\"small\"/></mission-complete>\r\n"
    "</menu>\r\n";

inline const char* const kInGameTexts =
    "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<menu>\r\n  <window_name>Zarvok Test</window_name>\r\n"
    "  <confirm-close-game title=\"Leave the game?\" text=\"Do you really want to quit?\"/>\r\n"
    "  <lose-life title=\"Oops\" text=\"A life is lost.\"/>\r\n"
    "  <best-results><default><player1>Ada</player1><player2>Milo</player2></default></best-results>\r\n"
    "  <mission-complete><game-stage-complete>Stage %stage% complete!</game-stage-complete>"
    "<game-stage>Stage %stage%</game-stage></mission-complete>\r\n"
    "  <stats-screen><statistics>Statistics</statistics><type>Type</type><your>Yours</your><best>Best</best>"
    "<score>Score</score><time_expend>Time</time_expend></stats-screen>\r\n"
    "</menu>\r\n";

class InGameMenus : public GameAppTest {
protected:
    InGameMenus() {
        test_support::write_file(folder / "data" / "Skin.xml", kInGameSkin);
        test_support::write_file(folder / "Data" / "en.xml", kInGameTexts);
    }

    tolva::orx::gui::ScreenSystem& screens() { return *app->game_screen_system(); }
    tolva::orx::gui::SessionControllerBase& factory() { return *screens().screen_factory(); }

    // Starts the game and waits for loading to end; the opener is pushed in the same update in
    // which loading leaves, so the stack never runs empty (which would end the program).
    void open() {
        start();
        tolva::orx::gui::LoadingScreen* loading = nullptr;
        ASSERT_TRUE(step_until([&] {
            loading = dynamic_cast<tolva::orx::gui::LoadingScreen*>(screens().top_screen());
            return loading != nullptr;
        }));
        ASSERT_TRUE(step_until([&] { return loading->done(); }));
        opener = std::make_unique<tolva::orx::gui::BasicScreen>(&screens(), "menu/other");
        screens().push_screen(opener.get());
        step();
        ASSERT_EQ(screens().top_screen(), opener.get());
    }

    template <class Screen>
    void push_modal(Screen* screen) {
        screens().push_modal_screen(screen);
        step();
        ASSERT_EQ(screens().top_screen(), screen);
    }

    void send(std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam) {
        app->WindowProc(platform::Message{app->mMainWindow, message, wparam, lparam, 0});
    }
    // A left click in the middle of the control, then the steps that route it.
    void click(tolva::lyra::Control* control) {
        const auto at = control->absolute_position();
        const auto size = control->dimensions();
        const std::intptr_t lparam = (at.x + size.width / 2) | ((at.y + size.height / 2) << 16);
        send(platform::wm::kMouseMove, 0, lparam);
        send(platform::wm::kLeftButtonDown, 1, lparam);
        send(platform::wm::kLeftButtonUp, 0, lparam);
        step();
        step();
    }
    void key(std::uintptr_t code) {
        send(platform::wm::kKeyDown, code, 0);
        send(platform::wm::kKeyUp, code, 0);
        step();
        step();
    }

    // Destroyed before the application, which the base fixture ends.
    std::unique_ptr<tolva::orx::gui::BasicScreen> opener;
};

}  // namespace game_test
