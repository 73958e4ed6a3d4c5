// The SDL message-box back end: one modal SDL box per request.
#include "platform/sdl/sdl_message_boxes.hpp"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/box_text.hpp"
#include "platform/forked_helpers.hpp"
#include "platform/sdl/message_box_buttons.hpp"
#include "platform/sdl/sdl_window_system.hpp"
#include "platform/sdl/x11_box_font.hpp"
#include "platform/sdl/x11_box_keyboard.hpp"
#include "platform/sdl/x11_display_loss.hpp"
#include "platform/sdl/x11_window_check.hpp"
#include "platform/termination_signals.hpp"

namespace platform {
namespace {

// What a box needs beside its text: SDL's margins left and right of the lines and a window
// manager's frame, and above and below them its title bar, margins and the row of buttons.
constexpr int kBoxSideRoom = 80;
constexpr int kBoxTopAndBottomRoom = 180;

// The part of the desktop a box may cover: the usable area of the display the game's window is on,
// or of the first display, or the whole X screen when SDL knows of no display.
SDL_Rect box_room(SDL_Window* parent, const sdl::X11BoxFont& font) {
    const int display = parent != nullptr ? std::max(SDL_GetWindowDisplayIndex(parent), 0) : 0;
    SDL_Rect room{};
    if (SDL_GetDisplayUsableBounds(display, &room) == 0 && room.w > 0 && room.h > 0) return room;
    return {0, 0, font.screen_width(), font.screen_height()};
}

// The request's text with its lines broken to fit the room: SDL's box is as wide as its widest
// line and as tall as all of them, wherever that ends.
std::string fitted_text(const std::string& text, SDL_Window* parent) {
    const sdl::X11BoxFont font;
    SDL_Rect room = box_room(parent, font);
    // SDL centres a box on the window it belongs to, reckoned from that window's left edge: a box
    // wider than the game's window would reach past the screen's right edge, so it is kept to the
    // window's width.
    int parent_width = 0;
    int parent_height = 0;
    if (parent != nullptr) SDL_GetWindowSize(parent, &parent_width, &parent_height);
    if (parent_width > 0) room.w = std::min(room.w, parent_width);
    // Without a size to keep to, the text stays as it is.
    if (room.w <= 0 || room.h <= 0) return text;
    const int width = std::max(room.w - kBoxSideRoom, 1);
    const int lines = std::max((room.h - kBoxTopAndBottomRoom) / font.line_height(), 1);
    return wrap_box_text(text, width, [&font](std::string_view run) { return font.width(run); }, lines);
}

class SdlMessageBoxes final : public MessageBoxBackend {
public:
    explicit SdlMessageBoxes(const sdl::SdlWindowSystem* windows) : windows_(windows) {}

private:
    MessageAnswer show_box(const MessageBoxRequest& request) override {
        // Nobody could see a box on an X server that has gone.
        if (sdl::x_display_lost()) return MessageAnswer::None;
        const std::vector<SDL_MessageBoxButtonData> buttons = sdl::sdl_box_buttons(request);
        SDL_MessageBoxData data{};
        data.flags = sdl::sdl_box_flags(request.icon);
        data.window = windows_ ? windows_->sdl_window(windows_->main_window()) : nullptr;
        data.title = request.title.c_str();
        const std::string text = fitted_text(request.text, data.window);
        data.message = text.c_str();
        data.numbuttons = static_cast<int>(buttons.size());
        data.buttons = buttons.data();
        // SDL has no topmost boxes; a box parented to the game's window shows above it anyway.
        // Nor does SDL give the box the keys, which a bare X server would leave to the game.
        const sdl::X11BoxKeyboard keyboard(data.window, request.title);
        int button_id = -1;
        int shown = -1;
        {
            // On X11 SDL draws the box in a forked copy of the program and waits for it.
            const ForkedHelperScope helper;
            // A program asked to end shows no more boxes: nobody would be there to answer.
            if (is_termination_requested()) return MessageAnswer::None;
            shown = SDL_ShowMessageBox(&data, &button_id);
        }
        if (shown != 0) {
            // A box's helper copy ends when its X server goes, the program's own connection
            // unread meanwhile: a hang-up on it tells the box's end from a failure.
            sdl::x11_look_for_hang_up(data.window);
            // A box ended by a termination request was not shown in vain: nothing to complain of.
            if (is_termination_requested() || sdl::x_display_lost()) return MessageAnswer::None;
            // The text must not be lost when no box can be shown: it goes to standard error.
            std::fprintf(stderr, "message box \"%s\" could not be shown (%s): %s\n", request.title.c_str(),
                         SDL_GetError(), request.text.c_str());
            return MessageAnswer::None;
        }
        return sdl::answer_for_button_id(request, button_id);
    }

    const sdl::SdlWindowSystem* windows_;
};

}  // namespace

std::unique_ptr<MessageBoxBackend> make_sdl_message_boxes(const WindowSystem* windows) {
    return std::make_unique<SdlMessageBoxes>(dynamic_cast<const sdl::SdlWindowSystem*>(windows));
}

}  // namespace platform
