// Message boxes on the display through SDL, parented to the game's window when there is one.
// Code above the platform layer installs them with set_message_box_backend().
#pragma once

#include <memory>

#include "platform/message_box.hpp"
#include "platform/window_system.hpp"

namespace platform {

// Boxes parented to the main window of `windows` when that is the SDL back end (null: no parent).
// The window system must outlive the boxes.
std::unique_ptr<MessageBoxBackend> make_sdl_message_boxes(const WindowSystem* windows);

}  // namespace platform
