// The logo sequence at start: the splash images and the developer's logo fading one after the
// other. The screen is kept outside the screen factory until loading has finished.
#pragma once

#include <functional>

namespace tolva::orx::gui {

class ScreenSystem;

// Builds the logo screen, keeps it and pushes it; the callback runs once it has popped itself.
void show_logo_screen(ScreenSystem* system, std::function<void()> finished);
// Destroys the kept logo screen, if any.
void destroy_logo_screen();
bool logo_screen_exists();

}  // namespace tolva::orx::gui
