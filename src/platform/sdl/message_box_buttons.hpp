// How a message-box request looks to SDL: its buttons left to right with the default one on
// Enter and the cancelling one on Escape, its icon, and the answer of the button SDL reports.
#pragma once

#include <SDL.h>

#include <vector>

#include "platform/message_box.hpp"

namespace platform::sdl {

// The button ids are the indexes into buttons_of(request.buttons); the labels are static text.
std::vector<SDL_MessageBoxButtonData> sdl_box_buttons(const MessageBoxRequest& request);
Uint32 sdl_box_flags(MessageIcon icon);
// The answer for the id SDL reports; -1 (the box was closed) answers as Escape would.
MessageAnswer answer_for_button_id(const MessageBoxRequest& request, int button_id);

}  // namespace platform::sdl
