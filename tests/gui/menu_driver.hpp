// A player at the keyboard and mouse of the headless game: it posts window messages to the
// headless desktop and lets the application's own loop take them (window procedure, engine
// widgets, the shell's input queue and the screens' router), one engine update and shell tick per
// step, and says which screen is on top. Buttons are named by the last part of their skin node
// ("play", "ok", "new-player"), looked up on the top screen only.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "gui/flow/screen_system.hpp"
#include "gui/screens/main_menu_screen.hpp"
#include "gui/screens/new_player_screen.hpp"
#include "lyra/gui/basic_screen.hpp"
#include "lyra/gui/control.hpp"
#include "lyra/gui/list_box.hpp"
#include "lyra/shell/app.hpp"
#include "platform/headless/headless_window_system.hpp"
#include "platform/messages.hpp"

namespace game_test {

class MenuDriver {
public:
    MenuDriver(tolva::lyra::App& app, platform::HeadlessWindowSystem& desktop, tolva::orx::gui::ScreenSystem& screens)
        : app_(app), desktop_(desktop), screens_(screens) {}

    tolva::lyra::BasicScreen* top() const { return dynamic_cast<tolva::lyra::BasicScreen*>(screens_.top_screen()); }
    template <class Screen>
    Screen* top_as() const {
        return dynamic_cast<Screen*>(screens_.top_screen());
    }
    // The skin node of the top screen ("" when the stack is empty). Dialogs are named by their
    // dialog type's node, so tests of dialogs ask for their class with top_as.
    std::string top_name() const { return top() != nullptr ? top()->name() : std::string(); }

    // The loop runs until the engine has updated once and the shell has taken a step. An update
    // alone may leave what was posted waiting in the shell: the engine's updates follow the
    // display's refreshes, with catch-up updates between them, so two may come in one instant
    // (after a frame with nothing to draw among others), while the shell steps by the clock, and
    // hands the screens their input and queued screen commands only in its steps.
    void step(int times = 1) {
        for (int i = 0; i < times; ++i) {
            const std::uint64_t steps_before = app_.steps_run();
            int updates = 0;
            do {
                app_.RunUntilUpdated();
            } while (app_.steps_run() == steps_before && !app_.mShutdown && ++updates < kMostUpdatesAStep);
        }
    }
    // Steps until the predicate holds; false after `limit` steps.
    bool step_until(const std::function<bool()>& done, int limit = 5000) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            step();
        }
        return done();
    }
    template <class Screen>
    bool wait_for_top(int limit = 5000) {
        return step_until([&] { return top_as<Screen>() != nullptr; }, limit);
    }

    // A visible control of the top screen whose skin node ends in "/" + name (or is the name).
    tolva::lyra::Control* find(const std::string& name) const {
        tolva::lyra::BasicScreen* screen = top();
        return screen != nullptr ? find_in(screen->control(), name) : nullptr;
    }

    // Moves the mouse there, presses and releases the left button; the shell runs after each.
    void click_at(int x, int y) {
        send(platform::wm::kMouseMove, 0, point(x, y));
        send(platform::wm::kLeftButtonDown, 1, point(x, y));
        send(platform::wm::kLeftButtonUp, 0, point(x, y));
        step(2);
    }
    // Clicks the middle of the named control of the top screen; false when there is none to see.
    bool press(const std::string& name) {
        tolva::lyra::Control* control = find(name);
        if (control == nullptr) {
            ADD_FAILURE() << "no visible control \"" << name << "\" on the top screen \"" << top_name() << "\"";
            return false;
        }
        const auto at = control->absolute_position();
        const auto size = control->dimensions();
        click_at(at.x + size.width / 2, at.y + size.height / 2);
        return true;
    }
    // Clicks a row of a list (a widget among the top screen's root's children).
    void click_row(const tolva::lyra::ListBox& list, int row, int clicks = 1) {
        const auto root = top()->control()->absolute_position();
        auto& rows = const_cast<tolva::lyra::ListBox&>(list);
        const int x = root.x + list.mX + list.mWidth / 2;
        const int y = root.y + list.mY + row * rows.GetRowHeight() + rows.GetRowHeight() / 2;
        for (int i = 0; i < clicks; ++i) {
            send(platform::wm::kMouseMove, 0, point(x, y));
            send(i == 0 ? platform::wm::kLeftButtonDown : platform::wm::kLeftButtonDoubleClick, 1, point(x, y));
            send(platform::wm::kLeftButtonUp, 0, point(x, y));
        }
        step(2);
    }

    // Key down and up of a virtual key; the shell runs twice (the screen commands it queues apply).
    void key(std::uintptr_t code) {
        send(platform::wm::kKeyDown, code, 0);
        send(platform::wm::kKeyUp, code, 0);
        step(2);
    }
    void enter() { key(13); }
    void escape() { key(27); }
    // One character message per character, as a keyboard types them.
    void type(const std::wstring& text) {
        for (wchar_t c : text) send(platform::wm::kChar, static_cast<std::uintptr_t>(c), 0);
        step(2);
    }

private:
    // Far more than the updates a clock step takes: the loop's waits move the clock on.
    static constexpr int kMostUpdatesAStep = 20;

    static std::intptr_t point(int x, int y) {
        return static_cast<std::intptr_t>((static_cast<std::uint32_t>(y & 0xFFFF) << 16) | static_cast<std::uint32_t>(x & 0xFFFF));
    }
    void send(std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam) {
        desktop_.post_message(platform::Message{app_.mMainWindow, message, wparam, lparam, 0});
    }
    static tolva::lyra::Control* find_in(tolva::lyra::Control* control, const std::string& name) {
        if (control == nullptr || !control->is_visible()) return nullptr;
        const std::string& path = control->skin_path();
        if (path == name || (path.size() > name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0 &&
                             path[path.size() - name.size() - 1] == '/')) {
            return control;
        }
        for (Lyra::Widget* child : control->impl()->mChildren) {
            if (tolva::lyra::Control* found = find_in(tolva::lyra::Control::control_of_widget(child), name)) return found;
        }
        return nullptr;
    }

    tolva::lyra::App& app_;
    platform::HeadlessWindowSystem& desktop_;
    tolva::orx::gui::ScreenSystem& screens_;
};

// The first start's road: logos and loading pass by themselves, the main menu asks for the first
// player, the name is typed and confirmed with the ok button. Returns the main menu, on top.
inline tolva::orx::gui::MainMenuScreen* walk_to_main_menu_as_first_player(MenuDriver& player, const std::wstring& name) {
    if (!player.wait_for_top<tolva::orx::gui::NewPlayerScreen>()) {
        ADD_FAILURE() << "the first start ends in the new player dialog, not in \"" << player.top_name() << "\"";
        return nullptr;
    }
    player.type(name);
    player.press("ok");
    player.step(2);
    auto* menu = player.top_as<tolva::orx::gui::MainMenuScreen>();
    if (menu == nullptr) ADD_FAILURE() << "the main menu is on top after the first player, not \"" << player.top_name() << "\"";
    return menu;
}

}  // namespace game_test
