// Message boxes on the display through SDL, parented to the game's window when there is one.
// Code above the platform layer installs them with set_message_box_backend().
#pragma once

#include <memory>

#include "platform/message_box.hpp"
#include "platform/window_system.hpp"

// make_sdl_message_boxes is declared with the window system (platform/window_system.hpp), so the
// program entry reaches it without a back-end header.
