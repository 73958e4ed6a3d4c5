// The debug frame around a control's rectangle.
#include "gui/render/control_frame.hpp"

#include "engine/graphics/color.hpp"
#include "engine/graphics/graphics.hpp"

namespace tolva::orx::gui {

void draw_control_frame(Lyra::Graphics* graphics, int x, int y, int width, int height) {
    graphics->PushState();
    graphics->SetColor(Lyra::Color(255, 255, 255));
    graphics->DrawRect(x, y, width, height);
    graphics->PopState();
}

}  // namespace tolva::orx::gui
